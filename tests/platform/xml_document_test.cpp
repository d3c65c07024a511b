#include "platform/common/Error.h"
#include "platform/xml/XmlDocument.h"

#include "TinyHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <sys/stat.h>

using korvel::xml::Document;
using korvel::xml::Node;

namespace {

const char* kSpec = R"(<?xml version="1.0"?>
<!DOCTYPE Spec [
<!ELEMENT Spec (DocumentProperties, DocumentBody)>
<!ELEMENT DocumentProperties (Name, Revision)>
<!ELEMENT Name (#PCDATA)>
<!ELEMENT Revision (#PCDATA)>
<!ELEMENT DocumentBody (Paragraph*)>
<!ELEMENT Paragraph (Text, Help?)>
<!ATTLIST Paragraph ID ID #REQUIRED Level CDATA #REQUIRED Selected CDATA #REQUIRED>
<!ELEMENT Text (#PCDATA)>
<!ELEMENT Help (#PCDATA)>
]>
<Spec>
  <DocumentProperties>
    <Name>Fire alarm</Name>
    <Revision>2026-01</Revision>
  </DocumentProperties>
  <DocumentBody>
    <Paragraph Level="1" ID="P1" Selected="1"><Text>General</Text></Paragraph>
    <Paragraph Level="2" ID="P2" Selected="0">
      <Text>Scope [A] [B]</Text>
      <Help>Pick one</Help>
    </Paragraph>
  </DocumentBody>
</Spec>
)";

class XmlTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    Document loaded(const QByteArray& content) {
        Document doc = Document::New();
        EXPECT_TRUE(doc.load(write(QStringLiteral("doc.xml"), content)))
            << doc.parseError().reason.toStdString();
        return doc;
    }
    QTemporaryDir dir;
};

TEST_F(XmlTest, NavigatesAValidDocumentWithoutWhitespaceNodes) {
    Document doc = loaded(kSpec);
    Node body = doc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
    ASSERT_FALSE(body.isNull());
    ASSERT_EQ(body.childNodes().length(), 2);
    for (const Node& child : doc.documentElement().childNodes())
        EXPECT_EQ(child.nodeType(), korvel::xml::NODE_ELEMENT);

    Node p2 = body.lastChild();
    EXPECT_EQ(p2.childNodes().length(), 2) << "blank text between Text and Help must not be a node";
    EXPECT_EQ(p2.previousSibling(), body.firstChild());
    EXPECT_EQ(p2.parentNode(), body);
    // Attributes by position, in the order of the file.
    EXPECT_EQ(p2.attributes().item(0).nodeName(), "Level");
    EXPECT_EQ(p2.attributes().item(1).text(), "P2");
    EXPECT_TRUE(p2.attributes().item(3).isNull());
    EXPECT_EQ(p2.getAttribute(QStringLiteral("Selected")).value(), "0");
    EXPECT_FALSE(p2.getAttribute(QStringLiteral("Edited")).has_value());
    EXPECT_THROW(p2.attributeText(QStringLiteral("Edited")), korvel::Error);

    EXPECT_EQ(doc.documentElement()
                  .selectSingleNode(QStringLiteral("DocumentProperties/Revision"))
                  .text(),
              "2026-01");
    EXPECT_EQ(doc.documentElement().selectNodes(QStringLiteral("DocumentBody/Paragraph")).length(),
              2);
    EXPECT_TRUE(
        doc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Nothing")).isNull());
    EXPECT_EQ(p2.text(), "Scope [A] [B]Pick one");
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), p2);
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P9")).isNull());
}

TEST_F(XmlTest, TwoStepPathFindsTheFirstMatchInDocumentOrder) {
    Document doc = loaded("<r><a/><a><b>first</b></a><a><b>second</b></a></r>");
    EXPECT_EQ(doc.documentElement().selectSingleNode(QStringLiteral("a/b")).text(), "first");
    EXPECT_EQ(doc.documentElement().selectNodes(QStringLiteral("a/b")).length(), 2);
}

TEST_F(XmlTest, ByteReadsAgreeWithTheTextReads) {
    Document doc = Document::New();
    doc.setValidateOnParse(false);
    ASSERT_TRUE(doc.loadXML(R"(<!DOCTYPE r [<!ENTITY br "[b]">]>
<r xmlns:x="urn:x"><p a="1" x:a="prefixed" amp="a &amp; b" e="" u="Gr&#246;&#223;e">
<x:Text>[in a prefixed element]</x:Text><Text>plain</Text></p>
<t><![CDATA[a [cdata] part]]></t><t><!-- [ --><i>deep [one]</i></t><t>&br;</t>
<t>Gr&#246;&#223;e ohne Klammer</t><t/></r>)"));
    Node p = doc.documentElement().firstChild();
    for (const char* name : {"a", "x:a", "amp", "e", "u"})
        EXPECT_EQ(QString::fromUtf8(p.attributeBytes(name)),
                  p.attributeText(QString::fromLatin1(name)))
            << name;
    EXPECT_THROW(p.attributeBytes("x"), korvel::Error) << "a missing attribute, as attributeText";
    EXPECT_THROW(p.attributeBytes(":a"), korvel::Error);
    p.setAttribute(QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_EQ(p.attributeBytes("a"), "2");
    // An existing value is replaced as literally as a new one is written.
    p.setAttribute(QStringLiteral("amp"), QStringLiteral("x &amp; <y>"));
    p.getAttributeNode(QStringLiteral("e")).setText(QStringLiteral("now set"));
    Document again = Document::New();
    again.setValidateOnParse(false);
    ASSERT_TRUE(again.loadXML(doc.xml()));
    const Node copy = again.documentElement().firstChild();
    EXPECT_EQ(copy.attributeText(QStringLiteral("amp")), "x &amp; <y>");
    EXPECT_EQ(copy.attributeText(QStringLiteral("e")), "now set");
    EXPECT_EQ(copy.attributeText(QStringLiteral("a")), "2");

    // A step names the qualified name, prefix and all.
    EXPECT_EQ(p.selectSingleNode(QStringLiteral("Text")).text(), "plain");
    EXPECT_EQ(p.selectSingleNode(QStringLiteral("x:Text")).text(), "[in a prefixed element]");
    EXPECT_EQ(p.selectNodes(QStringLiteral("x:Text")).length(), 1);
    EXPECT_TRUE(p.selectSingleNode(QStringLiteral("Text ")).isNull());

    int checked = 0;
    for (const Node& t : doc.documentElement().childNodes()) {
        for (const char c : {'[', 'a', ' '}) {
            EXPECT_EQ(t.textContains(c), t.text().contains(QLatin1Char(c)))
                << t.xml().toStdString() << " '" << c << "'";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 18);
    EXPECT_TRUE(p.selectSingleNode(QStringLiteral("x:Text")).firstChild().textContains('['));
    EXPECT_THROW(Node().textContains('['), korvel::Error);
}

TEST_F(XmlTest, AbsentNodeRaisesObjectNotSet) {
    Node none;
    try {
        none.nodeType();
        FAIL();
    } catch (const korvel::Error& e) {
        EXPECT_EQ(e.Number(), korvel::errors::ObjectNotSet);
    }
}

TEST_F(XmlTest, FailedLoadsReportTheParserAndLeaveAnEmptyDocument) {
    struct Case {
        const char* name;
        QByteArray content;
        long line;
        const char* srcText;
    };
    const Case cases[] = {
        {"not well formed", "<r>\n  <a>\n</r>\n", 3, "</r>"},
        {"breaks its DTD", "<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]>\n<r>\n<b/>\n</r>", 0,
         nullptr},
        {"duplicate ID",
         "<!DOCTYPE r [<!ELEMENT r (a*)><!ELEMENT a EMPTY><!ATTLIST a ID ID #REQUIRED>]>\n"
         "<r><a ID=\"x\"/><a ID=\"x\"/></r>",
         0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("bad.xml"), c.content);
        Document doc = Document::New();
        EXPECT_FALSE(doc.load(path));
        const auto& e = doc.parseError();
        EXPECT_NE(e.errorCode, 0);
        EXPECT_FALSE(e.reason.trimmed().isEmpty());
        EXPECT_TRUE(e.reason.endsWith("\r\n"));
        EXPECT_EQ(e.url, path);
        if (c.line) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.srcText, c.srcText);
            EXPECT_GT(e.linepos, 0);
            EXPECT_EQ(e.filepos, c.content.indexOf(c.srcText) + e.linepos - 1);
        }
        EXPECT_TRUE(doc.documentElement().isNull());
    }
}

TEST_F(XmlTest, NodesOfAnEarlierLoadStayUsable) {
    Document doc = loaded("<r><a>first</a></r>");
    Node held = doc.documentElement().firstChild();
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><b>second</b></r>")));
    EXPECT_EQ(held.text(), "first");
    EXPECT_EQ(doc.documentElement().firstChild().nodeName(), "b");
}

TEST_F(XmlTest, MissingFileFails) {
    Document doc = Document::New();
    EXPECT_FALSE(doc.load(dir.filePath(QStringLiteral("none.xml"))));
    EXPECT_FALSE(doc.parseError().reason.trimmed().isEmpty());
}

TEST_F(XmlTest, ValidationIsOptionalAndADocumentWithoutDtdIsCheckedForFormOnly) {
    const QByteArray invalid = "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r><b/></r>";
    Document doc = Document::New();
    doc.setValidateOnParse(false);
    EXPECT_TRUE(doc.load(write(QStringLiteral("i.xml"), invalid)));
    Document plain = loaded("<r><b/></r>");
    EXPECT_EQ(plain.documentElement().firstChild().nodeName(), "b");
}

TEST_F(XmlTest, NeverReadsExternalEntitiesOrSubsets) {
    // The documents lie in docs/; everything outside it is off limits, and so
    // is every external general entity, wherever it lies.
    QDir().mkpath(dir.filePath(QStringLiteral("docs")));
    write(QStringLiteral("secret.txt"), "TOPSECRET");
    write(QStringLiteral("docs/secret.txt"), "TOPSECRET");
    write(QStringLiteral("ext.dtd"), "<!ELEMENT r (#PCDATA)>");
    write(QStringLiteral("docs/pe.dtd"), "<!ENTITY % p SYSTEM \"../ext.dtd\"> %p;");
    QFile::link(dir.filePath(QStringLiteral("ext.dtd")),
                dir.filePath(QStringLiteral("docs/link.dtd")));
    const QString secretUrl =
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("secret.txt"))).toString();
    const QByteArray attempts[] = {
        "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY x SYSTEM \"" + secretUrl.toUtf8() +
            "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY x SYSTEM \"../secret.txt\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"../ext.dtd\"><r>text</r>",
        "<!DOCTYPE r SYSTEM \"link.dtd\"><r>text</r>",
        "<!DOCTYPE r SYSTEM \"pe.dtd\"><r>text</r>",
        "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r>text</r>",
    };
    for (bool validate : {true, false}) {
        for (const auto& content : attempts) {
            SCOPED_TRACE(content.toStdString() + (validate ? " validating" : ""));
            Document doc = Document::New();
            doc.setValidateOnParse(validate);
            EXPECT_FALSE(doc.load(write(QStringLiteral("docs/xxe.xml"), content)));
            EXPECT_FALSE(doc.xml().contains(QStringLiteral("TOPSECRET")));
            EXPECT_FALSE(doc.parseError().reason.trimmed().isEmpty());
        }
    }
}

TEST_F(XmlTest, ADtdFileInTheDocumentsOwnFolderIsRead) {
    QDir().mkpath(dir.filePath(QStringLiteral("types")));
    const QByteArray dtd = "<!ELEMENT S (P*)><!ELEMENT P (#PCDATA)>"
                           "<!ATTLIST P ID ID #REQUIRED Selected CDATA \"1\">";
    write(QStringLiteral("spec.dtd"), dtd);
    write(QStringLiteral("types/spec.dtd"), dtd);
    for (const char* system : {"spec.dtd", "types/spec.dtd", "./types/../spec.dtd"}) {
        SCOPED_TRACE(system);
        const QByteArray head = QByteArray("<!DOCTYPE S SYSTEM \"") + system + "\">";
        Document doc = loaded(head + "<S><P ID=\"P1\">a</P></S>");
        EXPECT_EQ(doc.nodeFromID(QStringLiteral("P1")).attributeText(QStringLiteral("Selected")),
                  "1")
            << "the external DTD declares the ID and the default";
        Document invalid = Document::New();
        EXPECT_FALSE(invalid.load(write(QStringLiteral("bad.xml"), head + "<S><Q/></S>")))
            << "and the document is validated against it";
    }
}

// What save would write can be tried as a load of that file would read it,
// with the DTD file beside the target, before the target is touched.
TEST_F(XmlTest, SavedBytesAreCheckedAsALoadOfTheTargetWouldReadThem) {
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    write(QStringLiteral("spec.dtd"), "<!ELEMENT S (P*)><!ELEMENT P (#PCDATA)>");
    Document doc = loaded("<!DOCTYPE S SYSTEM \"spec.dtd\"><S><P>a</P></S>");
    const QByteArray bytes = doc.saveBytes();
    const QString beside = dir.filePath(QStringLiteral("copy.xml"));
    EXPECT_TRUE(Document::New().loadBytesOfFile(bytes, beside));
    EXPECT_FALSE(
        Document::New().loadBytesOfFile(bytes, dir.filePath(QStringLiteral("elsewhere/copy.xml"))))
        << "no DTD file beside that target";
    doc.documentElement().firstChild().setText(QStringLiteral("b\vc"));
    Document reread = Document::New();
    EXPECT_FALSE(reread.loadBytesOfFile(doc.saveBytes(), beside));
    EXPECT_FALSE(reread.parseError().reason.trimmed().isEmpty());
    EXPECT_FALSE(QFile::exists(beside)) << "nothing is written";
    doc.save(beside);
    EXPECT_EQ(QFile(beside).size(), doc.saveBytes().size());
}

// The check before a save answers as the load would, with the same error,
// and keeps nothing of what it parsed.
TEST_F(XmlTest, TheCheckOfSavedBytesAnswersAsTheLoadWithoutKeepingThem) {
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    write(QStringLiteral("spec.dtd"), "<!ELEMENT S (P*)><!ELEMENT P (#PCDATA)>");
    const QString beside = dir.filePath(QStringLiteral("copy.xml"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/copy.xml"));
    const QByteArray head = "<!DOCTYPE S SYSTEM \"spec.dtd\">";
    const struct {
        QByteArray bytes;
        QString path;
    } cases[] = {
        {head + "<S><P>a</P></S>", beside},       {head + "<S><P>a</P></S>", elsewhere},
        {head + "<S><P>b&#11;c</P></S>", beside}, {head + "<S><Q/></S>", beside},
        {head + "<S><P>a</S>", beside},           {"<S><P>no type</P></S>", elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString() + " at " + c.path.toStdString());
        Document loadedOne = Document::New();
        loadedOne.setValidateOnParse(true);
        const bool loads = loadedOne.loadBytesOfFile(c.bytes, c.path);
        Document checked = loaded(head + "<S><P>kept</P></S>");
        checked.setValidateOnParse(true);
        EXPECT_EQ(checked.wouldLoadBytesOfFile(c.bytes, c.path), loads);
        EXPECT_EQ(checked.parseError().reason, loadedOne.parseError().reason);
        EXPECT_EQ(checked.parseError().errorCode, loadedOne.parseError().errorCode);
        EXPECT_EQ(checked.parseError().line, loadedOne.parseError().line);
        EXPECT_EQ(checked.documentElement().firstChild().text(), QStringLiteral("kept"));
    }
}

// The check decides every kind of fault a load refuses as the load does,
// also far into a long document, where a check that forgot what it had read
// (an ID, a reference) would let it pass; and a good document passes.
TEST_F(XmlTest, TheCheckOfSavedBytesRefusesWhatTheLoadRefuses) {
    write(QStringLiteral("model.dtd"),
          "<!ELEMENT Doc (Head, Body)><!ELEMENT Head (#PCDATA)><!ELEMENT Body (Para*)>"
          "<!ELEMENT Para (Text, Note?)><!ELEMENT Text (#PCDATA|B)*><!ELEMENT B (#PCDATA)>"
          "<!ELEMENT Note EMPTY><!ATTLIST Para ID ID #REQUIRED Level CDATA #REQUIRED "
          "Kind (a|b) \"a\" See IDREF #IMPLIED Fixed CDATA #FIXED \"f\">"
          "<!ATTLIST Head Key ID #IMPLIED xmlns:k CDATA #IMPLIED>");
    const QString path = dir.filePath(QStringLiteral("saved.kv3Doc"));
    const QByteArray external = "<!DOCTYPE Doc SYSTEM \"model.dtd\">";
    const QByteArray internal =
        "<!DOCTYPE Doc [<!ELEMENT Doc (Head, Body)><!ELEMENT Head (#PCDATA)>"
        "<!ELEMENT Body (Para*)><!ELEMENT Para (Text, Note?)><!ELEMENT Text (#PCDATA|B)*>"
        "<!ELEMENT B (#PCDATA)><!ELEMENT Note EMPTY><!ATTLIST Para ID ID #REQUIRED "
        "Level CDATA #REQUIRED Kind (a|b) \"a\" See IDREF #IMPLIED Fixed CDATA #FIXED \"f\">"
        "<!ENTITY good \"<B>bold</B>\"><!ENTITY bad \"<Note/>\"><!ENTITY loop \"&loop2;\">"
        "<!ENTITY loop2 \"&loop;\">]>";
    // Many good paragraphs before and after the one under test.
    QByteArray many;
    for (int i = 1; i <= 400; ++i)
        many += "<Para ID=\"P" + QByteArray::number(i) + "\" Level=\"2\"><Text>Paragraph " +
                QByteArray::number(i) + " <B>[x]</B> text</Text>" + (i % 7 ? "" : "<Note/>") +
                "</Para>\n";
    const auto doc = [&](const QByteArray& head, const QByteArray& para) {
        return head + "<Doc><Head>h</Head><Body>\n" + many + para + "\n" +
               QByteArray(many).replace("ID=\"P", "ID=\"Q").replace("See=\"P", "See=\"Q") +
               "</Body></Doc>\n";
    };
    const struct {
        const char* what;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"good, DTD beside", doc(external, "<Para ID=\"X\" Level=\"1\" See=\"P3\"><Text/></Para>"),
         true},
        {"good, own DTD", doc(internal, "<Para ID=\"X\" Level=\"1\"><Text>&good;</Text></Para>"),
         true},
        {"good, no type", "<Doc><Para><Text/></Para></Doc>", true},
        {"unclosed element", doc(external, "<Para ID=\"X\" Level=\"1\"><Text>open</Para>"), false},
        // Built inside a light one (a namespace is never light), then cut off.
        {"a namespaced element left open in text",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Text>ab<B xmlns:k=\"urn:k\">cd</Text></Para>"),
         false},
        {"ends early", doc(external, "").left(5000), false},
        {"undeclared element", doc(external, "<Para ID=\"X\" Level=\"1\"><Bad/></Para>"), false},
        {"children in the wrong order",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Note/><Text/></Para>"), false},
        {"a child missing", doc(external, "<Para ID=\"X\" Level=\"1\"></Para>"), false},
        {"text in element content", doc(external, "<Para ID=\"X\" Level=\"1\">t<Text/></Para>"),
         false},
        {"a section of text in element content",
         doc(external, "<Para ID=\"X\" Level=\"1\"><![CDATA[t]]><Text/></Para>"), false},
        {"content in an empty element",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Text/><Note> </Note></Para>"), false},
        {"undeclared attribute",
         doc(external, "<Para ID=\"X\" Level=\"1\" Other=\"o\"><Text/></Para>"), false},
        {"required attribute missing", doc(external, "<Para ID=\"X\"><Text/></Para>"), false},
        {"value outside its list",
         doc(external, "<Para ID=\"X\" Level=\"1\" Kind=\"c\"><Text/></Para>"), false},
        {"fixed value changed",
         doc(external, "<Para ID=\"X\" Level=\"1\" Fixed=\"g\"><Text/></Para>"), false},
        {"ID used twice, far apart", doc(external, "<Para ID=\"P1\" Level=\"1\"><Text/></Para>"),
         false},
        {"ID not a name", doc(external, "<Para ID=\"1\" Level=\"1\"><Text/></Para>"), false},
        {"ID used twice in a row",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Text/></Para><Para ID=\"X\" Level=\"1\">"
                       "<Text/></Para>"),
         false},
        {"IDs beyond ASCII, distinct",
         doc(external, "<Para ID=\"\xc3\xa9t\xc3\xa9\" Level=\"1\"><Text/></Para><Para "
                       "ID=\"\xc3\xa9t\xc3\xa9"
                       "1\" Level=\"1\"><Text/></Para>"),
         true},
        {"an ID beyond ASCII used twice",
         doc(external, "<Para ID=\"\xc3\xa9t\xc3\xa9\" Level=\"1\"><Text/></Para><Para "
                       "ID=\"\xc3\xa9t\xc3\xa9\" Level=\"1\"><Text/></Para>"),
         false},
        // A built element's ID (the root's child Head is light, a namespaced
        // one is built) taken again by a light one.
        {"an ID of a built element taken by a light one",
         doc(external, "").replace("<Head>h</Head>", "<Head xmlns:k=\"urn:k\" Key=\"Q7\">h</Head>"),
         false},
        {"an ID of a light element taken by a built one",
         doc(external, "")
             .replace("<Head>h</Head>", "<Head xmlns:k=\"urn:k\" Key=\"Q7\">h</Head>")
             .replace("ID=\"Q7\"", "ID=\"Q7b\"")
             .replace("ID=\"P2\"", "ID=\"Q7\""),
         false},
        {"a built element's ID of its own",
         doc(external, "").replace("<Head>h</Head>", "<Head xmlns:k=\"urn:k\" Key=\"K1\">h</Head>"),
         true},
        {"a light element's ID of its own",
         doc(external, "").replace("<Head>h</Head>", "<Head Key=\"K1\">h</Head>"), true},
        {"a light element's ID taken by another",
         doc(external, "").replace("<Head>h</Head>", "<Head Key=\"Q9\">h</Head>"), false},
        {"reference to no ID",
         doc(external, "<Para ID=\"X\" Level=\"1\" See=\"Nowhere\"><Text/></Para>"), false},
        {"a comment in an empty element",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Text/><Note><!--c--></Note></Para>"), false},
        {"an instruction in an empty element",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Text/><Note><?pi x?></Note></Para>"), false},
        {"spaces in an empty element",
         doc(external, "<Para ID=\"X\" Level=\"1\"><Text/><Note> </Note></Para>"), false},
        {"comments and spaces in element content",
         doc(external, "<Para ID=\"X\" Level=\"1\"> <!--c--> <Text/><?pi x?></Para>"), true},
        {"an empty section of text in element content",
         doc(external, "<Para ID=\"X\" Level=\"1\"><![CDATA[ ]]><Text/></Para>"), false},
        {"an ID in spaces",
         doc(external, "<Para ID=\" X \" Level=\"1\" See=\" X \"><Text/></Para>"), true},
        {"wrong root", external + "<Body/>", false},
        {"empty type declaration", "<!DOCTYPE Doc []><Doc/>", false},
        {"no DTD beside a named one", "<!DOCTYPE Doc SYSTEM \"none.dtd\"><Doc/>", false},
        {"bad character", doc(external, "<Para ID=\"X\" Level=\"1\"><Text>b&#11;c</Text></Para>"),
         false},
        {"undefined entity", doc(internal, "<Para ID=\"X\" Level=\"1\"><Text>&nope;</Text></Para>"),
         false},
        {"entity loop", doc(internal, "<Para ID=\"X\" Level=\"1\"><Text>&loop;</Text></Para>"),
         false},
        {"entity brings invalid content",
         doc(internal, "<Para ID=\"X\" Level=\"1\"><Text>&bad;</Text></Para>"), false},
        {"external entity", "<!DOCTYPE Doc [<!ENTITY e SYSTEM \"/etc/hostname\">]><Doc>&e;</Doc>",
         false},
        {"too deep",
         "<Doc>" + QByteArray("<B>").repeated(300) + QByteArray("</B>").repeated(300) + "</Doc>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document loadedOne = Document::New();
        loadedOne.setValidateOnParse(true);
        ASSERT_EQ(loadedOne.loadBytesOfFile(c.bytes, path), c.loads)
            << loadedOne.parseError().reason.toStdString();
        Document checked = Document::New();
        checked.setValidateOnParse(true);
        EXPECT_EQ(checked.wouldLoadBytesOfFile(c.bytes, path), c.loads);
        EXPECT_EQ(checked.parseError().reason, loadedOne.parseError().reason);
        EXPECT_EQ(checked.parseError().line, loadedOne.parseError().line);
    }
}

TEST_F(XmlTest, AttributeValuesTheDtdSuppliesAreThere) {
    Document doc = loaded("<!DOCTYPE r [<!ELEMENT r (p*)><!ELEMENT p EMPTY>"
                          "<!ATTLIST p Selected CDATA \"1\" Kind CDATA #FIXED \"fixed\" "
                          "Note CDATA #IMPLIED>]><r><p/><p Selected=\"0\"/></r>");
    const Node first = doc.documentElement().firstChild();
    EXPECT_EQ(first.attributeText(QStringLiteral("Selected")), "1");
    EXPECT_EQ(first.attributeText(QStringLiteral("Kind")), "fixed");
    EXPECT_FALSE(first.getAttribute(QStringLiteral("Note")).has_value());
    EXPECT_EQ(first.nextSibling().attributeText(QStringLiteral("Selected")), "0");
}

TEST_F(XmlTest, EntityExpansionIsBounded) {
    // Gigabytes of text once expanded, from documents of a few KB: the load
    // itself must fail, whatever the content model and validation, for a
    // deep nesting of small entities and a shallow one of large entities.
    struct Shape {
        const char* name;
        int levels;
        int fanOut;
        int literal;
        int references;
    };
    const Shape shapes[] = {{"deep", 7, 10, 30, 300}, {"wide", 3, 40, 1000, 1500}};
    for (const auto& shape : shapes) {
        for (const char* model : {"(#PCDATA)", "ANY"}) {
            for (bool validate : {true, false}) {
                SCOPED_TRACE(std::string(shape.name) + " " + model +
                             (validate ? " validating" : ""));
                QByteArray dtd = QByteArray("<!DOCTYPE r [<!ELEMENT r ") + model +
                                 "><!ATTLIST r v CDATA #IMPLIED><!ENTITY a0 \"" +
                                 QByteArray(shape.literal, 'x') + "\">";
                for (int i = 1; i < shape.levels; ++i)
                    dtd +=
                        "<!ENTITY a" + QByteArray::number(i) + " \"" +
                        QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(shape.fanOut) +
                        "\">";
                const QByteArray refs =
                    ("&a" + QByteArray::number(shape.levels - 1) + ";").repeated(shape.references);
                for (const QByteArray& body : {"<r>" + refs + "</r>", "<r v=\"" + refs + "\"/>"}) {
                    SCOPED_TRACE(body.left(8).toStdString());
                    Document doc = Document::New();
                    doc.setValidateOnParse(validate);
                    if (doc.load(write(QStringLiteral("laughs.xml"), dtd + "]>" + body))) {
                        ADD_FAILURE() << "loaded";
                        continue;
                    }
                    EXPECT_FALSE(doc.parseError().reason.trimmed().isEmpty());
                }
            }
        }
    }
}

// A specification of a few KB whose entities stand for n times 100,000
// characters of text: one entity of 1,000 "x", one of 100 references to it,
// and n references to that in each Text (in the values of attributes with
// inAttribute), over the given number of paragraphs.
QByteArray amplifiedSpec(int references, int paragraphs = 1, bool inAttribute = false) {
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE Spec [\n"
                     "<!ELEMENT Spec (DocumentBody)>\n<!ELEMENT DocumentBody (Paragraph*)>\n"
                     "<!ELEMENT Paragraph (Text)>\n"
                     "<!ATTLIST Paragraph ID ID #REQUIRED Note CDATA #IMPLIED>\n"
                     "<!ELEMENT Text (#PCDATA)>\n<!ENTITY a \"" +
                     QByteArray(1000, 'x') + "\">\n<!ENTITY b \"" +
                     QByteArray("&a;").repeated(100) + "\">\n]>\n<Spec><DocumentBody>";
    const QByteArray refs = QByteArray("&b;").repeated(references);
    for (int i = 1; i <= paragraphs; ++i) {
        const QByteArray id = "P" + QByteArray::number(i);
        doc += inAttribute
                   ? "<Paragraph ID=\"" + id + "\" Note=\"" + refs + "\"><Text/></Paragraph>"
                   : "<Paragraph ID=\"" + id + "\"><Text>" + refs + "</Text></Paragraph>";
    }
    return doc + "</DocumentBody></Spec>\n";
}

TEST_F(XmlTest, SubstitutedEntityTextIsBoundedInTotal) {
    // Bounded by the total over the whole document, about a megabyte: no data
    // file of the program declares entities, and a document may use a few.
    const struct {
        const char* label;
        int references;
        int paragraphs;
        bool inAttribute;
        qsizetype expandedInP1; // 0: the load fails
    } cases[] = {
        {"100 M characters in one Text", 1000, 1, false, 0},
        {"100 M characters in one attribute", 1000, 1, true, 0},
        {"11 paragraphs of 100,000 each", 1, 11, false, 0},
        {"one megabyte in one Text", 10, 1, false, 1000000},
        {"one megabyte over 10 paragraphs", 1, 10, false, 100000},
    };
    for (bool validate : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (validate ? " validating" : ""));
            const QByteArray content = amplifiedSpec(c.references, c.paragraphs, c.inAttribute);
            ASSERT_LT(content.size(), 8000);
            Document doc = Document::New();
            doc.setValidateOnParse(validate);
            const bool loaded = doc.load(write(QStringLiteral("amplified.kv3Doc"), content));
            if (c.expandedInP1 == 0) {
                ASSERT_FALSE(loaded);
                EXPECT_NE(doc.parseError().errorCode, 0);
                // Ours or libxml2's own guard, whichever stops it first.
                EXPECT_TRUE(doc.parseError().reason.contains(QStringLiteral("entit")))
                    << doc.parseError().reason.toStdString();
                EXPECT_GT(doc.parseError().line, 0);
                EXPECT_FALSE(doc.documentElement());
                continue;
            }
            ASSERT_TRUE(loaded) << doc.parseError().reason.toStdString();
            const Node p1 = doc.nodeFromID(QStringLiteral("P1"));
            EXPECT_EQ(c.inAttribute ? p1.attributeText(QStringLiteral("Note")).size()
                                    : p1.firstChild().text().size(),
                      c.expandedInP1);
        }
    }
}

TEST_F(XmlTest, OnlyRegularFilesAreRead) {
    // A FIFO would block the read until someone writes to it; a folder has no
    // content. Both are refused as unreadable before anything waits.
    const QString fifo = dir.filePath(QStringLiteral("pipe.kv3Doc"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(dir.filePath(QStringLiteral("folder.kv3Doc")));
    const QString link = dir.filePath(QStringLiteral("link.kv3Doc"));
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString& path : {fifo, dir.filePath(QStringLiteral("folder.kv3Doc")), link}) {
        SCOPED_TRACE(path.toStdString());
        Document doc = Document::New();
        EXPECT_FALSE(doc.load(path));
        EXPECT_TRUE(doc.parseError().reason.startsWith(QStringLiteral("The file cannot be read")))
            << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.parseError().url, path);
    }
    // A link to a regular file is read as the file is.
    const QString target = write(QStringLiteral("real.xml"), "<r>text</r>");
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("real-link.xml"))));
    Document doc = Document::New();
    EXPECT_TRUE(doc.load(dir.filePath(QStringLiteral("real-link.xml"))));
    EXPECT_EQ(doc.documentElement().text(), "text");
}

TEST_F(XmlTest, WhitespaceGoesOnlyWhereItIsLayout) {
    const struct {
        const char* name;
        QByteArray content;
        const char* text;
        int children;
    } cases[] = {
        {"mixed text, no DTD", "<r>a <b>b</b> <i>c</i></r>", "a b c", 4},
        {"declared mixed content",
         "<!DOCTYPE r [<!ELEMENT r (#PCDATA|b|i)*><!ELEMENT b (#PCDATA)><!ELEMENT i (#PCDATA)>]>"
         "<r> <b>b</b> <i>c</i> </r>",
         " b c ", 5},
        {"declared element content",
         "<!DOCTYPE r [<!ELEMENT r (b, i)><!ELEMENT b (#PCDATA)><!ELEMENT i (#PCDATA)>]>"
         "<r>\n  <b>b</b>\n  <i>c</i>\n</r>",
         "bc", 2},
        {"layout, no DTD", "<r>\n  <b>b</b>\n  <i>c</i>\n</r>", "bc", 2},
        {"preserved", "<r>\n  <b xml:space=\"preserve\"> <i>c</i> </b>\n</r>", " c ", 1},
        {"preserved from an ancestor",
         "<r xml:space=\"preserve\"><b> <i>c</i></b><q xml:space=\"default\"> <i>d</i></q></r>",
         " cd", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = loaded(c.content);
        EXPECT_EQ(doc.documentElement().text(), QString::fromUtf8(c.text));
        EXPECT_EQ(doc.documentElement().childNodes().length(), c.children);
    }
}

TEST_F(XmlTest, TheReportQuotesAShortExcerptOfAHugeLine) {
    // One line of a few megabytes with the fault near its end.
    const QByteArray filler = QByteArray("<a>x</a>").repeated(400000);
    const QByteArray content = "<r>" + filler + "<bad attr=novalue/></r>";
    Document doc = Document::New();
    EXPECT_FALSE(doc.load(write(QStringLiteral("long.xml"), content)));
    const auto& e = doc.parseError();
    EXPECT_EQ(e.line, 1);
    EXPECT_LT(e.srcText.size(), 200);
    EXPECT_TRUE(e.srcText.contains(QStringLiteral("attr=novalue"))) << e.srcText.toStdString();
    EXPECT_TRUE(e.srcText.startsWith(QStringLiteral("...")));
    EXPECT_GT(e.filepos, filler.size());
}

TEST_F(XmlTest, AReasonIsOneLine) {
    // The fixed value that the message quotes holds a line break.
    Document doc = Document::New();
    EXPECT_FALSE(doc.load(write(QStringLiteral("fixed.xml"),
                                "<!DOCTYPE r [<!ELEMENT r EMPTY>"
                                "<!ATTLIST r K CDATA #FIXED \"one&#10;two\">]><r K=\"other\"/>")));
    const QString reason = doc.parseError().reason;
    ASSERT_TRUE(reason.endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(reason.chopped(2).contains(QLatin1Char('\n'))) << reason.toStdString();
    EXPECT_FALSE(reason.chopped(2).contains(QLatin1Char('\r')));
}

class IdIndexTest : public XmlTest {
protected:
    void SetUp() override {
        doc = loaded(kSpec);
        body = doc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
    }
    Document doc;
    Node body;
};

TEST_F(IdIndexTest, CreatedElementIsFoundOnceInserted) {
    Node p = doc.createElement(QStringLiteral("Paragraph"));
    p.setAttribute(QStringLiteral("ID"), QStringLiteral("P7"));
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P7")).isNull()) << "not in the document yet";
    body.appendChild(p);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P7")), p);
}

TEST_F(IdIndexTest, CopyWithChangedIdIsFoundAndTheOriginalKeepsItsId) {
    Node original = doc.nodeFromID(QStringLiteral("P1"));
    Node copy = original.cloneNode(true);
    copy.setAttribute(QStringLiteral("ID"), QStringLiteral("P3"));
    body.insertBefore(copy, original.nextSibling());
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P3")), copy);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P1")), original);
    EXPECT_EQ(body.childNodes().item(1), copy);

    // Changed again once inserted.
    copy.setAttribute(QStringLiteral("ID"), QStringLiteral("P4"));
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P3")).isNull());
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P4")), copy);
}

TEST_F(IdIndexTest, CopyInsertedBeforeItsIdChangesDoesNotStealTheOriginal) {
    Node original = doc.nodeFromID(QStringLiteral("P2"));
    Node copy = original.cloneNode(true);
    body.appendChild(copy);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), original);
    copy.getAttributeNode(QStringLiteral("ID")).setText(QStringLiteral("P5"));
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P5")), copy);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), original);
}

