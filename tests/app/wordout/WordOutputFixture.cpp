/*
 * Reads a written .docx back into plain values, and sets up each Word-output test around the
 * writer. WrittenDocument::Read opens the package and maps relationship IDs to part paths. It then
 * walks the body's direct children in order: each w:p becomes a WrittenParagraph, and each sectPr
 * becomes one entry in the three parallel section lists, whether it sits in a paragraph's pPr or
 * at the end of the body. WordOutputTest::SetUp reads the USA master formats and installs a shell
 * recorder. generate() then runs clXML2Word on a specification file, and written() reads back the
 * single document the recorder saw opened. TMPDIR points at the test's own folder while each test
 * runs.
 */
#include "WordOutputFixture.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/wordout/clXML2Word.h"
#include "platform/word/Package.h"
#include "platform/word/XmlPart.h"

#include <QDir>
#include <libxml/tree.h>

namespace korvel::test {

namespace {

const char* kW = word::kWordNs;
const QString kRels =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Gathers a node's visible text in document order by recursing through every element child except
// pPr and rPr, so property elements never add text. Each w:t adds its content, and a w:br without
// a type attribute adds a line feed; a typed break such as a page break adds nothing, and so does
// a w:tab. For <w:r><w:t>A</w:t><w:br/><w:t>B</w:t></w:r> the result is "A\nB".
QString texts(const _xmlNode* node) {
    QString out;
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (word::XmlPart::Is(c, kW, "t")) {
            // xmlNodeGetContent returns a newly allocated copy, so it is freed once converted.
            xmlChar* v = xmlNodeGetContent(c);
            out += QString::fromUtf8(reinterpret_cast<const char*>(v));
            xmlFree(v);
        } else if (word::XmlPart::Is(c, kW, "br")) {
            // A line break inside the paragraph reads as a line feed.
            if (!word::XmlPart::Attribute(c, kW, "type")) out += QLatin1Char('\n');
        } else if (!word::XmlPart::Is(c, kW, "pPr") && !word::XmlPart::Is(c, kW, "rPr")) {
            out += texts(c);
        }
    }
    return out;
}

// True when a w:br of type "page" appears anywhere below the node, at any depth. Breaks of other
// types, or with no type, do not count.
bool hasPageBreak(const _xmlNode* node) {
    for (xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (word::XmlPart::Is(c, kW, "br") &&
            word::XmlPart::Attribute(c, kW, "type") == QStringLiteral("page"))
            return true;
        if (hasPageBreak(c)) return true;
    }
    return false;
}

} // namespace

WrittenDocument WrittenDocument::Read(const QString& path) {
    WrittenDocument doc;
    doc.path = path;
    const word::Package package = word::Package::Open(path);
    const auto rels = word::XmlPart::Parse(package.part("word/_rels/document.xml.rels"), "rels");
    // Maps each relationship ID to its part's path in the package. Targets are taken relative to
    // word/, so a Target of "header1.xml" becomes "word/header1.xml".
    QHash<QString, QString> targets;
    for (auto* r : word::XmlPart::Children(rels.root(), word::kRelationshipsNs, "Relationship"))
        targets.insert(word::XmlPart::Attribute(r, nullptr, "Id").value_or(""),
                       "word/" + word::XmlPart::Attribute(r, nullptr, "Target").value_or(""));
    const auto main = word::XmlPart::Parse(package.part("word/document.xml"), "document");
    auto* body = word::XmlPart::Child(main.root(), kW, "body");
    const QByteArray relsNs = kRels.toUtf8();
    // Appends exactly one entry to each of headerParts, footerParts and sectionTypes, so the three
    // lists keep the same length and the same section order. When a sectPr holds several header or
    // footer references, the last one wins. An unknown r:id, or no reference at all, leaves an
    // empty string.
    const auto readSection = [&](_xmlNode* sectPr) {
        QString header, footer;
        for (auto* ref : word::XmlPart::Children(sectPr, kW, "headerReference"))
            header =
                targets.value(word::XmlPart::Attribute(ref, relsNs.constData(), "id").value_or(""));
        for (auto* ref : word::XmlPart::Children(sectPr, kW, "footerReference"))
            footer =
                targets.value(word::XmlPart::Attribute(ref, relsNs.constData(), "id").value_or(""));
        doc.headerParts.push_back(header);
        doc.footerParts.push_back(footer);
        doc.sectionTypes.push_back(word::XmlPart::ChildVal(sectPr, "type").value_or(""));
    };
    // Only direct children of the body are read, so paragraphs nested in other containers are not
    // listed. A sectPr in a paragraph's pPr closes a section mid-body, and the body's own sectPr
    // closes the last one.
    for (xmlNode* c = body->children; c; c = c->next) {
        if (word::XmlPart::Is(c, kW, "p")) {
            WrittenParagraph p;
            auto* pPr = word::XmlPart::Child(c, kW, "pPr");
            p.style = word::XmlPart::ChildVal(pPr, "pStyle").value_or("");
            p.text = texts(c);
            // Bold is read from the paragraph mark's run properties (pPr/rPr/b), not from the
            // paragraph's runs.
            p.bold = word::XmlPart::Child(word::XmlPart::Child(pPr, kW, "rPr"), kW, "b") != nullptr;
            p.pageBreak = hasPageBreak(c);
            if (auto* sectPr = word::XmlPart::Child(pPr, kW, "sectPr")) {
                p.endsSection = true;
                readSection(sectPr);
            }
            doc.paragraphs.push_back(p);
        } else if (word::XmlPart::Is(c, kW, "sectPr")) {
            readSection(c);
        }
    }
    doc.stylesXml = package.part("word/styles.xml");
    // numberingXml stays empty when the package has no numbering part.
    doc.numberingXml =
        package.hasPart("word/numbering.xml") ? package.part("word/numbering.xml") : QByteArray();
    return doc;
}

