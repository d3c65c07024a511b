/*
 * Tests the writing side of the word layer. Documents created from a template are edited through
 * Range, Paragraphs, Sections and HeaderFooter, and a document is written as a .docx into TMPDIR
 * once the application is visible and then activated or given a window state. The fixture points
 * TMPDIR at its own folder and swaps the opener for a lambda that records each path, so tests
 * reopen the written file with Package and XmlPart and inspect its parts. outline turns the body
 * into a short string for comparing edits.
 */
#include "platform/common/Error.h"
#include "platform/word/Application.h"
#include "platform/word/PackageWriter.h"
#include "platform/word/WordConstants.h"
#include "platform/word/XmlPart.h"

#include "WordPackageBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/tree.h>

using namespace korvel;
using namespace korvel::word;

namespace {

// The same namespace declaration as in the reader tests, used for parts written by hand.
const QByteArray kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// "text/style" of every body paragraph, "|" between them; "^" marks a page
// break, "#" the end of a section, "*" bold.
QString outline(Document& doc) {
    QStringList out;
    const auto& paragraphs = doc.content().paragraphs;
    for (const auto& p : paragraphs)
        out << QString(p.pageBreak ? "^" : "") + p.text + "/" + QString::number(p.style) +
                   (p.bold ? "*" : "") + (p.sectionBreak ? "#" : "");
    return out.join('|');
}

class WordWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The template holds Normal without a list, korveldefault as decimal and Other as
        // upperRoman. Tests that need other styles overwrite templatePath before creating a
        // document.
        test::WriteTemplatePackage(templatePath(),
                                   {{"Normal", {}},
                                    {"korveldefault", test::UniformLevels("decimal")},
                                    {"Other", test::UniformLevels("upperRoman")}});
        // The current TMPDIR is saved and then pointed at out, so written documents land where the
        // tests can find them.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(out.path()));
        // The opener records each path instead of opening the file, so opened shows how many
        // documents were shown.
        app.setOpener([this](const QString& path) { opened << path; });
    }
    void TearDown() override {
        // An empty saved value is treated as unset, so an empty TMPDIR comes back unset.
        if (savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }
    QString templatePath() const { return dir.filePath("korvelMASTERFormats.dot"); }
    std::shared_ptr<Document> newDocument() { return app.Documents().Add(templatePath(), false); }
    static void append(Document& doc, const QString& text, long style) {
        // A paragraph is inserted at the last paragraph's range, and the text and style are then
        // applied to that range. Breaks inside the text split it into further paragraphs.
        Range r = doc.Paragraphs().Last().Range();
        r.InsertParagraph();
        r.setText(text);
        r.setStyle(style);
    }
    // The style elements of a written style sheet by their names.
    static QHash<QString, _xmlNode*> stylesByName(const XmlPart& styles) {
        // A style without a name maps to the empty key, and a later style with the same name
        // replaces the earlier one.
        QHash<QString, _xmlNode*> byName;
        for (auto* s : XmlPart::Children(styles.root(), kWordNs, "style"))
            byName.insert(XmlPart::ChildVal(s, "name").value_or(""), s);
        return byName;
    }
    XmlPart written(const QString& part) {
        // This reads the most recently shown file, so a document must have been shown first.
        const Package package = Package::Open(opened.last());
        return XmlPart::Parse(package.part(part), part);
    }

    QTemporaryDir dir;
    QTemporaryDir out;
    QByteArray savedTmp;
    Application app;
    QStringList opened;
};

} // namespace

