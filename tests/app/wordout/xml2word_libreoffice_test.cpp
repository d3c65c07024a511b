#include "WordOutputFixture.h"

#include "DocumentBuilder.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Numbering.h"
#include "app/core/ParagraphCollection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::test;

namespace {

// LibreOffice's plain-text export of a document, through a private profile so
// that no user's settings are used or changed. Empty when the conversion fails.
// Runs a program to its end; false when it cannot start or does not end.
bool runToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit;
}

// LibreOffice's conversion of a document into the given filter's format,
// through a private profile so that no user's settings are used or changed.
// The converted file's path; its absence says the conversion failed.
QString convert(const QString& soffice, const QString& docx, const QString& filter,
                const QString& extension, const QString& outFolder) {
    QTemporaryDir profile(QDir::tempPath() + "/korvel-lo-profile-XXXXXX");
    runToEnd(soffice,
             {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
              "--headless", "--norestore", "--convert-to", filter, "--outdir", outFolder, docx});
    return outFolder + "/" + QFileInfo(docx).completeBaseName() + "." + extension;
}

// LibreOffice's plain-text export of a document. Empty when the conversion fails.
QString convertToText(const QString& soffice, const QString& docx, const QString& outFolder) {
    QFile text(convert(soffice, docx, "txt:Text (encoded):UTF8", "txt", outFolder));
    if (!text.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(text.readAll());
}

// The text of each page of a document as LibreOffice lays it out; empty when
// either conversion fails.
QStringList pageTexts(const QString& soffice, const QString& pdftotext, const QString& docx,
                      const QString& outFolder) {
    const QString pdf = convert(soffice, docx, "pdf", "pdf", outFolder);
    if (!QFileInfo::exists(pdf)) return {};
    const QString text = outFolder + "/pages.txt";
    if (!runToEnd(pdftotext, {"-layout", pdf, text})) return {};
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList pages = QString::fromUtf8(file.readAll()).split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// An outline with every level 1 to 4, excluded branches ("2") and clauses
// written after a deeper one.
const std::vector<std::pair<int, QString>> kOutline{
    {1, "1"}, {2, "1"}, {2, "1"}, {3, "1"}, {3, "1"}, {4, "1"}, {4, "1"},
    {2, "2"}, {3, "2"}, {2, "1"}, {3, "1"}, {1, "1"}, {2, "1"}, {1, "2"},
    {2, "2"}, {1, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {2, "1"}};

} // namespace

struct MasterFormatCase {
    const char* locale;
    const char* format;
};

// Readable test names in ctest's output.
void PrintTo(const MasterFormatCase& c, std::ostream* os) {
    *os << c.locale << " " << c.format;
}

class LibreOfficeCheckTest : public WordOutputTest,
                             public ::testing::WithParamInterface<MasterFormatCase> {};

TEST_P(LibreOfficeCheckTest, ItsTextShowsTheLabelsTheEditorShows) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";

    // A line feed inside a clause's text continues the clause on a new line:
    // it takes no number of its own, and the later numbers do not shift.
    const std::size_t continued = 3;
    QString body;
    for (std::size_t i = 0; i < kOutline.size(); ++i)
        body += BodyParagraph(
            static_cast<int>(i + 1), QString::number(kOutline[i].first), kOutline[i].second,
            QStringLiteral("Clause text %1").arg(i + 1) +
                (i == continued ? QStringLiteral("\ncontinued line") : QString()));
    const QString spec = SpecificationText(StandardProperties(), body);

    sLocalePath = path(QStringLiteral("Locales/") + GetParam().locale);
    ASSERT_TRUE(fnCreateMasterFormats());
    oMasterFormats->setSelectedFormat(GetParam().format);
    ASSERT_TRUE(generate(spec));
    const QStringList files = openedFiles();
    ASSERT_EQ(files.size(), 1);

    // The labels the editor shows for the same paragraphs.
    ASSERT_TRUE(LoadSpecDocument(spec));
    xml::Node first = FirstBodyParagraph();
    oRootParagraph->AddChildren(first);
    QStringList expected;
    for (std::size_t i = 0; i < kOutline.size(); ++i) {
        if (kOutline[i].second != "1") continue;
        const auto p = colParagraphs().Item(QStringLiteral("P%1").arg(i + 1));
        expected << fnGetParagraphNumber(*p).trimmed() + " Clause text " + QString::number(i + 1);
    }

    const QString text = convertToText(soffice, files.front(), tempFolder.path());
    // A LibreOffice that cannot convert at all (a broken installation) says
    // nothing about the document; a conversion that shows other labels does.
    if (text.isEmpty()) GTEST_SKIP() << "LibreOffice produced no text conversion";
    QStringList got;
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        if (!line.contains("Clause text")) continue;
        got << line.simplified();
    }
    EXPECT_EQ(got.join('\n'), expected.join('\n')) << text.toStdString();
    EXPECT_TRUE(text.contains("END OF SECTION 16721"));
    EXPECT_TRUE(
        text.contains(QStringLiteral("Clause text %1\ncontinued line\n").arg(continued + 1)))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TwoMasterFormats, LibreOfficeCheckTest,
                         ::testing::Values(MasterFormatCase{"USA", "korveldefault"},
                                           MasterFormatCase{"VARDEN_UK", "MyKorvelList"}),
                         [](const ::testing::TestParamInfo<MasterFormatCase>& param) {
                             return std::string(param.param.locale) + "_" + param.param.format;
                         });

// The sample specification as the engineer gets it: the title page, then
// body text on every page. Headings that all keep with the next paragraph
// chain the whole body together and push it off the title page's successor.
TEST_F(WordOutputTest, TheSampleSpecificationHasBodyTextOnEveryPageAfterTheTitle) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (soffice.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed";

    QFile sample(path(QStringLiteral("Locales/USA/KV200.xml")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    ASSERT_TRUE(generate(QString::fromUtf8(sample.readAll())));
    const QStringList files = openedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.front()).fileName(),
              "SECTION 28 31 00 - FIRE DETECTION AND ALARM.docx");

    const QStringList pages = pageTexts(soffice, pdftotext, files.front(), tempFolder.path());
    if (pages.isEmpty()) GTEST_SKIP() << "LibreOffice produced no PDF";
    ASSERT_GE(pages.size(), 2);
    const QString titlePage = pages.front().simplified();
    EXPECT_TRUE(titlePage.contains("FIRE DETECTION AND ALARM")) << titlePage.toStdString();
    EXPECT_TRUE(titlePage.contains("Project: New Project")) << titlePage.toStdString();
    // Every project line is labelled for people, not with its element's name.
    for (const char* raw :
         {"ProjectName", "ProjectDate", "ProjectNumber", "ProjectAddress1", "ProjectAddress2",
          "ProjectCity", "ProjectZip", "ProjectState", "ProjectCountry", "ProjectEngineer",
          "ProjectContact", "ProjectPhone", "ProjectEmail"})
        EXPECT_FALSE(pages.front().contains(QString(raw) + ":")) << raw;
    for (qsizetype i = 1; i < pages.size(); ++i) {
        // The running header and the footer's page number are on every page.
        QStringList body;
        for (const QString& line : pages[i].split(QLatin1Char('\n'))) {
            const QString t = line.simplified();
            if (t.isEmpty() || t == "FIRE ALARM SPECIFICATION" || t.startsWith("28 31 00 - "))
                continue;
            body << t;
        }
        EXPECT_FALSE(body.isEmpty()) << "page " << i + 1 << " has no body text";
    }
    EXPECT_TRUE(pages.last().contains("END OF SECTION 28 31 00"));
}