TEST_F(IdIndexTest, AnOtherAttributeThatHeldTheIdsValueLeavesTheIdAlone) {
    Node p1 = doc.nodeFromID(QStringLiteral("P1"));
    p1.setAttribute(QStringLiteral("Selected"), QStringLiteral("P1"));
    p1.setAttribute(QStringLiteral("Selected"), QStringLiteral("0"));
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P1")), p1);
    p1.setAttribute(QStringLiteral("Level"), QStringLiteral("P1"));
    p1.getAttributeNode(QStringLiteral("Level")).setText(QStringLiteral("2"));
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P1")), p1);
    Node level = doc.createAttribute(QStringLiteral("Level"));
    level.setText(QStringLiteral("3"));
    p1.setAttribute(QStringLiteral("Level"), QStringLiteral("P1"));
    p1.setAttributeNode(level);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P1")), p1);
}

TEST_F(IdIndexTest, RemovedElementsAndReplacedContentAreNotFound) {
    Node p2 = doc.nodeFromID(QStringLiteral("P2"));
    EXPECT_EQ(body.removeChild(p2), p2);
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P2")).isNull());
    EXPECT_EQ(p2.text(), "Scope [A] [B]Pick one") << "a removed node stays usable";
    body.appendChild(p2);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), p2);

    body.setText(QStringLiteral("gone"));
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P1")).isNull());
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P2")).isNull());
}

