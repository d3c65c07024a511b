/*
 * Tests the template reader of the word layer. A package holding styles and numbering parts is
 * opened through Application::Documents().Add, and each style's ListTemplate is built from its
 * numbering instance, the abstract definition behind it and any level overrides. Helpers build the
 * XML by concatenating strings and hand it to WriteTemplatePackage or WriteZipPackage, and each
 * fixture writes into its own temporary directory. The cases cover the sample locale templates,
 * basedOn inheritance, numbering-style links, part lookup through relationships, damaged or
 * oversized inputs that must raise an Error, and the ListNumberStyle code table.
 */
#include "platform/common/Error.h"
#include "platform/word/Application.h"
#include "platform/word/ListNumberStyle.h"
#include "platform/word/WordErrors.h"

#include "ProgramFolderFixture.h"
#include "WordPackageBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvel;
using korvel::test::TestLevel;
using korvel::test::TestStyle;

namespace {

// This namespace declaration goes into every root element so that the w: prefixes resolve.
const QByteArray kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

QByteArray stylesXml(const QByteArray& inner) {
    return "<?xml version=\"1.0\"?><w:styles " + kW + ">" + inner + "</w:styles>";
}
QByteArray numberingXml(const QByteArray& inner) {
    return "<?xml version=\"1.0\"?><w:numbering " + kW + ">" + inner + "</w:numbering>";
}
// Builds a paragraph style whose numPr points at numId with ilvl 0. The tests look styles up by
// name, so numberedStyle("A", "Overridden", "1") is found as "Overridden", not as "A".
QByteArray numberedStyle(const QByteArray& id, const QByteArray& name, const QByteArray& numId) {
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name +
           "\"/><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + numId +
           "\"/></w:numPr></w:pPr></w:style>";
}
// ilvl is zero-based in the XML, while ListLevels counts from one, so level(1, ...) is the level
// that ListLevels(2) returns.
QByteArray level(int ilvl, const QByteArray& numFmt, const QByteArray& text) {
    return "<w:lvl w:ilvl=\"" + QByteArray::number(ilvl) + "\"><w:numFmt w:val=\"" + numFmt +
           "\"/><w:lvlText w:val=\"" + text + "\"/></w:lvl>";
}
// An abstract definition with the nine levels "%n." of the given numFmt.
QByteArray abstractNum(int id, const QByteArray& numFmt, int levels = 9) {
    // With levels below 9 the definition is short: abstractNum(1, "decimal", 7) writes ilvl 0 to
    // 6, with texts "%1." to "%7.".
    QByteArray xml = "<w:abstractNum w:abstractNumId=\"" + QByteArray::number(id) + "\">";
    for (int i = 0; i < levels; ++i)
        xml += level(i, numFmt, "%" + QByteArray::number(i + 1) + ".");
    return xml + "</w:abstractNum>";
}

// m_dir is a fresh temporary directory for each test, and m_word is the application whose
// Documents collection opens the templates.
class WordTemplateTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("korvelMASTERFormats.dot")) const {
        return m_dir.filePath(name);
    }
    // Errors raised while the template is read come out of this call as Error, which several tests
    // catch.
    std::shared_ptr<word::Document> open(const QString& file) {
        return m_word.Documents().Add(file, true);
    }
    std::shared_ptr<word::Document> openWith(const QByteArray& styles,
                                             const QByteArray& numbering) {
        // This always writes to the default path, so a second call within one test overwrites the
        // first template.
        test::WriteTemplatePackage(path(), styles, numbering);
        return open(path());
    }

    QTemporaryDir m_dir;
    word::Application m_word;
};

