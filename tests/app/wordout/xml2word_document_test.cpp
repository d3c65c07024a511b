/*
 * Runs clXML2Word on small specifications and checks the .docx handed to the desktop, read back
 * through WrittenDocument. The cases cover the title page and section layout, and how heading
 * styles link to the selected master format's numbering levels. They also cover body font sizes
 * per locale, which paragraphs the level rule writes and at which heading, line breaks in texts
 * and properties, and the order of property lines. The remaining cases are an empty body and
 * failures on missing or broken input. Tests that generate and read back more than once call
 * freshShell first, since written() accepts only one opened document.
 */
#include "WordOutputFixture.h"

#include "DocumentBuilder.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/LevelFormat.h"
#include "app/core/ModuleState.h"
#include "app/core/Startup.h"
#include "app/wordout/clXML2Word.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"
#include "platform/settings/Settings.h"
#include "platform/word/XmlPart.h"

#include <QRegularExpression>
#include <libxml/tree.h>

using namespace korvel;
using namespace korvel::test;

namespace {

using Outcome = clXML2Word::Outcome;

// Numbers paragraphs from 1 in the order given, with text "Clause n". For example,
// {{"1","1"},{"2","0"}} gives P1 "Clause 1" at level 1 with state 1, and P2 "Clause 2" at level 2
// with state 0. The comma expression bumps id after each paragraph is built.
QString levelBody(const std::vector<std::pair<QString, QString>>& levelsAndStates) {
    QString body;
    int id = 1;
    for (const auto& [level, selected] : levelsAndStates)
        body += BodyParagraph(id, level, selected, QStringLiteral("Clause %1").arg(id)), ++id;
    return body;
}

// "Clause 1/Heading1 Clause 2/Heading2": the body between the section break
// and the closing line.
QString bodyOutline(const WrittenDocument& doc) {
    QStringList out;
    bool inBody = false;
    for (const auto& p : doc.paragraphs) {
        // Everything up to and including the first section-ending paragraph belongs to the title
        // page. The flag then stays set, so any later section end is skipped without restarting
        // the skipping.
        if (p.endsSection) {
            inBody = true;
            continue;
        }
        // Blank paragraphs and the closing line are left out. Items are joined with ';', so line
        // feeds inside texts survive in the result.
        if (!inBody || p.text.isEmpty() || p.text.startsWith("END OF SECTION")) continue;
        out << p.text + "/" + p.style;
    }
    return out.join(';');
}

// Searches the open forms by name, so a wait form left open after a run is caught.
bool anyFrmPleaseWaitOpen() {
    for (auto* f : Forms())
        if (f->Name() == QLatin1String("frmPleaseWait")) return true;
    return false;
}

} // namespace