TEST_F(WordWriterTest, RangesAppendSplitBreakAndStyleParagraphs) {
    auto doc = newDocument();
    // A new document starts with one empty paragraph.
    EXPECT_EQ(doc->Paragraphs().Count(), 1);
    append(*doc, "Title\r\n\r\n", wdStyleTitle);
    append(*doc, "One\rTwo\nThree\r\n", wdStyleHeading1);
    // Walk-through: "Title\r\n\r\n" makes Title and an empty paragraph, both -63, because \r\n
    // counts as one break. "One\rTwo\nThree\r\n" makes three Heading 1 paragraphs, because \r and
    // \n each break as well. The final empty paragraph keeps -1.
    EXPECT_EQ(outline(*doc), "Title/-63|/-63|One/-2|Two/-2|Three/-2|/-1");

    // Text without a closing break stays in the last paragraph.
    Range last = doc->Paragraphs().Last().Range();
    // Text without a closing break adds no paragraph: the count stays at 6 and the text still ends
    // with the paragraph's own \r.
    last.setText("open");
    EXPECT_EQ(doc->Paragraphs().Count(), 6);
    EXPECT_EQ(last.Text(), "open\r");

    last.InsertBreak(wdPageBreak);
    EXPECT_EQ(last.Start(), 6);
    last.InsertBreak(wdSectionBreakContinuous);
    // The continuous section break adds the second section.
    EXPECT_EQ(doc->Sections().Count(), 2);
    last.setStyle(wdStyleHeading9);
    last.Font().setBold(true);
    last.InsertBefore("Before ");
    // InsertBreak replaces the range's text, so "open" is gone and only the "^" remains. The
    // section break leaves an empty paragraph marked "#", followed by the bold "Before " paragraph
    // in Heading 9 (-10).
    EXPECT_EQ(outline(*doc), "Title/-63|/-63|One/-2|Two/-2|Three/-2|^/-1|/-1#|Before /-10*");
    EXPECT_TRUE(last.Font().Bold());

    // A range replaced keeps the section's end.
    Range middle = doc->Paragraphs().Item(7).Range();
    // Paragraph 7 is the empty paragraph that ends section 1, and replacing its text still leaves
    // two sections.
    middle.setText("kept");
    EXPECT_EQ(doc->Sections().Count(), 2);

    // Each of these is rejected: the positive style code 5, break type 99, paragraph indices 0 and
    // Count() + 1, section 3 of 2, and header index 2.
    EXPECT_THROW(last.setStyle(5), Error);
    EXPECT_THROW(last.InsertBreak(99), Error);
    EXPECT_THROW(doc->Paragraphs().Item(0), Error);
    EXPECT_THROW(doc->Paragraphs().Item(doc->Paragraphs().Count() + 1), Error);
    EXPECT_THROW(doc->Sections().Item(3), Error);
    EXPECT_THROW(doc->Sections().Item(1).Headers(2), Error);
}

TEST_F(WordWriterTest, LinkedHeadersShowThePreviousSectionsAndUnlinkingCopiesIt) {
    auto doc = newDocument();
    // A continuous break followed by a next-page break gives three sections.
    doc->Paragraphs().Last().Range().InsertBreak(wdSectionBreakContinuous);
    doc->Paragraphs().Last().Range().InsertBreak(wdSectionBreakNextPage);
    ASSERT_EQ(doc->Sections().Count(), 3);
    HeaderFooter second = doc->Sections().Item(2).Headers(1);
    // Section 2's header starts linked, while section 1 reports that it is not linked.
    EXPECT_TRUE(second.LinkToPrevious());
    EXPECT_FALSE(doc->Sections().Item(1).Headers(1).LinkToPrevious());
    // Text written through section 2's linked header shows up in section 1's header.
    second.Range().setText("shared");
    EXPECT_EQ(doc->Sections().Item(1).Headers(1).Range().Text(), "shared");

    HeaderFooter footer = doc->Sections().Item(1).Footers(1);
    // Add places a page number, and with "F - " inserted before it the footer reads "F - 1".
    footer.PageNumbers().Add(wdAlignPageNumberRight);
    footer.Range().InsertBefore("F - ");
    EXPECT_EQ(footer.Range().Text(), "F - 1");
    // Alignment 7 is refused.
    EXPECT_THROW(footer.PageNumbers().Add(7), Error);

    HeaderFooter third = doc->Sections().Item(3).Footers(1);
    // Unlinking copies the previous footer's text and page numbers. Editing the copy afterwards
    // leaves section 1's footer unchanged.
    third.setLinkToPrevious(false);
    EXPECT_EQ(third.Range().Text(), "F - 1");
    EXPECT_EQ(third.PageNumbers().Count(), 1);
    third.Range().setText("own");
    EXPECT_EQ(footer.Range().Text(), "F - 1");

    // Making the application visible and then activating it writes and shows the document once.
    app.setVisible(true);
    app.Activate();
    ASSERT_EQ(opened.size(), 1);
    const XmlPart main = written("word/document.xml");
    const QString xml = QString::fromUtf8(Package::Open(opened.last()).part("word/document.xml"));
    // There is one header reference because only section 1 owns a header, two footer references
    // for sections 1 and 3, and one sectPr for each of the three sections.
    EXPECT_EQ(xml.count("<w:headerReference"), 1);
    EXPECT_EQ(xml.count("<w:footerReference"), 2);
    EXPECT_EQ(xml.count("<w:sectPr>"), 3);
    EXPECT_TRUE(xml.contains("<w:type w:val=\"continuous\"/>"));
    EXPECT_TRUE(xml.contains("w:w=\"12240\"")); // the template's page size
    const QString footerXml =
        QString::fromUtf8(Package::Open(opened.last()).part("word/footer2.xml"));
    EXPECT_TRUE(footerXml.contains("<w:jc w:val=\"right\"/>"));
}