TEST_F(IdIndexTest, ADuplicateIdFindsTheFirstHolderInDocumentOrder) {
    // However the duplicate came about, the lookup names the first element in
    // the tree that holds the ID, and the other one once the first goes.
    const struct {
        const char* name;
        bool byAttributeChange;
    } ways[] = {{"a clone inserted with its original's ID", false},
                {"an ID changed to one in use", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        doc = loaded(kSpec);
        body = doc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
        Node original = doc.nodeFromID(QStringLiteral("P2"));
        Node twin = doc.nodeFromID(QStringLiteral("P1")).cloneNode(true);
        if (!way.byAttributeChange) twin.setAttribute(QStringLiteral("ID"), QStringLiteral("P2"));
        body.insertBefore(twin, original);
        if (way.byAttributeChange) twin.setAttribute(QStringLiteral("ID"), QStringLiteral("P2"));
        EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), twin);
        body.removeChild(twin);
        EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), original);
        body.appendChild(twin);
        EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), original);
        body.removeChild(original);
        EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), twin);
    }
}

// Three holders of one ID, removed in every order: the lookup names the first
// one left in document order, and nothing once all have gone.
TEST_F(IdIndexTest, EveryHolderOfAnIdIsKeptUntilItGoes) {
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE(::testing::PrintToString(order));
        doc = loaded(kSpec);
        body = doc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
        std::vector<Node> holders{doc.nodeFromID(QStringLiteral("P2"))};
        for (int i = 0; i < 2; ++i) {
            holders.push_back(holders.front().cloneNode(true));
            body.appendChild(holders.back());
        }
        std::vector<bool> gone(3, false);
        for (int at : order) {
            body.removeChild(holders[static_cast<std::size_t>(at)]);
            gone[static_cast<std::size_t>(at)] = true;
            const auto left = std::find(gone.begin(), gone.end(), false);
            const Node expected = left == gone.end()
                                      ? Node()
                                      : holders[static_cast<std::size_t>(left - gone.begin())];
            EXPECT_EQ(doc.nodeFromID(QStringLiteral("P2")), expected) << "after removing " << at;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(IdIndexTest, AttributeNodesCreatedAndAttached) {
    Node p = doc.createElement(QStringLiteral("Paragraph"));
    Node id = doc.createAttribute(QStringLiteral("ID"));
    id.setText(QStringLiteral("P8"));
    EXPECT_TRUE(p.setAttributeNode(id).isNull());
    Node edited = doc.createAttribute(QStringLiteral("Edited"));
    edited.setText(QStringLiteral("False"));
    p.setAttributeNode(edited);
    body.appendChild(p);
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P8")), p);
    EXPECT_EQ(p.attributes().item(1).nodeName(), "Edited");

    Node other = doc.createAttribute(QStringLiteral("ID"));
    other.setText(QStringLiteral("P9"));
    EXPECT_EQ(p.setAttributeNode(other), id);
    EXPECT_TRUE(doc.nodeFromID(QStringLiteral("P8")).isNull());
    EXPECT_EQ(doc.nodeFromID(QStringLiteral("P9")), p);
    EXPECT_EQ(p.attributes().item(0).text(), "P9") << "the replacement keeps the position";
}

// Short values are held once per document, so the elements carrying one must
// still each change, lose and give back their own, in memory and on disk.
TEST_F(IdIndexTest, ShortValuesOnManyElementsStayEachElementsOwn) {
    std::vector<Node> paragraphs;
    for (int i = 3; i < 40; ++i) {
        Node p = doc.nodeFromID(QStringLiteral("P1")).cloneNode(true);
        p.setAttribute(QStringLiteral("ID"), QStringLiteral("P%1").arg(i));
        body.appendChild(p);
        paragraphs.push_back(p);
    }
    for (Node& p : paragraphs)
        p.setAttribute(QStringLiteral("Edited"), QStringLiteral("False"));
    paragraphs[5].setAttribute(QStringLiteral("Edited"), QStringLiteral("True"));
    paragraphs[6].getAttributeNode(QStringLiteral("Selected")).setText(QStringLiteral("0"));
    paragraphs[7].setAttribute(QStringLiteral("Edited"), QStringLiteral("Falsehood"));
    body.removeChild(paragraphs[8]);
    paragraphs[8].setAttribute(QStringLiteral("Edited"), QStringLiteral("True"));
    const auto edited = [](const Node& p) { return p.attributeText(QStringLiteral("Edited")); };
    EXPECT_EQ(edited(paragraphs[4]), "False");
    EXPECT_EQ(edited(paragraphs[5]), "True");
    EXPECT_EQ(edited(paragraphs[7]), "Falsehood");
    EXPECT_EQ(edited(paragraphs[8]), "True");
    EXPECT_EQ(paragraphs[6].attributeText(QStringLiteral("Selected")), "0");
    EXPECT_EQ(paragraphs[9].attributeText(QStringLiteral("Selected")), "1");

    const QString path = dir.filePath(QStringLiteral("saved.xml"));
    doc.save(path);
    doc = Document();
    Document again = Document::New();
    again.setValidateOnParse(false); // the test's type declaration has no Edited
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(edited(again.nodeFromID(QStringLiteral("P7"))), "False");
    EXPECT_EQ(edited(again.nodeFromID(QStringLiteral("P8"))), "True");
    EXPECT_EQ(edited(again.nodeFromID(QStringLiteral("P10"))), "Falsehood");
    EXPECT_TRUE(again.nodeFromID(QStringLiteral("P11")).isNull());
    EXPECT_EQ(again.nodeFromID(QStringLiteral("P9")).attributeText(QStringLiteral("Selected")),
              "0");
    EXPECT_EQ(edited(paragraphs[8]), "True") << "a node keeps its document and values alive";
}

// Values written as bytes give what the text writes give: in the document's
// text, in the ID index and on every other element holding the same value.
TEST_F(IdIndexTest, ByteWritesGiveWhatTextWritesGive) {
    const struct {
        const char* what;
        const char* id;
        const char* name;
        const char* value;
    } cases[] = {
        {"a short value", "P1", "Selected", "0"},
        {"the value it holds", "P2", "Selected", "0"},
        {"a long value", "P1", "Selected", "a value longer than the shared ones"},
        {"a value beyond ASCII", "P2", "Level", "\xc3\xbc"},
        {"an empty value", "P1", "Level", ""},
        {"a missing attribute", "P1", "Edited", "True"},
        {"the ID", "P2", "ID", "P6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto write = [&](bool bytes) {
            doc = loaded(kSpec);
            Node element = doc.nodeFromID(QString::fromLatin1(c.id));
            if (bytes)
                element.setAttributeBytes(c.name, c.value);
            else
                element.setAttribute(QString::fromLatin1(c.name), QString::fromUtf8(c.value));
            QStringList found;
            for (const char* id : {"P1", "P2", "P6"})
                found << QString::number(!doc.nodeFromID(QString::fromLatin1(id)).isNull());
            return doc.xml() + found.join(QLatin1Char(' '));
        };
        const QString byText = write(false);
        EXPECT_EQ(write(true), byText);
    }
}

// The parser keeps a text of fewer than 16 bytes inside its node: such texts
// read, change, copy, save and go as any other.
TEST_F(XmlTest, TextsKeptInsideTheirNodesBehaveAsAnyOther) {
    const QByteArray source = "<!DOCTYPE r [<!ELEMENT r (p)><!ELEMENT p (t)><!ELEMENT t (#PCDATA)>"
                              "<!ATTLIST p ID ID #REQUIRED Edited CDATA #IMPLIED "
                              "Note CDATA #IMPLIED Long CDATA #IMPLIED>]>"
                              "<r><p ID=\"P1\" Edited=\"False\" Note=\"fifteen bytes!!\" "
                              "Long=\"sixteen bytes!!!\"><t>short text</t></p></r>";
    const QString attributes =
        QStringLiteral(R"(ID="P1" Edited="False" Note="fifteen bytes!!" Long="sixteen bytes!!!")");
    const QString untouched =
        QStringLiteral("<p ") + attributes + QStringLiteral("><t>short text</t></p>");
    const QString longer = QStringLiteral("a value of more than sixteen bytes");
    const struct {
        const char* what;
        std::function<void(Node& p)> write;
        QString expected;
    } cases[] = {
        {"nothing written", [](Node&) {}, untouched},
        {"a short value as bytes", [](Node& p) { p.setAttributeBytes("Edited", "True"); },
         QString(untouched).replace(QStringLiteral("\"False\""), QStringLiteral("\"True\""))},
        {"a long value as bytes",
         [&](Node& p) { p.setAttributeBytes("Note", longer.toStdString()); },
         QString(untouched).replace(QStringLiteral("fifteen bytes!!"), longer)},
        {"a short value as text",
         [](Node& p) { p.setAttribute(QStringLiteral("Note"), QStringLiteral("x")); },
         QString(untouched).replace(QStringLiteral("fifteen bytes!!"), QStringLiteral("x"))},
        {"the attribute node's text",
         [&](Node& p) { p.getAttributeNode(QStringLiteral("Edited")).setText(longer); },
         QString(untouched).replace(QStringLiteral("False"), longer)},
        {"the ID", [](Node& p) { p.setAttribute(QStringLiteral("ID"), QStringLiteral("P22")); },
         QString(untouched).replace(QStringLiteral("\"P1\""), QStringLiteral("\"P22\""))},
        {"the element's text", [](Node& p) { p.firstChild().setText(QStringLiteral("other")); },
         QString(untouched).replace(QStringLiteral("short text"), QStringLiteral("other"))},
        {"the text node's text", [&](Node& p) { p.firstChild().firstChild().setText(longer); },
         QString(untouched).replace(QStringLiteral("short text"), longer)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc = loaded(source);
        Node p = doc.nodeFromID(QStringLiteral("P1"));
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p.attributeBytes("Note"), "fifteen bytes!!");
        EXPECT_EQ(p.attributeText(QStringLiteral("ID")), "P1");
        EXPECT_TRUE(p.textContains('x'));
        // A copy takes the texts as they are; the original keeps its own.
        Node copy = p.cloneNode(true);
        c.write(copy);
        EXPECT_EQ(copy.xml(), c.expected);
        EXPECT_EQ(p.xml(), untouched);
        c.write(p);
        EXPECT_EQ(p.xml(), c.expected);
        doc.save(dir.filePath(QStringLiteral("saved.xml")));
        Document again = Document::New();
        ASSERT_TRUE(again.load(dir.filePath(QStringLiteral("saved.xml"))));
        EXPECT_EQ(again.documentElement().firstChild().xml(), c.expected);
        // Removed, the element and its copy go with the document.
        doc.documentElement().removeChild(p);
    }
}

TEST_F(XmlTest, ChildElementFindsWhatAOneStepPathFinds) {
    Document doc = loaded(kSpec);
    const Node body = doc.documentElement().childElement("DocumentBody");
    ASSERT_FALSE(body.isNull());
    for (const Node& p : body.childNodes())
        for (const char* name : {"Text", "Help", "Paragraph", "Missing"})
            EXPECT_EQ(p.childElement(name), p.selectSingleNode(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(body.childNodes()
                    .item(0)
                    .getAttributeNode(QStringLiteral("ID"))
                    .childElement("Text")
                    .isNull());
}

TEST_F(XmlTest, TextIsStoredLiterally) {
    Document doc = loaded("<r><t>old</t></r>");
    Node t = doc.documentElement().firstChild();
    t.setText(QStringLiteral("a &amp; <b> & \"c\""));
    t.setAttribute(QStringLiteral("v"), QStringLiteral("&lt;x"));
    t.setAttribute(QStringLiteral("n"), 42);
    t.setAttribute(QStringLiteral("b"), false);
    Document again = Document::New();
    ASSERT_TRUE(again.loadXML(doc.xml()));
    Node t2 = again.documentElement().firstChild();
    EXPECT_EQ(t2.text(), "a &amp; <b> & \"c\"");
    EXPECT_EQ(t2.attributeText(QStringLiteral("v")), "&lt;x");
    EXPECT_EQ(t2.attributeText(QStringLiteral("n")), "42");
    EXPECT_EQ(t2.attributeText(QStringLiteral("b")), "False");
}

TEST_F(XmlTest, ElementBuildingAndStructureRules) {
    Document doc = Document::New();
    Node root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    EXPECT_EQ(doc.documentElement(), root);
    EXPECT_THROW(doc.appendChild(doc.createElement(QStringLiteral("second"))), korvel::Error);
    Node a = doc.createNode(korvel::xml::NODE_ELEMENT, QStringLiteral("a"));
    root.appendChild(a);
    EXPECT_THROW(a.appendChild(root), korvel::Error) << "an ancestor cannot move below itself";
    EXPECT_THROW(root.removeChild(doc.createElement(QStringLiteral("x"))), korvel::Error);
    EXPECT_THROW(doc.createElement(QStringLiteral("bad name")), korvel::Error);
    Node shallow = root.cloneNode(false);
    EXPECT_FALSE(shallow.hasChildNodes());
    EXPECT_TRUE(root.cloneNode(true).hasChildNodes());
}

TEST_F(XmlTest, SaveWritesTheWholeDocumentAndKeepsDeclaredIds) {
    Document doc = loaded(kSpec);
    Node body = doc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));
    Node p = doc.nodeFromID(QStringLiteral("P1")).cloneNode(true);
    p.setAttribute(QStringLiteral("ID"), QStringLiteral("P3"));
    body.appendChild(p);
    const QString path = dir.filePath(QStringLiteral("saved.kv3Doc"));
    doc.save(path);
    Document again = Document::New();
    ASSERT_TRUE(again.load(path)) << again.parseError().reason.toStdString();
    EXPECT_FALSE(again.nodeFromID(QStringLiteral("P3")).isNull());
    EXPECT_EQ(
        again.documentElement().selectNodes(QStringLiteral("DocumentBody/Paragraph")).length(), 3);
}

// Save writes what libxml2's own dump of the document in UTF-8 writes,
// whatever encoding the document was read in and whatever it holds.
TEST_F(XmlTest, SavedBytesAreLibxml2sDumpInUtf8) {
    const QByteArray cases[] = {
        kSpec,
        "<new/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>"
        "<r a=\"caf\xe9 &amp; &lt;&quot;\">\xe9t\xe9 &amp; more<e/></r>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<?pi data?>\n"
        "<r xmlns=\"urn:a\" xmlns:b=\"urn:b\"><b:x b:y=\"\xe2\x82\xac\t\n\">"
        "<![CDATA[<raw> \xc3\xa9]]>\xf0\x9f\x94\xa5 &#xD; &#x9;</b:x><!-- in --><e></e>"
        "<m>text<i>mixed</i> tail</m></r>",
        "<!DOCTYPE r [<!ENTITY e \"x&#233;y\"><!ATTLIST r d CDATA \"def\">]><r>&e;</r>",
        // Layout: deep nesting past the indent's limit, mixed content whose
        // elements are not laid out, empty elements, every character that
        // is escaped in texts and in attribute values.
        "<?xml version=\"1.0\" standalone=\"no\"?><r>" + QByteArray("<d><e/>").repeated(34) +
            "<m a=\"&#9;t&#10;n&#13;r&gt;&quot;'\">x &#13; &gt; \t\n<i><j/><k>y</k></i> z</m>" +
            QByteArray("</d>").repeated(34) + "<p><q/></p></r>",
    };
    for (const QByteArray& bytes : cases) {
        Document doc = Document::New();
        doc.setValidateOnParse(false);
        ASSERT_TRUE(doc.loadBytes(bytes, {})) << bytes.toStdString();
        Node root = doc.documentElement();
        root.setAttribute(QStringLiteral("Edited"), QStringLiteral("\u00e9\"<>&'\u20ac"));
        // A text in the last element (or the root) leaves the layout above it.
        Node last = root.lastChild();
        (last.isNull() || last.nodeType() != korvel::xml::NODE_ELEMENT ? root : last)
            .appendChild(doc.createTextNode(QStringLiteral("\u00fc > \U0001F525")));
        xmlChar* dumped = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(reinterpret_cast<xmlDocPtr>(doc.asNode().raw()), &dumped, &size,
                                  "UTF-8", 1);
        ASSERT_NE(dumped, nullptr);
        const QByteArray expected(reinterpret_cast<const char*>(dumped), size);
        xmlFree(dumped);
        EXPECT_EQ(doc.saveBytes(), expected) << bytes.toStdString();
        EXPECT_EQ(doc.saveBytes(), expected) << "and again, once its size is known";
    }
}

TEST_F(XmlTest, FailedSaveRaisesAndWritesNothing) {
    Document doc = loaded("<new/>");
    // A folder in the way and a missing folder: neither can take the file.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder + QStringLiteral("/inside"));
    EXPECT_THROW(doc.save(folder), korvel::Error);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    EXPECT_THROW(doc.save(dir.filePath(QStringLiteral("missing/sub/x.xml"))), korvel::Error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1)
        << "only doc.xml: no temporary file left";
}

TEST_F(XmlTest, LoadsFromAnHttpAddressWithinItsTimeLimit) {
    korvel::test::TinyHttpServer server;
    server.serve(QStringLiteral("/manifest.xml"), "<m URL=\"x\"><g><e ID=\"a\"/></g></m>");
    server.silence(QStringLiteral("/slow.xml"));

    Document doc = Document::New();
    ASSERT_TRUE(doc.load(server.url(QStringLiteral("/manifest.xml"))));
    EXPECT_EQ(doc.documentElement().attributeText(QStringLiteral("URL")), "x");

    Document missing = Document::New();
    EXPECT_FALSE(missing.load(server.url(QStringLiteral("/none.xml"))));
    EXPECT_EQ(missing.parseError().url, server.url(QStringLiteral("/none.xml")));

    Document slow = Document::New();
    slow.setTransferTimeout(300);
    EXPECT_FALSE(slow.load(server.url(QStringLiteral("/slow.xml"))));
    EXPECT_FALSE(slow.parseError().reason.trimmed().isEmpty());
    // A byte every 50 ms never stalls the load; the limit ends it all the same.
    server.trickle(QStringLiteral("/trickled.xml"), "<a>" + QByteArray(2000, 'x') + "</a>", 50);
    Document trickled = Document::New();
    trickled.setTransferTimeout(500);
    EXPECT_FALSE(trickled.load(server.url(QStringLiteral("/trickled.xml"))));
    EXPECT_EQ(trickled.parseError().reason.trimmed(),
              "The server did not finish its answer in time.");
}

} // namespace