TEST_F(WordOutputTest, WritesTitleProjectLinesBreaksHeaderFooterBodyAndClosingLine) {
    const QString body = BodyParagraph(1, "1", "1", "General") +
                         BodyParagraph(2, "2", "1", "Scope") +
                         BodyParagraph(3, "3", "1", "Work included");
    ASSERT_TRUE(generate(
        SpecificationText(StandardProperties() + "<ProjectCity>Leeds</ProjectCity>", body)));
    EXPECT_EQ(lastOutcome, static_cast<int>(Outcome::Written));
    // No message is shown when the document is written.
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(anyFrmPleaseWaitOpen());

    const WrittenDocument doc = written();
    ASSERT_FALSE(doc.paragraphs.empty());
    const QString title = doc.styleId("Title");
    const QString normal = doc.styleId("Normal");
    const QString h1 = doc.styleId("heading 1");
    ASSERT_FALSE(h1.isEmpty());
    QStringList seen;
    // Each paragraph becomes style|text plus flags. The Title and Normal style IDs are shortened
    // to T and N, so the expectation does not depend on generated IDs.
    for (const auto& p : doc.paragraphs)
        seen << (p.style == title    ? QString("T")
                 : p.style == normal ? QString("N")
                                     : p.style) +
                    "|" + p.text + (p.bold ? "|bold" : "") + (p.pageBreak ? "|page" : "") +
                    (p.endsSection ? "|section" : "");
    // The title paragraph comes first, then three blank title lines, then each project line
    // followed by a blank. Next come the paragraph carrying the page break and the one whose pPr
    // closes the first section. After that come clauses at headings 1 to 3, the bold closing line
    // built from the footer text, and a final empty Normal paragraph.
    const QStringList expected{"T|Fire Alarm Specification",
                               "T|",
                               "T|",
                               "T|",
                               "N|Project Name:  Harbour Hall",
                               "N|",
                               "N|ProjectCity:  Leeds",
                               "N|",
                               "N||page",
                               "N|",
                               "N||section",
                               h1 + "|General",
                               doc.styleId("heading 2") + "|Scope",
                               doc.styleId("heading 3") + "|Work included",
                               h1 + "|END OF SECTION 16721|bold",
                               "N|"};
    EXPECT_EQ(seen.join('\n'), expected.join('\n'));

    // Section 1: its own header and the footer; section 2: an empty header of
    // its own, starting on the same page, sharing the footer.
    ASSERT_EQ(doc.headerParts.size(), 2u);
    EXPECT_FALSE(doc.headerParts[0].isEmpty());
    EXPECT_FALSE(doc.footerParts[0].isEmpty());
    EXPECT_FALSE(doc.headerParts[1].isEmpty());
    EXPECT_NE(doc.headerParts[1], doc.headerParts[0]);
    EXPECT_TRUE(doc.footerParts[1].isEmpty());
    // A sectPr without w:type starts on a new page; the second section is continuous.
    EXPECT_EQ(doc.sectionTypes[0], "");
    EXPECT_EQ(doc.sectionTypes[1], "continuous");

    const auto header = word::XmlPart::Parse(doc.part(doc.headerParts[0]), "header");
    const auto emptyHeader = word::XmlPart::Parse(doc.part(doc.headerParts[1]), "header2");
    const auto footer = word::XmlPart::Parse(doc.part(doc.footerParts[0]), "footer");
    EXPECT_TRUE(word::XmlPart::Is(header.root(), word::kWordNs, "hdr"));
    EXPECT_TRUE(word::XmlPart::Is(footer.root(), word::kWordNs, "ftr"));
    EXPECT_EQ(
        QString::fromUtf8(doc.part(doc.headerParts[0])).count("SECTION 16721 - FIRE ALARM SYSTEMS"),
        1);
    // The second section's header holds no w:t at all, so it shows no text.
    EXPECT_FALSE(QString::fromUtf8(doc.part(doc.headerParts[1])).contains("<w:t"));

    // The footer: its text and " - " in front of a centred PAGE field.
    auto* p = word::XmlPart::Child(footer.root(), word::kWordNs, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(word::XmlPart::ChildVal(word::XmlPart::Child(p, word::kWordNs, "pPr"), "jc"),
              "center");
    QStringList order;
    // Walks the first footer paragraph's direct children in order: each run as its whole content,
    // and each simple field as its trimmed instruction.
    for (xmlNode* c = p->children; c; c = c->next) {
        if (word::XmlPart::Is(c, word::kWordNs, "r")) {
            xmlChar* v = xmlNodeGetContent(c);
            order << "text:" + QString::fromUtf8(reinterpret_cast<const char*>(v));
            xmlFree(v);
        } else if (word::XmlPart::Is(c, word::kWordNs, "fldSimple")) {
            order << "field:" +
                         word::XmlPart::Attribute(c, word::kWordNs, "instr").value_or("").trimmed();
        }
    }
    EXPECT_EQ(order, QStringList({"text:16721 - ", "field:PAGE"}));
}

TEST_F(WordOutputTest, HeadingStylesAreLinkedToTheSelectedFormatsLevelsAndNoNumberIsText) {
    // The levels written come from the master formats, not from the template.
    oMasterFormats->GetLevelFormat("korveldefault", 2).setNumberFormat("%1-%2");
    oMasterFormats->GetLevelFormat("korveldefault", 2).setNumberStyle(4);
    ASSERT_TRUE(generate(
        SpecificationText(StandardProperties(), levelBody({{"1", "1"}, {"2", "1"}, {"2", "1"}}))));
    const WrittenDocument doc = written();
    // No heading text may begin with a typed number or letter followed by '.', ')' or '-', since
    // numbering comes from the list, not from the text.
    for (const auto& text : doc.textsOfStyles({doc.styleId("heading 1"), doc.styleId("heading 2")}))
        EXPECT_FALSE(text.contains(QRegularExpression("^\\s*([0-9]+|[A-Za-z])[.)-]")))
            << text.toStdString();

    const auto styles = word::XmlPart::Parse(doc.stylesXml, "styles");
    const auto numbering = word::XmlPart::Parse(doc.numberingXml, "numbering");
    // numId 1 is korveldefault's list in the sample template, abstract 0.
    QHash<QString, xmlNode*> levels;
    // Only abstract list 0 is indexed, by ilvl, which runs from 0 to 8 for headings 1 to 9.
    for (auto* a : word::XmlPart::Children(numbering.root(), word::kWordNs, "abstractNum"))
        if (word::XmlPart::Attribute(a, word::kWordNs, "abstractNumId") == "0")
            for (auto* l : word::XmlPart::Children(a, word::kWordNs, "lvl"))
                levels.insert(word::XmlPart::Attribute(l, word::kWordNs, "ilvl").value_or(""), l);
    const QStringList fmts{"decimal",     "lowerLetter", "decimal",     "lowerLetter", "decimal",
                           "lowerLetter", "lowerRoman",  "upperLetter", "decimal"};
    const QStringList texts{"%1.", "%1-%2", "%3.", "%4.", "(%5)", "(%6)", "%7.", "%8.", "%9."};
    // For heading n, the style's numPr must point at numId 1 and ilvl n-1. That level must name
    // the same style back through pStyle, so the link holds both ways.
    for (int n = 1; n <= 9; ++n) {
        const QString id = doc.styleId(QStringLiteral("heading %1").arg(n));
        ASSERT_FALSE(id.isEmpty()) << n;
        xmlNode* style = nullptr;
        for (auto* s : word::XmlPart::Children(styles.root(), word::kWordNs, "style"))
            if (word::XmlPart::Attribute(s, word::kWordNs, "styleId") == id) style = s;
        auto* numPr = word::XmlPart::Child(word::XmlPart::Child(style, word::kWordNs, "pPr"),
                                           word::kWordNs, "numPr");
        ASSERT_NE(numPr, nullptr) << n;
        EXPECT_EQ(word::XmlPart::ChildVal(numPr, "ilvl"), QString::number(n - 1));
        EXPECT_EQ(word::XmlPart::ChildVal(numPr, "numId"), "1");
        xmlNode* lvl = levels.value(QString::number(n - 1));
        ASSERT_NE(lvl, nullptr);
        EXPECT_EQ(word::XmlPart::ChildVal(lvl, "pStyle"), id) << n;
        EXPECT_EQ(word::XmlPart::ChildVal(lvl, "numFmt"), fmts[n - 1]) << n;
        EXPECT_EQ(word::XmlPart::ChildVal(lvl, "lvlText"), texts[n - 1]) << n;
    }
    // The format's own style no longer holds level 1.
    EXPECT_FALSE(QString::fromUtf8(doc.numberingXml).contains("w:val=\"KorvelDefault\""));
}

// Levels 1 and 2 head sections and stand out; every deeper clause is body
// text, in the body size of the locale's master template.
TEST_F(WordOutputTest, EveryLevelFromThreeOnHasTheTemplatesBodySize) {
    // Each locale reloads the master formats and gets a fresh recorder, so each pass reads its own
    // document.
    for (const char* locale : {"USA", "VARDEN_UK"}) {
        SCOPED_TRACE(locale);
        sLocalePath = path(QStringLiteral("Locales/") + locale);
        ASSERT_TRUE(fnCreateMasterFormats());
        freshShell();
        ASSERT_TRUE(generate(SpecificationText(StandardProperties(), levelBody({{"1", "1"}}))));
        const WrittenDocument doc = written();
        const auto styles = word::XmlPart::Parse(doc.stylesXml, "styles");
        QHash<QString, _xmlNode*> byId;
        for (auto* st : word::XmlPart::Children(styles.root(), word::kWordNs, "style"))
            byId.insert(word::XmlPart::Attribute(st, word::kWordNs, "styleId").value_or(""), st);
        // The size a paragraph of the style shows: its own, its base's, or
        // the document's default.
        const auto sizeOf = [&](QString id) {
            // Follows basedOn from style to style until one sets w:sz. The 20-step limit stops a
            // basedOn cycle from looping, and an ID missing from byId ends the walk.
            for (int depth = 0; depth < 20 && byId.contains(id); ++depth) {
                _xmlNode* st = byId.value(id);
                auto* rPr = word::XmlPart::Child(st, word::kWordNs, "rPr");
                if (const auto sz = word::XmlPart::ChildVal(rPr, "sz")) return *sz;
                id = word::XmlPart::ChildVal(st, "basedOn").value_or("");
            }
            auto* defaults = word::XmlPart::Child(
                word::XmlPart::Child(
                    word::XmlPart::Child(styles.root(), word::kWordNs, "docDefaults"),
                    word::kWordNs, "rPrDefault"),
                word::kWordNs, "rPr");
            // When no style in the chain sets a size, the document default is used. If that is
            // absent too, "none" is returned, which the body-size check rejects.
            return word::XmlPart::ChildVal(defaults, "sz").value_or("none");
        };
        const QString body = sizeOf(doc.styleId("Normal"));
        EXPECT_NE(body, "none");
        QStringList sizes;
        for (int n = 1; n <= 9; ++n)
            sizes << sizeOf(doc.styleId(QStringLiteral("heading %1").arg(n)));
        // mid(2) drops headings 1 and 2, leaving the seven sizes of headings 3 to 9, which must
        // all equal Normal's.
        EXPECT_EQ(sizes.mid(2), QStringList(7, body)) << sizes.join(' ').toStdString();
        EXPECT_GT(sizes[0].toInt(), body.toInt());
        EXPECT_GT(sizes[1].toInt(), body.toInt());
    }
}

TEST_F(WordOutputTest, AFormatWithALevelOverrideIsLinkedThroughTheOverride) {
    oMasterFormats->setSelectedFormat("MyKorvelList");
    ASSERT_TRUE(generate(SpecificationText(StandardProperties(), levelBody({{"1", "1"}}))));
    const WrittenDocument doc = written();
    const auto numbering = word::XmlPart::Parse(doc.numberingXml, "numbering");
    // Only the num with numId 2 is checked: its level override must carry heading 3's style and an
    // upperLetter format. The check on styles.xml below still fails if no style uses numId 2.
    for (auto* n : word::XmlPart::Children(numbering.root(), word::kWordNs, "num")) {
        if (word::XmlPart::Attribute(n, word::kWordNs, "numId") != "2") continue;
        auto* o = word::XmlPart::Child(n, word::kWordNs, "lvlOverride");
        auto* lvl = word::XmlPart::Child(o, word::kWordNs, "lvl");
        EXPECT_EQ(word::XmlPart::ChildVal(lvl, "pStyle"), doc.styleId("heading 3"));
        EXPECT_EQ(word::XmlPart::ChildVal(lvl, "numFmt"), "upperLetter");
    }
    EXPECT_TRUE(doc.stylesXml.contains("<w:numId w:val=\"2\"/>"));
}

TEST_F(WordOutputTest, BodyRuleWritesAParagraphAtMostOneLevelDeeperThanTheLastWritten) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> paragraphs;
        QString expected; // clause numbers and heading levels written ("3:N" for Normal)
    };
    // The traces show that a paragraph is written only when its state is "1" and its level is at
    // most one deeper than the last written one. Skipped paragraphs leave the last level
    // unchanged. In "skip of a level", clauses 1 and 2 write levels 1 and 2. Clause 3 at level 4
    // is too deep and is dropped. Clause 4 at level 3 becomes heading 3, and clause 5 heading 2.
    // In "excluded parent", clause 2 has state 2, so clause 3 at level 2 still follows clause 1.
    const std::vector<Case> cases{
        {"skip of a level",
         {{"1", "1"}, {"2", "1"}, {"4", "1"}, {"3", "1"}, {"2", "1"}},
         "1:1 2:2 4:3 5:2"},
        {"first level 2 waits for level 1",
         {{"2", "1"}, {"3", "1"}, {"1", "1"}, {"2", "1"}},
         "3:1 4:2"},
        {"excluded parent",
         {{"1", "1"}, {"1", "2"}, {"2", "1"}, {"1", "0"}, {"2", "1"}},
         "1:1 3:2 5:2"},
        {"states other than 1 skip", {{"1", "0"}, {"1", "2"}, {"1", ""}, {"1", "1"}}, "4:1"},
        {"levels outside 1 to 9 are Normal",
         {{"1", "1"},
          {"0", "1"},
          {"1", "1"},
          {"2", "1"},
          {"3", "1"},
          {"4", "1"},
          {"5", "1"},
          {"6", "1"},
          {"7", "1"},
          {"8", "1"},
          {"9", "1"},
          {"10", "1"}},
         "1:1 2:N 3:1 4:2 5:3 6:4 7:5 8:6 9:7 10:8 11:9 12:N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshShell();
        ASSERT_TRUE(generate(SpecificationText(StandardProperties(), levelBody(c.paragraphs))));
        const WrittenDocument doc = written();
        QHash<QString, QString> levelOf{{doc.styleId("Normal"), "N"}};
        for (int n = 1; n <= 9; ++n)
            levelOf.insert(doc.styleId(QStringLiteral("heading %1").arg(n)), QString::number(n));
        QStringList got;
        // Each outline item "Clause n/styleId" becomes "n:level", with '?' for a style that is
        // neither Normal nor a heading.
        for (const QString& item : bodyOutline(doc).split(';', Qt::SkipEmptyParts)) {
            const QStringList parts = item.split('/');
            got << parts[0].mid(QStringLiteral("Clause").size()).trimmed() + ":" +
                       levelOf.value(parts[1], "?");
        }
        EXPECT_EQ(got.join(' '), c.expected);
    }
}