TEST_F(WordTemplateTest, SampleTemplatesListTheirStylesInOrderWithResolvedLevels) {
    // Relies on the sample program folder that the test fixture header provides.
    const QString usa =
        test::SampleProgramFolder() + QStringLiteral("/Locales/USA/korvelMASTERFormats.dot");
    const auto doc = open(usa);
    QStringList names;
    // Styles iterate in the style sheet's own order, and the joined string fixes that order
    // exactly.
    for (const auto& s : doc->Styles())
        names << s.NameLocal();
    EXPECT_EQ(names.join(QLatin1Char('|')),
              QStringLiteral(
                  "Normal|Title|korveldefault|MyKorvelList|KORVEL Outline|Legal List|Body Text"));

    const auto& def = doc->Styles().Item(QStringLiteral("korveldefault"));
    ASSERT_TRUE(def.ListTemplate());
    // Each pair gives the NumberFormat and the ListNumberStyle code of levels 1 to 9. Using the
    // table in the last test, code 3 is upperLetter, 4 is lowerLetter and 2 is lowerRoman.
    const std::vector<std::pair<QString, long>> expected{{"%1.", 0}, {"%1.%2.", 3}, {"%3.", 0},
                                                         {"%4.", 4}, {"(%5)", 0},   {"(%6)", 4},
                                                         {"%7.", 2}, {"%8.", 3},    {"%9.", 0}};
    // The index i runs from 1 to 9 while expected is zero-based, hence the i - 1.
    for (long i = 1; i <= 9; ++i) {
        const auto& lvl = def.ListTemplate()->ListLevels(i);
        EXPECT_EQ(lvl.Index(), i);
        EXPECT_EQ(lvl.NumberFormat(), expected[static_cast<std::size_t>(i - 1)].first) << i;
        EXPECT_EQ(lvl.NumberStyle(), expected[static_cast<std::size_t>(i - 1)].second) << i;
    }
    // The instance of MyKorvelList overrides its third level with upper-case letters.
    const auto& mine = doc->Styles().Item(QStringLiteral("MyKorvelList"));
    EXPECT_EQ(mine.ListTemplate()->ListLevels(3).NumberStyle(),
              word::ListNumberStyle::UppercaseLetter);
    EXPECT_EQ(mine.ListTemplate()->ListLevels(2).NumberStyle(), word::ListNumberStyle::Arabic);
    // A style with no numbering gives an empty ListTemplate instead of throwing.
    EXPECT_FALSE(doc->Styles().Item(QStringLiteral("Normal")).ListTemplate());

    // The UK sample reuses the style name MyKorvelList with different levels, so each opened
    // document keeps its own list definitions.
    const auto uk = open(test::SampleProgramFolder() +
                         QStringLiteral("/Locales/VARDEN_UK/korvelMASTERFormats.dot"));
    const auto& clauses = uk->Styles().Item(QStringLiteral("MyKorvelList"));
    EXPECT_EQ(clauses.ListTemplate()->ListLevels(1).NumberFormat(), QStringLiteral("Clause %1"));
    EXPECT_EQ(clauses.ListTemplate()->ListLevels(3).NumberStyle(),
              word::ListNumberStyle::LowercaseLetter);
    EXPECT_EQ(clauses.ListTemplate()->ListLevels(4).NumberStyle(), word::ListNumberStyle::Arabic);
}