TEST_F(WordWriterTest, ListLevelsAndLinkedStylesAreWrittenIntoTheNumbering) {
    auto doc = newDocument();
    auto list = doc->Styles().Item("korveldefault").ListTemplate();
    ASSERT_TRUE(list);
    // Styles sharing a numbering instance share the list template.
    EXPECT_EQ(list, doc->Styles().Item("korveldefault").ListTemplate());
    for (long n = 1; n <= 9; ++n) {
        ListLevel& level = list->ListLevels(n);
        // Level 2 gets code 4, which is lowerLetter, and the other levels get 0, which is decimal.
        // The format "<n>" checks that the markup is escaped.
        level.setNumberStyle(n == 2 ? 4 : 0);
        level.setNumberFormat(QStringLiteral("<%1>").arg(n));
        level.setLinkedStyle(QStringLiteral("Heading %1").arg(n));
    }
    // Built-in heading codes count down from -2 for Heading 1 to -10 for Heading 9, so
    // wdStyleHeading1 - 1 is Heading 2.
    append(*doc, "Heading\r\n", wdStyleHeading1 - 1);
    app.setVisible(true);
    // Setting the window state while visible shows the document just as Activate does.
    app.setWindowState(wdWindowStateMaximize);
    ASSERT_EQ(opened.size(), 1);

    // The template has no headings: Word's own are added, each linked.
    const XmlPart styles = written("word/styles.xml");
    const auto byName = stylesByName(styles);
    for (int n = 1; n <= 9; ++n) {
        // The written names are lower case ("heading 1") even though setLinkedStyle was given
        // "Heading 1".
        auto* s = byName.value(QStringLiteral("heading %1").arg(n));
        ASSERT_NE(s, nullptr) << n;
        auto* numPr = XmlPart::Child(XmlPart::Child(s, kWordNs, "pPr"), kWordNs, "numPr");
        ASSERT_NE(numPr, nullptr);
        // ilvl is zero-based, so heading n links to ilvl n - 1.
        EXPECT_EQ(XmlPart::ChildVal(numPr, "ilvl"), QString::number(n - 1));
        EXPECT_FALSE(XmlPart::ChildVal(numPr, "numId").value_or("").isEmpty());
    }
    const QString numbering =
        QString::fromUtf8(Package::Open(opened.last()).part("word/numbering.xml"));
    // The angle brackets of the format are written escaped.
    EXPECT_TRUE(numbering.contains("w:val=\"&lt;2&gt;\""));
    EXPECT_TRUE(numbering.contains("w:val=\"lowerLetter\""));
    // The linked style is referenced by the id "Heading9", which is the name without its blank.
    EXPECT_TRUE(numbering.contains("<w:pStyle w:val=\"Heading9\"/>"));
    // abstractNum before num, as readers expect.
    EXPECT_LT(numbering.lastIndexOf("<w:abstractNum "), numbering.indexOf("<w:num "));

    // The written package reads back as a template would.
    Application reader;
    // A separate Application reads the written file with the template reader, so the writer and
    // the reader are checked together.
    const auto back = reader.Documents().Add(opened.last());
    const auto& lvl = back->Styles().Item("korveldefault").ListTemplate()->ListLevels(2);
    EXPECT_EQ(lvl.NumberFormat(), "<2>");
    // Code 4 comes back after being stored as lowerLetter in the file.
    EXPECT_EQ(lvl.NumberStyle(), 4);
}