TEST_F(WordOutputTest, LineBreaksInsideATextStayInsideItsParagraph) {
    // Line feeds, carriage returns and their pairs inside a paragraph's text
    // are line breaks in the same Word paragraph: no extra numbered clause.
    const QString body =
        "<Paragraph ID=\"P1\" Level=\"1\" Selected=\"1\"><Text>General\nscope</Text></Paragraph>"
        "<Paragraph ID=\"P2\" Level=\"2\" Selected=\"1\"><Text>A&#13;&#10;B</Text></Paragraph>"
        "<Paragraph ID=\"P3\" Level=\"2\" Selected=\"1\"><Text>C&#13;D\n</Text></Paragraph>"
        "<Paragraph ID=\"P4\" Level=\"3\" Selected=\"1\"><Text>E\tF\n\nG</Text></Paragraph>";
    // Header and footer are one line each: their breaks become blanks, in the
    // page header, the page footer and the closing line alike.
    const QString properties =
        "<Header>SECTION 16721&#13;&#10;FIRE ALARM</Header><Footer>F1\nF2&#13;F3</Footer>"
        "<SpecTitle DisplayName=\"Fire&#10;Alarm\"/>"
        "<ProjectName DisplayName=\"Project Name\">Harbour\nHall</ProjectName>";
    ASSERT_TRUE(generate(SpecificationText(properties, body)));
    const WrittenDocument doc = written();
    // Each text keeps its own paragraph: CR LF, a lone CR and a lone LF all read back as one line
    // feed, and a trailing line feed stays. "E\tF" reads as "EF" because texts() collects only w:t
    // and w:br.
    EXPECT_EQ(bodyOutline(doc),
              "General\nscope/" + doc.styleId("heading 1") + ";A\nB/" + doc.styleId("heading 2") +
                  ";C\nD\n/" + doc.styleId("heading 2") + ";EF\n\nG/" + doc.styleId("heading 3"));
    // The closing line takes the footer with its breaks turned into spaces.
    EXPECT_EQ(doc.textsOfStyles({doc.styleId("heading 1")}),
              QStringList({"General\nscope", "END OF SECTION F1 F2 F3"}));
    // The title and the project value keep their line feeds as breaks.
    EXPECT_EQ(doc.textsOfStyles({doc.styleId("Title")}).first(), "Fire\nAlarm");
    EXPECT_TRUE(
        doc.textsOfStyles({doc.styleId("Normal")}).contains("Project Name:  Harbour\nHall"));

    // Counts paragraph openings written as "<w:p>" or "<w:p ", so w:pPr and other tags beginning
    // with w:p are not counted.
    const auto paragraphsOf = [&doc](const QString& part) {
        const QString xml = QString::fromUtf8(doc.part(part));
        return std::make_pair(xml.count("<w:p>") + xml.count("<w:p "), xml);
    };
    const auto [headerParagraphs, header] = paragraphsOf(doc.headerParts[0]);
    EXPECT_EQ(headerParagraphs, 1) << header.toStdString();
    EXPECT_TRUE(header.contains("SECTION 16721 FIRE ALARM"));
    const auto [footerParagraphs, footer] = paragraphsOf(doc.footerParts[0]);
    EXPECT_EQ(footerParagraphs, 1) << footer.toStdString();
    EXPECT_TRUE(footer.contains("F1 F2 F3 - "));
    // The written parts never hold a raw control character.
    for (const QString& part :
         {QString("word/document.xml"), doc.headerParts[0], doc.footerParts[0]})
        EXPECT_FALSE(QString::fromUtf8(doc.part(part)).contains(QChar(0x0B))) << part.toStdString();
}