TEST_F(WordTemplateTest, InstancesOverrideLevelsOfTheirAbstractDefinition) {
    // numId 1 and numId 2 share abstract 10, while numId 3 uses abstract 11, which defines only
    // ilvl 0 to 7.
    const auto doc = openWith(
        stylesXml(numberedStyle("A", "Overridden", "1") + numberedStyle("B", "StartOnly", "2") +
                  numberedStyle("C", "Filled", "3")),
        numberingXml(
            abstractNum(10, "decimal") + abstractNum(11, "decimal", 8) +
            // A full level override replaces format and style of level 2 only.
            "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"10\"/>"
            "<w:lvlOverride w:ilvl=\"1\">" +
            level(1, "lowerLetter", "(%2)") +
            "</w:lvlOverride></w:num>"
            // A start override alone leaves the level as defined.
            "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"10\"/>"
            "<w:lvlOverride w:ilvl=\"4\"><w:startOverride w:val=\"3\"/></w:lvlOverride></w:num>"
            // The override supplies the level the definition lacks.
            "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"11\"/>"
            "<w:lvlOverride w:ilvl=\"8\">" +
            level(8, "upperRoman", "%9)") + "</w:lvlOverride></w:num>"));

    const auto& overridden = *doc->Styles().Item(QStringLiteral("Overridden")).ListTemplate();
    // The override on ilvl 1 leaves level 1 with the abstract text.
    EXPECT_EQ(overridden.ListLevels(1).NumberFormat(), QStringLiteral("%1."));
    EXPECT_EQ(overridden.ListLevels(2).NumberFormat(), QStringLiteral("(%2)"));
    EXPECT_EQ(overridden.ListLevels(2).NumberStyle(), word::ListNumberStyle::LowercaseLetter);
    EXPECT_EQ(overridden.ListLevels(3).NumberStyle(), word::ListNumberStyle::Arabic);

    const auto& startOnly = *doc->Styles().Item(QStringLiteral("StartOnly")).ListTemplate();
    // ilvl 4 is ListLevels(5). An override that only sets a start value must not change that
    // level's format.
    EXPECT_EQ(startOnly.ListLevels(5).NumberFormat(), QStringLiteral("%5."));

    const auto& filled = *doc->Styles().Item(QStringLiteral("Filled")).ListTemplate();
    // Level 9 exists only through the override on ilvl 8, so the override fills the gap in the
    // definition instead of leaving an error.
    EXPECT_EQ(filled.ListLevels(9).NumberFormat(), QStringLiteral("%9)"));
    EXPECT_EQ(filled.ListLevels(9).NumberStyle(), word::ListNumberStyle::UppercaseRoman);
}

TEST_F(WordTemplateTest, AMissingLevelOrALevelOutsideOneToNineIsAnError) {
    const auto doc =
        openWith(stylesXml(numberedStyle("A", "Short", "1")),
                 numberingXml(abstractNum(1, "decimal", 7) +
                              "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"));
    const auto& list = *doc->Styles().Item(QStringLiteral("Short")).ListTemplate();
    EXPECT_EQ(list.ListLevels(7).NumberFormat(), QStringLiteral("%7."));
    // Level 7 is the last one defined. Levels 8 and 9 are in range but absent, while 0, 10 and -1
    // are out of range, and all of them must raise the same MemberNotFound number.
    for (long bad : {0L, 8L, 9L, 10L, -1L}) {
        try {
            list.ListLevels(bad);
            // This line is reached only if ListLevels returned instead of throwing.
            ADD_FAILURE() << "level " << bad << " was given";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), word::errors::MemberNotFound);
        }
    }
}

TEST_F(WordTemplateTest, NumberingComesThroughBasedOnAndCanBeSwitchedOff) {
    // Child inherits through basedOn. Off inherits but sets numId 0. Loop1 and Loop2 are based on
    // each other. Dangling names numId 7, which has no num element, and NoAbstract's num points at
    // abstract 99, which does not exist.
    const auto doc = openWith(
        stylesXml(numberedStyle("Base", "Base List", "1") +
                  "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:name w:val=\"Child\"/>"
                  "<w:basedOn w:val=\"Base\"/></w:style>"
                  "<w:style w:type=\"paragraph\" w:styleId=\"Off\"><w:name w:val=\"Off\"/>"
                  "<w:basedOn w:val=\"Base\"/><w:pPr><w:numPr><w:numId "
                  "w:val=\"0\"/></w:numPr></w:pPr></w:style>"
                  "<w:style w:type=\"paragraph\" w:styleId=\"Loop1\"><w:name w:val=\"Loop\"/>"
                  "<w:basedOn w:val=\"Loop2\"/></w:style>"
                  "<w:style w:type=\"paragraph\" w:styleId=\"Loop2\"><w:name w:val=\"Loop two\"/>"
                  "<w:basedOn w:val=\"Loop1\"/></w:style>" +
                  numberedStyle("Dangling", "Dangling", "7") +
                  numberedStyle("NoAbstract", "NoAbstract", "2")),
        numberingXml(abstractNum(1, "upperLetter") +
                     "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                     "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"99\"/></w:num>"));
    const auto& styles = doc->Styles();
    // All levels of abstract 1 are upperLetter, so UppercaseLetter at level 4 shows that Child
    // received Base's list.
    ASSERT_TRUE(styles.Item(QStringLiteral("Child")).ListTemplate());
    EXPECT_EQ(styles.Item(QStringLiteral("Child")).ListTemplate()->ListLevels(4).NumberStyle(),
              word::ListNumberStyle::UppercaseLetter);
    // numId 0 switches numbering off, even though Base supplies a list.
    EXPECT_FALSE(styles.Item(QStringLiteral("Off")).ListTemplate());
    // A basedOn cycle gives no list, and the lookup by the name "Loop" still returns, so
    // resolution stops on a cycle.
    EXPECT_FALSE(styles.Item(QStringLiteral("Loop")).ListTemplate());
    // A numId with no instance, and an instance whose abstract is missing, both give no list
    // rather than an Error.
    EXPECT_FALSE(styles.Item(QStringLiteral("Dangling")).ListTemplate());
    EXPECT_FALSE(styles.Item(QStringLiteral("NoAbstract")).ListTemplate());
}

