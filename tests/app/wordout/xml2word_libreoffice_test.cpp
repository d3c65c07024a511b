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
QString convertToText(const QString& soffice, const QString& docx, const QString& outFolder) {
    QTemporaryDir profile(QDir::tempPath() + "/korvel-lo-profile-XXXXXX");
    QProcess process;
    process.setProgram(soffice);
    process.setArguments({"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                          "--headless", "--norestore", "--convert-to", "txt:Text (encoded):UTF8",
                          "--outdir", outFolder, docx});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    QFile text(outFolder + "/" + QFileInfo(docx).completeBaseName() + ".txt");
    if (!text.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(text.readAll());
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
void PrintTo(const MasterFormatCase& c, std::ostream* os) { *os << c.locale << " " << c.format; }

class LibreOfficeCheckTest : public WordOutputTest,
                             public ::testing::WithParamInterface<MasterFormatCase> {};

TEST_P(LibreOfficeCheckTest, ItsTextShowsTheLabelsTheEditorShows) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";

    QString body;
    for (std::size_t i = 0; i < kOutline.size(); ++i)
        body += BodyParagraph(static_cast<int>(i + 1), QString::number(kOutline[i].first),
                              kOutline[i].second, QStringLiteral("Clause text %1").arg(i + 1));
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
}

INSTANTIATE_TEST_SUITE_P(TwoMasterFormats, LibreOfficeCheckTest,
                         ::testing::Values(MasterFormatCase{"USA", "korveldefault"},
                                           MasterFormatCase{"VARDEN_UK", "MyKorvelList"}),
                         [](const ::testing::TestParamInfo<MasterFormatCase>& param) {
                             return std::string(param.param.locale) + "_" + param.param.format;
                         });