// The headings Word adds to a template without them: only the two levels
// that head sections keep with the next paragraph and are bold, so a body of
// nothing but headings can still break across pages.
TEST_F(WordWriterTest, AddedHeadingsKeepWithNextAndAreBoldOnlyOnTheSectionLevels) {
    auto doc = newDocument();
    append(*doc, "A\r\n", wdStyleHeading1);
    app.setVisible(true);
    app.Activate();
    const XmlPart styles = written("word/styles.xml");
    const auto byName = stylesByName(styles);
    for (int n = 1; n <= 9; ++n) {
        auto* s = byName.value(QStringLiteral("heading %1").arg(n));
        ASSERT_NE(s, nullptr) << n;
        // headsSection is true only for headings 1 and 2.
        const bool headsSection = n <= 2;
        EXPECT_EQ(XmlPart::Child(XmlPart::Child(s, kWordNs, "pPr"), kWordNs, "keepNext") != nullptr,
                  headsSection)
            << "heading " << n;
        EXPECT_EQ(XmlPart::Child(XmlPart::Child(s, kWordNs, "rPr"), kWordNs, "b") != nullptr,
                  headsSection)
            << "heading " << n;
    }
}

TEST_F(WordWriterTest, TemplateHeadingStylesKeepTheirOwnIds) {
    // In this template Normal has the id Standard and heading 1 has the id berschrift1. The
    // written parts must use these ids and not add a heading 1 of their own.
    test::WriteTemplatePackage(
        templatePath(),
        "<?xml version=\"1.0\"?><w:styles " + kW +
            "><w:style w:type=\"paragraph\" w:styleId=\"Standard\"><w:name w:val=\"Normal\"/>"
            "</w:style><w:style w:type=\"paragraph\" w:styleId=\"berschrift1\"><w:name "
            "w:val=\"heading 1\"/><w:rPr><w:b/></w:rPr></w:style><w:style w:type=\"paragraph\" "
            "w:styleId=\"L\"><w:name w:val=\"korvel\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/>"
            "</w:numPr></w:pPr></w:style></w:styles>",
        "<?xml version=\"1.0\"?><w:numbering " + kW +
            "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt "
            "w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num "
            "w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
    auto doc = newDocument();
    // Level 1 is linked to Heading 1, so the numbering has to reference the template's existing
    // heading.
    doc->Styles().Item("korvel").ListTemplate()->ListLevels(1).setLinkedStyle("Heading 1");
    append(*doc, "A\r\n", wdStyleHeading1);
    app.setVisible(true);
    app.Activate();
    const QString body = QString::fromUtf8(Package::Open(opened.last()).part("word/document.xml"));
    // Body paragraphs refer to the template's own ids for heading 1 and for Normal.
    EXPECT_TRUE(body.contains("<w:pStyle w:val=\"berschrift1\"/>"));
    EXPECT_TRUE(body.contains("<w:pStyle w:val=\"Standard\"/>"));
    const QString styles = QString::fromUtf8(Package::Open(opened.last()).part("word/styles.xml"));
    // Exactly one heading 1 style exists, so none was added beside the template's.
    EXPECT_EQ(styles.count("w:val=\"heading 1\""), 1);
    // pPr goes before rPr in a style.
    EXPECT_LT(styles.indexOf("<w:numPr>"), styles.indexOf("<w:b/>"));
}

TEST_F(WordWriterTest, TextIsEscapedAndCharactersXmlCannotHoldAreDropped) {
    auto doc = newDocument();
    // The text holds markup characters, the control character \x01, a tab and U+FFFF, and the \r\n
    // ends the paragraph.
    append(*doc, QStringLiteral("a<b & \"c\"\x01 d\tafter tab \uFFFF\r\n"), wdStyleNormal);
    app.setVisible(true);
    app.Activate();
    const XmlPart main = written("word/document.xml");
    auto* p = XmlPart::Child(XmlPart::Child(main.root(), kWordNs, "body"), kWordNs, "p");
    QString text;
    int tabs = 0;
    // Walks the runs and their children: w:t text is joined and w:tab elements are counted, so the
    // tab must appear as its own element and not as text.
    for (auto* r = p->children; r; r = r->next)
        for (auto* c = r->children; c; c = c->next) {
            if (XmlPart::Is(c, kWordNs, "tab")) ++tabs;
            if (!XmlPart::Is(c, kWordNs, "t")) continue;
            xmlChar* v = xmlNodeGetContent(c);
            text += QString::fromUtf8(reinterpret_cast<const char*>(v));
            xmlFree(v);
        }
    // \x01 and U+FFFF are gone and the tab is missing from the text, while the escaped characters
    // read back as they were written.
    EXPECT_EQ(text, "a<b & \"c\" dafter tab ");
    EXPECT_EQ(tabs, 1);
}

TEST_F(WordWriterTest, ADocumentIsShownOnceAndOnlyWhenTheApplicationIsVisible) {
    auto doc = newDocument();
    // Activate and setWindowState show nothing while the application is invisible.
    app.Activate();
    app.setWindowState(wdWindowStateNormal);
    EXPECT_TRUE(opened.isEmpty());
    app.setVisible(true);
    // Two window-state calls after the application becomes visible still produce one file, because
    // a document is shown only once.
    app.setWindowState(wdWindowStateNormal);
    app.setWindowState(wdWindowStateMaximize);
    ASSERT_EQ(opened.size(), 1);
    // The file is written into TMPDIR, which is the fixture's out folder.
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    EXPECT_TRUE(opened[0].endsWith(".docx"));
    EXPECT_EQ(doc->shownPath(), opened[0]);
    // Each new document gets a file of its own.
    auto second = newDocument();
    // A document created after the first was shown appears on the next Activate, in a file of its
    // own.
    app.Activate();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]);
}