TEST_F(WordTemplateTest, AnAbstractDefinitionLinkedToANumberingStyleTakesItsLevels) {
    // Abstract 2 has no levels, only a numStyleLink to the numbering style OutlineList. That
    // style's numId 1 leads to abstract 1, which is lowerLetter. The User style reaches abstract 2
    // through numId 2.
    const auto doc =
        openWith(stylesXml("<w:style w:type=\"numbering\" w:styleId=\"OutlineList\"><w:name "
                           "w:val=\"Outline List\"/>"
                           "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>" +
                           numberedStyle("User", "Korvel Linked", "2")),
                 numberingXml(abstractNum(1, "lowerLetter") +
                              "<w:abstractNum w:abstractNumId=\"2\"><w:numStyleLink "
                              "w:val=\"OutlineList\"/></w:abstractNum>"
                              "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                              "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"));
    const auto& list = doc->Styles().Item(QStringLiteral("Korvel Linked")).ListTemplate();
    ASSERT_TRUE(list);
    // Level 9 being lowerLetter shows that the chain was followed: User to num 2, abstract 2,
    // OutlineList, num 1 and finally abstract 1.
    EXPECT_EQ(list->ListLevels(9).NumberStyle(), word::ListNumberStyle::LowercaseLetter);
}

TEST_F(WordTemplateTest, PartsAreFoundThroughTheRelationships) {
    const QByteArray styles =
        test::TestStylesXml({{QStringLiteral("Korvel Moved"), test::UniformLevels("decimal")}});
    const QByteArray numbering =
        test::TestNumberingXml({{QStringLiteral("Korvel Moved"), test::UniformLevels("decimal")}});
    // The root relationship points at /main/doc.xml. Its own rels are resolved relative to main/,
    // so ../parts/s.xml is the style sheet and n.xml is main/n.xml.
    test::WriteZipPackage(
        path(),
        {{QStringLiteral("_rels/.rels"),
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/officeDocument\" Target=\"/main/doc.xml\"/></Relationships>"},
         {QStringLiteral("main/_rels/doc.xml.rels"),
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/styles\" Target=\"../parts/s.xml\"/>"
          "<Relationship Id=\"r2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/numbering\" Target=\"n.xml\"/></Relationships>"},
         {QStringLiteral("main/doc.xml"), "<w:document " + kW + "/>"},
         {QStringLiteral("parts/s.xml"), styles},
         {QStringLiteral("main/n.xml"), numbering},
         // Decoys at the conventional names must not be read.
         {QStringLiteral("word/styles.xml"), "not xml"}});
    const auto doc = open(path());
    // Exactly one style means the decoy word/styles.xml was not parsed; if it had been, the "not
    // xml" text would fail the way the malformed cases below do.
    ASSERT_EQ(doc->Styles().Count(), 1);
    EXPECT_EQ(doc->Styles().Item(1).NameLocal(), QStringLiteral("Korvel Moved"));
    EXPECT_TRUE(doc->Styles().Item(1).ListTemplate());
}

TEST_F(WordTemplateTest, UnreadableTemplatesRaiseErrors) {
    // Each case names the input, writes the file at its own path and gives the Error number that
    // open must raise.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        long number;
    };
    const std::vector<Case> cases{
        {"missing file", [](const QString&) {}, word::errors::FileNotFound},
        {"not a zip",
         [](const QString& p) { test::WriteFile(p, "{\\rtf1 an old binary template}"); },
         word::errors::CorruptFile},
        {"empty file", [](const QString& p) { test::WriteFile(p, ""); }, word::errors::CorruptFile},
        {"no style sheet",
         [](const QString& p) {
             // A valid zip that has a document part but no style sheet.
             test::WriteZipPackage(p, {{QStringLiteral("word/document.xml"), "<x/>"}});
         },
         word::errors::CorruptFile},
        {"malformed styles",
         [](const QString& p) {
             // The w:style element is never closed, so the part is not well-formed XML.
             test::WriteTemplatePackage(p, "<w:styles " + kW + "><w:style>", {});
         },
         word::errors::CorruptFile},
        {"styles of another kind",
         [](const QString& p) { test::WriteTemplatePackage(p, "<styles/>", {}); },
         word::errors::CorruptFile},
        {"malformed numbering",
         [](const QString& p) {
             // &bad; is an undeclared entity, so the numbering part is malformed even though the
             // style sheet is valid.
             test::WriteTemplatePackage(p, stylesXml(""), "<w:numbering " + kW + ">&bad;");
         },
         word::errors::CorruptFile},
        {"a part that claims 4 GB in a file of a few hundred bytes",
         [](const QString& p) {
             test::WriteZipPackage(p, {{QStringLiteral("word/styles.xml"), stylesXml("")}});
             // The finished zip is rewritten in place: it is opened for reading and writing,
             // patched in memory, and written back from offset 0 at the same length.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             // The uncompressed size in the local and the central header.
             const QByteArray claim("\x00\xff\xff\xff", 4);
             // Only the first match of each signature is patched, which in a zip with one entry is
             // its only local header and its only central-directory entry.
             for (const auto& [signature, offset] : {std::pair{QByteArray("PK\x03\x04"), 22},
                                                     std::pair{QByteArray("PK\x01\x02"), 24}}) {
                 const qsizetype at = bytes.indexOf(signature);
                 // An ASSERT here ends the lambda early and records the failure.
                 ASSERT_GE(at, 0);
                 bytes.replace(at + offset, 4, claim);
             }
             f.seek(0);
             f.write(bytes);
         },
         word::errors::CorruptFile},
        {"a style sheet of a few KB whose entities stand for 100 M characters",
         [](const QString& p) {
             // Entity b holds 100 copies of a, each 1000 characters long, which makes 100,000
             // characters. The rsid repeats &b; 1000 times, so a part of a few KB would expand to
             // 100,000,000 characters.
             test::WriteTemplatePackage(
                 p,
                 "<?xml version=\"1.0\"?><!DOCTYPE w:styles [<!ENTITY a \"" +
                     QByteArray(1000, 'x') + "\"><!ENTITY b \"" + QByteArray("&a;").repeated(100) +
                     "\">]><w:styles " + kW +
                     "><w:style w:styleId=\"A\"><w:name w:val=\"A\"/><w:rsid>" +
                     QByteArray("&b;").repeated(1000) + "</w:rsid></w:style></w:styles>",
                 {});
         },
         word::errors::CorruptFile},
        {"a part far larger than any template",
         [](const QString& p) {
             // A part of 40 * 1024 * 1024 bytes sits beside a valid style sheet, and the whole
             // package must still be refused.
             test::WriteZipPackage(
                 p, {{QStringLiteral("word/styles.xml"), stylesXml("")},
                     {QStringLiteral("word/media/big.bin"), QByteArray(40 * 1024 * 1024, '\0')}});
         },
         word::errors::CorruptFile},
    };
    // n numbers the files case0.dot, case1.dot and so on. The missing-file case writes nothing, so
    // its path never exists.
    int n = 0;
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("case%1.dot").arg(n++));
        c.make(file);
        try {
            open(file);
            // This line is reached only if open did not throw.
            ADD_FAILURE() << c.what << ": opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), c.number) << c.what;
            // Every error must also carry a non-empty description.
            EXPECT_FALSE(e.Description().isEmpty()) << c.what;
        }
    }
}