TEST_F(WordOutputTest, TitleAndProjectLinesFollowTheElementsInTheirOrder) {
    const QString properties = "<Name>KV200</Name><Header>H</Header><Footer>F</Footer>"
                               "<ProjectCity DisplayName=\"City\">Leeds</ProjectCity>"
                               "<ProjectZip/>"
                               "<ProjectEmail DisplayName=\"\">a@b.example</ProjectEmail>"
                               "<SpecTitle>ignored text</SpecTitle>"
                               "<Projectname>case counts</Projectname>"
                               "<Other>not written</Other>";
    ASSERT_TRUE(generate(SpecificationText(properties, QString())));
    const WrittenDocument doc = written();
    QStringList lines;
    for (const auto& p : doc.paragraphs) {
        if (p.pageBreak) break;
        if (!p.text.isEmpty()) lines << p.text;
    }
    // Project lines follow their elements' order. A DisplayName names the line and a missing one
    // falls back to the tag name. An empty DisplayName leaves only ":  ", and an empty element
    // still gets a line. The title reads "SpecTitle" whatever its text, while lowercase
    // Projectname and Other write nothing.
    EXPECT_EQ(lines.join('|'), "City:  Leeds|ProjectZip:  |:  a@b.example|SpecTitle");
    EXPECT_EQ(doc.textsOfStyles({doc.styleId("Title")}).first(), "SpecTitle");
}