// A shown document's file is named after its title, made fit for a file
// name; a name already taken in the temporary folder is never overwritten.
TEST_F(WordWriterTest, TheShownFileIsNamedAfterTheTitleAndNeverReplacesAnother) {
    struct Case {
        QString title;
        QString fileName;
    };
    const std::vector<Case> cases{
        {"SECTION 28 31 00 - FIRE ALARM", "SECTION 28 31 00 - FIRE ALARM.docx"},
        // Separators and the characters other systems refuse become "_";
        // runs of blanks close up; leading dots would hide the file.
        {"../a/b\\c:d*e?f\"g<h>i|j  \t k", "_a_b_c_d_e_f_g_h_i_j k.docx"},
        {"  .. ", "KorvelV3 Document.docx"},
        {"", "KorvelV3 Document.docx"},
        {QString(300, 'x'), QString(100, 'x') + ".docx"},
    };
    // Each case uses its own TMPDIR folder and its own Application, so names from different cases
    // cannot collide. Titles are cut to 100 characters, so 300 x's give 100 x's plus .docx.
    for (const Case& c : cases) {
        QTemporaryDir folder;
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        Application shower;
        QStringList shown;
        shower.setOpener([&shown](const QString& path) { shown << path; });
        auto doc = shower.Documents().Add(templatePath(), false);
        // An empty title adds no Title paragraph, so the default name is used. Otherwise the file
        // name is taken from the Title paragraph's text.
        if (!c.title.isEmpty()) append(*doc, c.title + "\r\n\r\n", wdStyleTitle);
        append(*doc, "Body\r\n", wdStyleNormal);
        shower.setVisible(true);
        shower.Activate();
        ASSERT_EQ(shown.size(), 1) << c.title.toStdString();
        EXPECT_EQ(QFileInfo(shown[0]).fileName(), c.fileName) << c.title.toStdString();
        EXPECT_EQ(QFileInfo(shown[0]).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    }
    // TMPDIR is pointed back at the fixture's folder for the part that tests name collisions.
    qputenv("TMPDIR", QFile::encodeName(out.path()));

    // A second document of the same title, with a file of that name present.
    QFile taken(out.filePath("Same.docx"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    // Both documents are titled Same. The first gets "(2)" because Same.docx already exists, and
    // the second gets "(3)" because "(2)" has been taken by then.
    std::vector<std::shared_ptr<Document>> docs{newDocument(), newDocument()};
    for (const auto& doc : docs)
        append(*doc, "Same\r\n", wdStyleTitle);
    app.setVisible(true);
    app.Activate();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), "Same (2).docx");
    EXPECT_EQ(QFileInfo(opened[1]).fileName(), "Same (3).docx");
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    // The file that was already there keeps its original contents.
    EXPECT_EQ(taken.readAll(), QByteArray("someone else's"));
}

TEST_F(WordWriterTest, AFailedWriteRaisesAndLeavesNoFileBehind) {
    const QString target = out.filePath("gone/x.docx");
    // The folder "gone" does not exist, so the write fails and must not leave a partial file
    // behind.
    EXPECT_THROW(PackageWriter::WriteFile(target, "bytes"), Error);
    EXPECT_FALSE(QFile::exists(target));
    // The zip made in memory is a package readers open.
    const QString ok = out.filePath("ok.zip");
    PackageWriter::WriteFile(ok, PackageWriter::Zip({{"a.xml", "<a/>"}, {"b/c.xml", "<c/>"}}));
    EXPECT_EQ(Package::Open(ok).part("b/c.xml"), QByteArray("<c/>"));
    // ok.zip is the only file in out, so neither write left a temporary file next to its target.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"ok.zip"}));
}