TEST_F(WordTemplateTest, ExternalEntitiesAreNeverRead) {
    QTemporaryDir other;
    test::WriteFile(other.filePath(QStringLiteral("secret.txt")), "SECRET");
    const QByteArray styles =
        "<?xml version=\"1.0\"?><!DOCTYPE w:styles [<!ENTITY x SYSTEM \"file://" +
        other.filePath(QStringLiteral("secret.txt")).toUtf8() + "\">]><w:styles " + kW +
        "><w:style w:styleId=\"A\"><w:name w:val=\"&x;\"/></w:style></w:styles>";
    test::WriteTemplatePackage(path(), styles, {});
    // Either outcome passes: open refuses the file with an Error, or it opens it and no style name
    // contains the file's text.
    try {
        const auto doc = open(path());
        for (const auto& s : doc->Styles())
            EXPECT_FALSE(s.NameLocal().contains(QStringLiteral("SECRET")));
    } catch (const Error&) {
        // Refusing the part is as good as not reading the entity.
    }
}

TEST_F(WordTemplateTest, ClosedDocumentsCannotBeUsed) {
    // This overload of WriteTemplatePackage takes style names with their levels instead of raw
    // XML.
    test::WriteTemplatePackage(path(),
                               {{QStringLiteral("korveldefault"), test::UniformLevels("decimal")}});
    const auto doc = open(path());
    EXPECT_EQ(m_word.Documents().Count(), 1);
    // Opening a template leaves the application invisible.
    EXPECT_FALSE(m_word.Visible());
    // Close removes the document from the collection, and the shared_ptr still held then throws on
    // Styles.
    doc->Close();
    EXPECT_EQ(m_word.Documents().Count(), 0);
    EXPECT_THROW(doc->Styles(), Error);
}