TEST_F(WordOutputTest, EmptyBodyWritesNoClosingLineAndAnEmptyFooterStillNumbersPages) {
    ASSERT_TRUE(generate(SpecificationText(StandardProperties(QString()), QString())));
    const WrittenDocument doc = written();
    // With no body paragraphs there is no closing line.
    for (const auto& p : doc.paragraphs)
        EXPECT_FALSE(p.text.startsWith("END OF SECTION"));
    const QString footer = QString::fromUtf8(doc.part(doc.footerParts[0]));
    // Even with an empty footer text, the footer keeps the " - " run and a PAGE field.
    EXPECT_TRUE(footer.contains("<w:t xml:space=\"preserve\"> - </w:t>"));
    EXPECT_TRUE(footer.contains("PAGE"));

    freshShell();
    ASSERT_TRUE(
        generate(SpecificationText(StandardProperties(QString()), levelBody({{"1", "1"}}))));
    const WrittenDocument withBody = written();
    // With a body, the closing line appears with nothing after "END OF SECTION ".
    EXPECT_EQ(withBody.textsOfStyles({withBody.styleId("heading 1")}),
              QStringList({"Clause 1", "END OF SECTION "}));
}

TEST_F(WordOutputTest, MissingOrBrokenSourceWritesNothingAndTellsTheCaller) {
    const QString missing = path("documents/untitled.kv3Doc");
    {
        clXML2Word writer;
        writer.setXMLFile(missing);
        // A source file that does not exist fails at once.
        EXPECT_FALSE(writer.Execute());
        EXPECT_EQ(writer.LastOutcome(), Outcome::NothingWritten);
    }
    // A truncated specification fails to parse: no message, no shell call, no wait form left open,
    // and no file in the temporary folder.
    EXPECT_FALSE(generate("<KorvelDocument><DocumentProperties>"));
    EXPECT_EQ(lastOutcome, static_cast<int>(Outcome::NothingWritten));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE((*shellGuard)->nothingHappened());
    EXPECT_FALSE(anyFrmPleaseWaitOpen());
    EXPECT_TRUE(QDir(tempFolder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(WordOutputTest, AFailureIsReportedAndWhatWasWrittenStaysOpen) {
    struct Case {
        const char* name;
        QString spec;
        QString written; // a text the opened partial document holds
    };
    // A missing Footer element fails after the title is written. A level that is not a number
    // fails after Clause 1. A Paragraph without Text fails after the title page.
    const std::vector<Case> cases{
        {"no footer element",
         SpecificationText("<Header>H</Header><SpecTitle>T</SpecTitle>", levelBody({{"1", "1"}})),
         "SpecTitle"},
        {"level that is no number",
         SpecificationText(StandardProperties(),
                           levelBody({{"1", "1"}}) + BodyParagraph(9, "one", "1", "Bad")),
         "Clause 1"},
        {"paragraph without text",
         SpecificationText(StandardProperties(),
                           "<Paragraph ID=\"P1\" Level=\"1\" Selected=\"1\"/>"),
         "Fire Alarm Specification"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        freshShell();
        // Each failure returns false with Outcome::Failed and shows one OK-only message ending in
        // " creating Word Document". The wait form is closed, and the partial document is still
        // opened holding what came before the failure.
        EXPECT_FALSE(generate(c.spec));
        EXPECT_EQ(lastOutcome, static_cast<int>(Outcome::Failed));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].prompt.endsWith(" creating Word Document"));
        EXPECT_EQ(shown[0].style, static_cast<int>(vbOKOnly));
        EXPECT_FALSE(anyFrmPleaseWaitOpen());
        const WrittenDocument doc = written();
        bool found = false;
        for (const auto& p : doc.paragraphs)
            found = found || p.text == c.written;
        EXPECT_TRUE(found);
    }
}

TEST_F(WordOutputTest, TheWordProcessorSettingNamesTheProgramThatOpensTheDocument) {
    // A saved Word Processor setting makes the writer start that program with the .docx path as
    // its only argument, instead of opening the file through the association.
    SaveSetting(SettingsAppName(), "Options", "Word Processor", "/opt/office/bin/writer");
    ASSERT_TRUE(generate(SpecificationText(StandardProperties(), QString())));
    ASSERT_EQ((*shellGuard)->started.size(), 1u);
    EXPECT_EQ((*shellGuard)->started[0].program, "/opt/office/bin/writer");
    ASSERT_EQ((*shellGuard)->started[0].arguments.size(), 1);
    const QString file = (*shellGuard)->started[0].arguments[0];
    EXPECT_TRUE(file.startsWith(tempFolder.path()));
    EXPECT_TRUE(file.endsWith(".docx"));
    EXPECT_TRUE((*shellGuard)->opened.empty());

    // A program that does not start is reported.
    (*shellGuard)->startSucceeds = false;
    // When the program fails to start, generate returns false and the single message names the
    // program.
    EXPECT_FALSE(generate(SpecificationText(StandardProperties(), QString())));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.contains("/opt/office/bin/writer"));
}