// Reopens the package from path on every call rather than keeping it open.
QByteArray WrittenDocument::part(const QString& name) const {
    return word::Package::Open(path).part(name);
}

QStringList WrittenDocument::textsOfStyles(const QStringList& styles) const {
    QStringList out;
    for (const auto& p : paragraphs)
        if (styles.contains(p.style)) out << p.text;
    return out;
}

// A linear, exact search on each style's w:name value, so "heading 1" and "Heading 1" differ. An
// unknown name returns an empty string.
QString WrittenDocument::styleId(const QString& name) const {
    const auto styles = word::XmlPart::Parse(stylesXml, "styles");
    for (auto* s : word::XmlPart::Children(styles.root(), kW, "style"))
        if (word::XmlPart::ChildVal(s, "name") == name)
            return word::XmlPart::Attribute(s, kW, "styleId").value_or("");
    return {};
}

void WordOutputTest::SetUp() {
    ProgramFolderTest::SetUp();
    sLocalePath = path(QStringLiteral("Locales/USA"));
    ASSERT_TRUE(fnCreateMasterFormats());
    freshShell();
    // The old value is kept so TearDown can put it back. An empty saved value is treated as unset,
    // so TearDown removes TMPDIR rather than restoring an empty one.
    savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempFolder.path()));
}

void WordOutputTest::TearDown() {
    if (savedTmpDir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpDir);
    // The recorder is dropped before the base fixture tears down.
    shellGuard.reset();
    ProgramFolderTest::TearDown();
}

void WordOutputTest::freshShell() {
    // The old guard goes before the new one is made, so two recorders never exist at once. The new
    // one lists the wordprocessingml MIME type among its associated types.
    shellGuard.reset();
    shellGuard = std::make_unique<ShellRecorder::Guard>();
    (*shellGuard)
        ->associatedTypes.insert(QStringLiteral(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
}

// Always writes to documents/spec.kv3Doc, overwriting the previous specification. lastOutcome is
// kept as an int, so tests compare it with cast Outcome values.
bool WordOutputTest::generate(const QString& specification) {
    const QString file = path(QStringLiteral("documents/spec.kv3Doc"));
    WriteFile(file, specification.toUtf8());
    clXML2Word writer;
    writer.setXMLFile(file);
    const bool result = writer.Execute();
    lastOutcome = static_cast<int>(writer.LastOutcome());
    return result;
}

// Files opened through the association come first, then the targets of open-with calls. written()
// expects exactly one file across both lists.
QStringList WordOutputTest::openedFiles() const {
    QStringList files;
    for (const auto& url : (*shellGuard)->opened)
        files << url.toLocalFile();
    for (const auto& call : (*shellGuard)->openWith)
        files << call.target;
    return files;
}

WrittenDocument WordOutputTest::written() const {
    const QStringList files = openedFiles();
    // With zero or several opened documents the test gets a failure and an empty WrittenDocument.
    if (files.size() != 1) {
        ADD_FAILURE() << "documents opened: " << files.size();
        return {};
    }
    return WrittenDocument::Read(files.front());
}

// Properties and body go in unescaped, so callers pass ready-made XML.
QString SpecificationText(const QString& properties, const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<KorvelDocument><DocumentProperties>") +
           properties + QStringLiteral("</DocumentProperties><DocumentBody>") + body +
           QStringLiteral("</DocumentBody></KorvelDocument>\n");
}

// Only text is HTML-escaped; level and selected go in as given, so tests can pass "one" or an
// empty state. For (2, "1", "1", "A&B") the result holds ID="P2" and <Text>A&amp;B</Text>.
QString BodyParagraph(int id, const QString& level, const QString& selected, const QString& text) {
    return QStringLiteral(
               "<Paragraph ID=\"P%1\" Level=\"%2\" Selected=\"%3\"><Text>%4</Text></Paragraph>")
        .arg(id)
        .arg(level, selected, text.toHtmlEscaped());
}

// An empty footer argument yields an empty Footer element.
QString StandardProperties(const QString& footer) {
    return QStringLiteral("<Name>KV200</Name><Revision>3</Revision>"
                          "<Header>SECTION 16721 - FIRE ALARM SYSTEMS</Header><Footer>") +
           footer +
           QStringLiteral("</Footer><SpecTitle DisplayName=\"Fire Alarm Specification\"/>"
                          "<ProjectName DisplayName=\"Project Name\">Harbour Hall</ProjectName>");
}

} // namespace korvel::test