TEST(WordListNumberStyle, CodesAndNumberFormatsMapBothWays) {
    const std::vector<std::pair<long, QString>> table{
        {0, "decimal"},       {1, "upperRoman"}, {2, "lowerRoman"},   {3, "upperLetter"},
        {4, "lowerLetter"},   {5, "ordinal"},    {6, "cardinalText"}, {7, "ordinalText"},
        {22, "decimalZero"},  {23, "bullet"},    {45, "hebrew1"},     {58, "russianLower"},
        {59, "russianUpper"}, {255, "none"}};
    // Each listed pair must map both ways between code and format.
    for (const auto& [code, numFmt] : table) {
        EXPECT_EQ(word::ListNumberStyle::FromNumFmt(numFmt), code) << numFmt.toStdString();
        EXPECT_EQ(word::ListNumberStyle::ToNumFmt(code), numFmt) << code;
    }
    // Every code with a format of its own comes back from that format.
    for (long code = 0; code <= 255; ++code) {
        const QString numFmt = word::ListNumberStyle::ToNumFmt(code);
        if (code == 0 || numFmt != QLatin1String("decimal")) {
            EXPECT_EQ(word::ListNumberStyle::FromNumFmt(numFmt), code) << code;
        }
    }
    EXPECT_EQ(word::ListNumberStyle::FromNumFmt(QStringLiteral("chicago")),
              word::ListNumberStyle::None);
    // 9 has no entry in the table, so ToNumFmt falls back to "decimal".
    EXPECT_EQ(word::ListNumberStyle::ToNumFmt(9), QStringLiteral("decimal"));
}

} // namespace
