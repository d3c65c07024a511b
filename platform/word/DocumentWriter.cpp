/*
 * Assembles a new WordprocessingML package from a Document. The template's styles, numbering and
 * settings parts are parsed with libxml2, edited and serialised again, while the main body and any
 * header and footer parts are generated as text from the in-memory paragraphs and sections. Write
 * drives the pass, and its call order matters. stylesXml fills the style-name maps, the built-in
 * ids and the list links that numberingXml and documentXml read through linkedStyleId and
 * builtInStyleId. documentXml fills m_extraParts and m_extraRels, which Write then lists in the
 * content types and relationships before zipping everything with the template parts it keeps
 * unchanged.
 */
#include "platform/word/DocumentWriter.h"

#include "platform/common/Error.h"
#include "platform/word/Document.h"
#include "platform/word/ListNumberStyle.h"
#include "platform/word/PackageWriter.h"
#include "platform/word/WordErrors.h"
#include "platform/word/XmlPart.h"

#include <QSet>
#include <QStringList>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace korvel::word {

namespace {

// Prefix of relationship types; a type such as "settings" or "theme" is appended to it both when
// finding template parts and when writing relationships.
const QString kRelBase =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// Prefix of WordprocessingML content types; suffixes such as "styles+xml" complete it.
const QString kWmlBase =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
// Namespace declarations put on the root of every part generated as text here, so the w: and r:
// prefixes inside it resolve.
const QString kNamespaces = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");

// Child orders of the schema, so that an added element lands where readers
// look for it.
const QStringList kStyleOrder{"name",          "aliases",
                              "basedOn",       "next",
                              "link",          "autoRedefine",
                              "hidden",        "uiPriority",
                              "semiHidden",    "unhideWhenUsed",
                              "qFormat",       "locked",
                              "personal",      "personalCompose",
                              "personalReply", "rsid",
                              "pPr",           "rPr",
                              "tblPr",         "trPr",
                              "tcPr",          "tblStylePr"};
// Only the leading part of the pPr order, up to numPr: any other child, such as spacing, is
// unlisted and so counts as later, which puts a new numPr in front of it.
const QStringList kPPrOrder{"pStyle",  "keepNext",     "keepLines", "pageBreakBefore",
                            "framePr", "widowControl", "numPr"};
// Child order of a list level; start, numFmt, lvlText and pStyle are the children this file adds
// to one.
const QStringList kLvlOrder{"start",   "numFmt",         "lvlRestart", "pStyle", "isLgl", "suff",
                            "lvlText", "lvlPicBulletId", "legacy",     "lvlJc",  "pPr",   "rPr"};

// Every failure while rebuilding a part is reported as a corrupt file with Word.Document as its
// source.
[[noreturn]] void raiseWrite(const QString& why) {
    throw Error(errors::CorruptFile, why, QStringLiteral("Word.Document"));
}

// libxml2 keeps the local name without the prefix, so this gives "style", not "w:style".
QString localName(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// Finds the WordprocessingML namespace in scope at the root and declares it there with prefix w
// when absent, so elements and attributes made later carry that namespace.
xmlNs* wordNs(xmlDoc* doc) {
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNs* ns = xmlSearchNsByHref(doc, root, BAD_CAST kWordNs);
    if (!ns) ns = xmlNewNs(root, BAD_CAST kWordNs, BAD_CAST "w");
    return ns;
}

// Sets or replaces the w:val attribute, which carries most WordprocessingML values.
void setVal(xmlNode* node, const QString& value) {
    const QByteArray v = value.toUtf8();
    xmlSetNsProp(node, wordNs(node->doc), BAD_CAST "val", BAD_CAST v.constData());
}

// The child w:<name> of parent, made and put in schema order when missing.
xmlNode* ensureChild(xmlNode* parent, const QString& name, const QStringList& order) {
    const QByteArray n = name.toUtf8();
    if (xmlNode* existing = XmlPart::Child(parent, kWordNs, n.constData())) return existing;
    xmlNode* node =
        xmlNewDocNode(parent->doc, wordNs(parent->doc), BAD_CAST n.constData(), nullptr);
    // Index in the order, or -1 when the name is not listed. The new node goes before the first
    // element child ranked later or not listed at all; numPr (rank 6) added to a pPr holding
    // pStyle and spacing lands between them. With no such child it is appended.
    const qsizetype rank = order.indexOf(name);
    for (xmlNode* c = parent->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // An element the order does not list comes later in the schema.
        const qsizetype r = order.indexOf(localName(c));
        if (r > rank || r < 0) {
            xmlAddPrevSibling(c, node);
            return node;
        }
    }
    xmlAddChild(parent, node);
    return node;
}

// Frees every child, text and comments included; next is read before unlinking because unlinking
// clears it.
void removeChildren(xmlNode* parent) {
    xmlNode* c = parent->children;
    while (c) {
        xmlNode* next = c->next;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
        c = next;
    }
}

// Frees a parsed document when its owner goes out of scope, so a part parsed here is released even
// when raiseWrite throws later.
struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

DocPtr parse(const QByteArray& data, const QString& name) {
    // XmlPart checks the bytes and reports a part that is not well formed;
    // the copy here is ours to change.
    XmlPart::Parse(data, name);
    // No network access and no printed diagnostics; a failure shows only as a null result,
    // reported below.
    xmlDoc* doc = xmlReadMemory(data.constData(), static_cast<int>(data.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) raiseWrite(QStringLiteral("The part %1 cannot be read").arg(name));
    return DocPtr(doc);
}

// Serialises the whole document as UTF-8; the buffer libxml2 allocates is copied into the
// QByteArray and then freed.
QByteArray dump(xmlDoc* doc) {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    QByteArray bytes(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return bytes;
}

// Parses a run of elements in the context of parent and appends them.
void appendXml(xmlNode* parent, const QString& xml) {
    const QByteArray data = xml.toUtf8();
    xmlNode* list = nullptr;
    // Parsing in the node's context lets the fragment use the w: prefix declared in scope at
    // parent, which the generated style definitions rely on since they declare no namespace; the
    // only caller adds styles, hence the message.
    if (xmlParseInNodeContext(parent, data.constData(), static_cast<int>(data.size()),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING,
                              &list) != XML_ERR_OK) {
        xmlFreeNodeList(list);
        raiseWrite(QStringLiteral("A style cannot be added"));
    }
    // Each parsed node is detached from the temporary list before it is appended, which keeps the
    // fragment's order.
    while (list) {
        xmlNode* next = list->next;
        xmlUnlinkNode(list);
        xmlAddChild(parent, list);
        list = next;
    }
}

// Text for XML: escaped, without the characters XML cannot hold.
QString escaped(const QString& text) {
    // Used for element text and double-quoted attribute values alike, so the double quote is
    // escaped while the apostrophe need not be.
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied as one character; a lone surrogate, U+FFFE, U+FFFF and
        // every control character but tab, line feed and carriage return are dropped, so "a<b"
        // followed by U+0001 becomes "a&lt;b".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        switch (u) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The runs of one paragraph's text; a tab is Word's tab character and a
// manual line break Word's line break, both inside the same run.
QString runs(const QString& text, bool bold) {
    // Empty text gives no run at all, leaving an empty paragraph.
    if (text.isEmpty()) return {};
    const QString rPr = bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString();
    QString xml = QStringLiteral("<w:r>") + rPr;
    qsizetype start = 0;
    // Writes the text between start and end, if any, and moves start past the separator at end.
    // For "a\tb" this gives a w:t with "a", then w:tab, then a w:t with "b"; two tabs in a row, or
    // a tab at the end, add no empty w:t.
    const auto flush = [&](qsizetype end) {
        if (end > start)
            xml += QStringLiteral("<w:t xml:space=\"preserve\">") +
                   escaped(text.mid(start, end - start)) + QStringLiteral("</w:t>");
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\t' && c != wdLineBreak) continue;
        flush(i);
        xml += c == u'\t' ? QStringLiteral("<w:tab/>") : QStringLiteral("<w:br/>");
    }
    // Writes whatever follows the last separator.
    flush(text.size());
    return xml + QStringLiteral("</w:r>");
}

// Lower-case names used as keys of m_idByName. The heading test implies the constants count down
// from Heading1 to Heading9, so Heading1 gives "heading 1" and the constant one below it "heading
// 2"; any other value gives "normal".
QString builtInName(long style) {
    if (style == wdStyleTitle) return QStringLiteral("title");
    if (style <= wdStyleHeading1 && style >= wdStyleHeading9)
        return QStringLiteral("heading %1").arg(wdStyleHeading1 - style + 1);
    return QStringLiteral("normal");
}

// The definition Word gives a built-in style that the template lacks.
QString builtInDefinition(long style, const QString& id, const QString& normalId) {
    // Normal is the default paragraph style; Title and the headings are based on the id Normal
    // received and return to it for the next paragraph.
    if (style == wdStyleNormal)
        return QStringLiteral("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"%1\">"
                              "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>")
            .arg(id);
    if (style == wdStyleTitle)
        return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"%1\"><w:name "
                              "w:val=\"Title\"/><w:basedOn w:val=\"%2\"/><w:next w:val=\"%2\"/>"
                              "<w:qFormat/><w:pPr><w:spacing w:after=\"240\"/><w:jc "
                              "w:val=\"center\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/>"
                              "</w:rPr></w:style>")
            .arg(id, normalId);
    const long level = wdStyleHeading1 - style + 1;
    // A specification's clauses are all headings: only the levels that head
    // sections stay with what follows them and stand out in bold and in a
    // larger size. Were every level kept with the next, the whole body would
    // be one unbreakable chain that leaves an empty page in front of it.
    // Every deeper level is body text in the template's own body size, the
    // size of Normal, which it is based on.
    const bool headsSection = level <= 2;
    const QString keep = headsSection ? QStringLiteral("<w:keepNext/>") : QString();
    const QString bold = headsSection ? QStringLiteral("<w:b/>") : QString();
    const QString size =
        headsSection ? QStringLiteral("<w:sz w:val=\"%1\"/>").arg(level == 1 ? 28 : 24) : QString();
    const int before = headsSection ? 240 : 120;
    // QString::arg fills the lowest remaining placeholders: id and normalId go to %1 and %2, level
    // to %3, the zero-based outline level to %4, then size, keep and bold to %5, %6 and %7, and
    // the space before to %8. Heading 3 thus gets outlineLvl 2, 120 before, and no keepNext, bold
    // or size.
    return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"%1\"><w:name w:val=\"heading "
                          "%3\"/><w:basedOn w:val=\"%2\"/><w:next w:val=\"%2\"/><w:qFormat/>"
                          "<w:pPr>%6<w:spacing w:before=\"%8\" w:after=\"60\"/>"
                          "<w:outlineLvl w:val=\"%4\"/></w:pPr><w:rPr>%7%5"
                          "</w:rPr></w:style>")
        .arg(id, normalId)
        .arg(level)
        .arg(level - 1)
        .arg(size, keep, bold)
        .arg(before);
}

// Appends 2, 3, ... to the wanted id until it is free: with "Heading1" taken the id becomes
// "Heading12", then "Heading13" if that is taken too.
QString unusedId(const QString& wanted, const QSet<QString>& taken) {
    QString id = wanted;
    for (int n = 2; taken.contains(id); ++n)
        id = wanted + QString::number(n);
    return id;
}

// A w:-namespaced attribute of node, empty when absent.
std::optional<QString> attr(const xmlNode* node, const char* name) {
    return XmlPart::Attribute(node, kWordNs, name);
}

} // namespace

DocumentWriter::DocumentWriter(const Document& document) : m_doc(document) {}

// Ids come from stylesXml; a style number not among the built-ins, or any call before stylesXml
// has run, gives the literal id "Normal".
QString DocumentWriter::builtInStyleId(long style) const {
    return m_builtInIds.value(style, QStringLiteral("Normal"));
}

// Resolves a list level's linked style name to a style id: first an exact paragraph-style name,
// then a case-insensitive one, then the built-in heading, Title and Normal names. A name matching
// none throws MemberNotFound with ListLevel.LinkedStyle as its source, which ends the whole Write.
QString DocumentWriter::linkedStyleId(const QString& name) const {
    if (const auto it = m_idByExactName.constFind(name); it != m_idByExactName.constEnd())
        return *it;
    if (const auto it = m_idByName.constFind(name.toLower()); it != m_idByName.constEnd())
        return *it;
    for (long s = wdStyleHeading1; s >= wdStyleHeading9; --s)
        if (builtInName(s) == name.toLower()) return builtInStyleId(s);
    if (name.compare(QStringLiteral("title"), Qt::CaseInsensitive) == 0)
        return builtInStyleId(wdStyleTitle);
    if (name.compare(QStringLiteral("normal"), Qt::CaseInsensitive) == 0)
        return builtInStyleId(wdStyleNormal);
    throw Error(errors::MemberNotFound,
                QStringLiteral("The requested member of the collection does not exist. (style "
                               "%1)")
                    .arg(name),
                QStringLiteral("ListLevel.LinkedStyle"));
}

// Returns the template's styles part with the missing built-in styles added and linked list levels
// written into their styles. It also fills m_idByName, m_idByExactName, m_builtInIds and m_links
// for the later steps.
QByteArray DocumentWriter::stylesXml() {
    const Package& package = m_doc.package();
    DocPtr doc = parse(package.part(m_doc.stylesPartName()), m_doc.stylesPartName());
    xmlNode* root = xmlDocGetRootElement(doc.get());

    // ids holds the ids of styles of every type, so an added style never reuses a character or
    // table style's id. The name maps take only paragraph styles (a style without w:type counts as
    // one), and the first style with a given name wins. A style without w:name is known by its id.
    QSet<QString> ids;
    QHash<QString, xmlNode*> elementById;
    for (xmlNode* s : XmlPart::Children(root, kWordNs, "style")) {
        const QString id = attr(s, "styleId").value_or(QString());
        const QString name = XmlPart::ChildVal(s, "name").value_or(id);
        ids.insert(id);
        if (!elementById.contains(id)) elementById.insert(id, s);
        if (attr(s, "type").value_or(QStringLiteral("paragraph")) != QLatin1String("paragraph"))
            continue;
        if (!m_idByName.contains(name.toLower())) m_idByName.insert(name.toLower(), id);
        if (!m_idByExactName.contains(name)) m_idByExactName.insert(name, id);
    }

    // Word's built-in styles exist in every document, whether the template
    // defines them or not.
    std::vector<long> builtIns{wdStyleNormal, wdStyleTitle};
    // Normal comes first, so its id is known by the time Title and the headings name it as their
    // base.
    for (long s = wdStyleHeading1; s >= wdStyleHeading9; --s)
        builtIns.push_back(s);
    QString added;
    for (long style : builtIns) {
        const QString name = builtInName(style);
        if (const auto it = m_idByName.constFind(name); it != m_idByName.constEnd()) {
            m_builtInIds.insert(style, *it);
            continue;
        }
        // The id comes from the name with its first letter raised and its spaces removed: "heading
        // 3" becomes "Heading3".
        QString wanted = name;
        wanted[0] = wanted[0].toUpper();
        wanted.remove(QLatin1Char(' '));
        const QString id = unusedId(wanted, ids);
        ids.insert(id);
        m_builtInIds.insert(style, id);
        // Registered under its name, so linkedStyleId also finds styles that only this step adds.
        m_idByName.insert(name, id);
        added += builtInDefinition(style, id, builtInStyleId(wdStyleNormal));
    }
    if (!added.isEmpty()) {
        // The added definitions go after the template's styles; elementById is then refreshed so
        // links can point at added styles too.
        appendXml(root, added);
        for (xmlNode* s : XmlPart::Children(root, kWordNs, "style")) {
            const QString id = attr(s, "styleId").value_or(QString());
            if (!elementById.contains(id)) elementById.insert(id, s);
        }
    }

    // The styles linked to the changed list levels.
    QSet<QString> seenLists;
    // Each list template is visited once, keyed by its numId, however many styles share it. A
    // level that cannot be fetched is skipped; a changed level with a linked style is recorded as
    // the style id with the zero-based level and the numId.
    for (const auto& style : m_doc.Styles()) {
        const auto list = style.ListTemplate();
        if (!list || seenLists.contains(list->numId())) continue;
        seenLists.insert(list->numId());
        for (long i = 1; i <= ListTemplate::kLevelCount; ++i) {
            const ListLevel* level = nullptr;
            try {
                level = &list->ListLevels(i);
            } catch (const Error&) {
                continue;
            }
            if (!level->changed() || level->LinkedStyle().isEmpty()) continue;
            m_links.push_back(
                {linkedStyleId(level->LinkedStyle()), {static_cast<int>(i - 1), list->numId()}});
        }
    }
    // Each linked style's numPr is rebuilt with just ilvl and numId: for level 2 of list "5"
    // linked to "Heading 2", that style gets ilvl 1 and numId 5. An id with no style element is
    // passed over.
    for (const auto& [id, where] : m_links) {
        xmlNode* s = elementById.value(id);
        if (!s) continue;
        xmlNode* pPr = ensureChild(s, QStringLiteral("pPr"), kStyleOrder);
        xmlNode* numPr = ensureChild(pPr, QStringLiteral("numPr"), kPPrOrder);
        removeChildren(numPr);
        xmlNode* ilvl = xmlNewChild(numPr, wordNs(doc.get()), BAD_CAST "ilvl", nullptr);
        setVal(ilvl, QString::number(where.first));
        xmlNode* numId = xmlNewChild(numPr, wordNs(doc.get()), BAD_CAST "numId", nullptr);
        setVal(numId, where.second);
    }
    return dump(doc.get());
}

// Returns the template's numbering part with the changed list levels written in, or an empty array
// when the template has none, in which case Write leaves out the part, its content type and its
// relationship.
QByteArray DocumentWriter::numberingXml() {
    const Package& package = m_doc.package();
    if (!package.hasPart(m_doc.numberingPartName())) return {};
    DocPtr doc = parse(package.part(m_doc.numberingPartName()), m_doc.numberingPartName());
    xmlNode* root = xmlDocGetRootElement(doc.get());

    QHash<QString, xmlNode*> abstracts;
    QHash<QString, xmlNode*> nums;
    // Indexes of abstract definitions and of list instances by id; with duplicate ids the later
    // element replaces the earlier.
    for (xmlNode* a : XmlPart::Children(root, kWordNs, "abstractNum"))
        abstracts.insert(attr(a, "abstractNumId").value_or(QString()), a);
    for (xmlNode* n : XmlPart::Children(root, kWordNs, "num"))
        nums.insert(attr(n, "numId").value_or(QString()), n);

    // A numbering style's definition lends its levels from the style's own list.
    QHash<QString, QString> numIdOfStyle;
    {
        // Read from the template's styles part, not the one stylesXml returned, to map each style
        // id to the numId in its paragraph properties.
        const QString stylesName = m_doc.stylesPartName();
        const XmlPart styles = XmlPart::Parse(package.part(stylesName), stylesName);
        for (xmlNode* s : XmlPart::Children(styles.root(), kWordNs, "style")) {
            xmlNode* numPr = XmlPart::Child(XmlPart::Child(s, kWordNs, "pPr"), kWordNs, "numPr");
            if (const auto numId = numPr ? XmlPart::ChildVal(numPr, "numId") : std::nullopt)
                numIdOfStyle.insert(attr(s, "styleId").value_or(QString()), *numId);
        }
    }
    // The abstract definition behind a list instance. A definition with numStyleLink takes its
    // levels from the style it names, whose numId leads to another instance and its definition;
    // the walk stops after eight steps, at a missing link or at a link back to the same
    // definition, so a cycle cannot loop forever. Null when the instance names no known
    // definition.
    const auto abstractOf = [&](xmlNode* num) -> xmlNode* {
        xmlNode* a = abstracts.value(XmlPart::ChildVal(num, "abstractNumId").value_or(QString()));
        for (int depth = 0; a && depth < 8; ++depth) {
            const auto link = XmlPart::ChildVal(a, "numStyleLink");
            if (!link) break;
            xmlNode* linked = nums.value(numIdOfStyle.value(*link));
            if (!linked) break;
            xmlNode* next =
                abstracts.value(XmlPart::ChildVal(linked, "abstractNumId").value_or(QString()));
            if (!next || next == a) break;
            a = next;
        }
        return a;
    };

    QSet<QString> seenLists;
    for (const auto& style : m_doc.Styles()) {
        const auto list = style.ListTemplate();
        if (!list || seenLists.contains(list->numId())) continue;
        seenLists.insert(list->numId());
        // A list whose numId the part does not contain is skipped.
        xmlNode* num = nums.value(list->numId());
        if (!num) continue;
        xmlNode* abstract = abstractOf(num);
        for (long i = 1; i <= ListTemplate::kLevelCount; ++i) {
            const ListLevel* level = nullptr;
            try {
                level = &list->ListLevels(i);
            } catch (const Error&) {
                continue;
            }
            if (!level->changed()) continue;
            // Word counts levels from 0, the ListLevels collection from 1.
            const QString ilvl = QString::number(i - 1);
            xmlNode* lvl = nullptr;
            // A level override in the instance wins over the abstract definition; when neither
            // holds this level, a new lvl starting at 1 is added to the definition. With no
            // definition and no override the level is skipped.
            for (xmlNode* o : XmlPart::Children(num, kWordNs, "lvlOverride"))
                if (attr(o, "ilvl") == ilvl) lvl = XmlPart::Child(o, kWordNs, "lvl");
            if (!lvl && abstract)
                for (xmlNode* l : XmlPart::Children(abstract, kWordNs, "lvl"))
                    if (attr(l, "ilvl") == ilvl) lvl = l;
            if (!lvl && abstract) {
                lvl = xmlNewChild(abstract, wordNs(doc.get()), BAD_CAST "lvl", nullptr);
                const QByteArray v = ilvl.toUtf8();
                xmlSetNsProp(lvl, wordNs(doc.get()), BAD_CAST "ilvl", BAD_CAST v.constData());
                setVal(ensureChild(lvl, QStringLiteral("start"), kLvlOrder), QStringLiteral("1"));
            }
            if (!lvl) continue;
            // Number style and format text are written for every changed level, whether or not it
            // links a style.
            setVal(ensureChild(lvl, QStringLiteral("numFmt"), kLvlOrder),
                   ListNumberStyle::ToNumFmt(level->NumberStyle()));
            setVal(ensureChild(lvl, QStringLiteral("lvlText"), kLvlOrder), level->NumberFormat());
            if (level->LinkedStyle().isEmpty()) continue;
            const QString styleId = linkedStyleId(level->LinkedStyle());
            // A style is linked to one level only.
            for (xmlNode* other = root->children; other; other = other->next) {
                std::vector<xmlNode*> levels;
                if (XmlPart::Is(other, kWordNs, "abstractNum")) {
                    levels = XmlPart::Children(other, kWordNs, "lvl");
                } else if (XmlPart::Is(other, kWordNs, "num")) {
                    for (xmlNode* o : XmlPart::Children(other, kWordNs, "lvlOverride"))
                        if (xmlNode* l = XmlPart::Child(o, kWordNs, "lvl")) levels.push_back(l);
                }
                for (xmlNode* l : levels) {
                    xmlNode* pStyle = XmlPart::Child(l, kWordNs, "pStyle");
                    if (l != lvl && pStyle && attr(pStyle, "val") == styleId) {
                        xmlUnlinkNode(pStyle);
                        xmlFreeNode(pStyle);
                    }
                }
            }
            setVal(ensureChild(lvl, QStringLiteral("pStyle"), kLvlOrder), styleId);
        }
    }
    return dump(doc.get());
}

// Returns the settings part related to the template's main part, or a minimal settings part with a
// default tab stop when the template has none.
QByteArray DocumentWriter::settingsXml() const {
    const Package& package = m_doc.package();
    const QString name = package.relatedPart(m_doc.mainPartName(), kRelBase + "settings");
    if (name.isEmpty() || !package.hasPart(name))
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                              "<w:settings %1><w:defaultTabStop w:val=\"720\"/></w:settings>")
            .arg(kNamespaces)
            .toUtf8();
    DocPtr doc = parse(package.part(name), name);
    // The template's own relationships are not carried over, so neither is
    // what refers to them.
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (xmlNode* attached = XmlPart::Child(root, kWordNs, "attachedTemplate")) {
        xmlUnlinkNode(attached);
        xmlFreeNode(attached);
    }
    return dump(doc.get());
}

// Builds a header or footer part with one paragraph per line of text, after CR LF and lone CR
// become LF. Empty text still gives one empty paragraph, since splitting it yields one empty line.
// A page number goes into the last paragraph after its text as a PAGE field, with that paragraph
// aligned centre, right, or left for any other value; "A\nB" with a right-aligned number gives "A"
// and a right-aligned "B" followed by the number.
QByteArray DocumentWriter::headerFooterXml(const HeaderFooterContent& content, bool footer) const {
    const QString tag = footer ? QStringLiteral("w:ftr") : QStringLiteral("w:hdr");
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + tag +
        QLatin1Char(' ') + kNamespaces + QLatin1Char('>');
    QString text = content.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        xml += QStringLiteral("<w:p>");
        if (last && content.pageNumberAlignment) {
            const long a = *content.pageNumberAlignment;
            xml += QStringLiteral("<w:pPr><w:jc w:val=\"%1\"/></w:pPr>")
                       .arg(a == wdAlignPageNumberCenter  ? QStringLiteral("center")
                            : a == wdAlignPageNumberRight ? QStringLiteral("right")
                                                          : QStringLiteral("left"));
        }
        xml += runs(lines[i], false);
        if (last && content.pageNumberAlignment)
            xml += QStringLiteral(
                "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>");
        xml += QStringLiteral("</w:p>");
    }
    return (xml + QStringLiteral("</") + tag + QLatin1Char('>')).toUtf8();
}

// Builds the w:sectPr of the zero-based section. A header or footer becomes its own part when it
// belongs to the section: for the first section when it was written to, for later ones when it is
// not linked to the previous section. Sections past the end of content.sections get no references.
QString DocumentWriter::sectionProperties(long section, long startType) {
    QString xml = QStringLiteral("<w:sectPr>");
    const auto& sections = m_doc.content().sections;
    if (static_cast<std::size_t>(section) < sections.size()) {
        const SectionSetup& setup = sections[static_cast<std::size_t>(section)];
        for (const bool footer : {false, true}) {
            const HeaderFooterContent& item = footer ? setup.footer : setup.header;
            const bool own = section == 0 ? item.touched : !item.linkToPrevious;
            if (!own) continue;
            // Parts are numbered across headers and footers together: a first section with both
            // gives header1.xml with rIdHF1 and footer2.xml with rIdHF2. Write gives the i-th
            // entry of m_extraRels the id rIdHF(i+1), so m_extraParts and m_extraRels must grow in
            // step.
            const int n = static_cast<int>(m_extraParts.size()) + 1;
            const QString part =
                QStringLiteral("%1%2.xml")
                    .arg(footer ? QStringLiteral("footer") : QStringLiteral("header"))
                    .arg(n);
            const QString rid = QStringLiteral("rIdHF%1").arg(n);
            m_extraParts.emplace_back(QStringLiteral("word/") + part,
                                      headerFooterXml(item, footer));
            m_extraRels.emplace_back(footer ? QStringLiteral("footer") : QStringLiteral("header"),
                                     part);
            xml += QStringLiteral("<w:%1Reference w:type=\"default\" r:id=\"%2\"/>")
                       .arg(footer ? QStringLiteral("footer") : QStringLiteral("header"), rid);
        }
    }
    // startType is the break that began this section; only a continuous one is written, any other
    // adds no w:type.
    if (startType == wdSectionBreakContinuous)
        xml += QStringLiteral("<w:type w:val=\"continuous\"/>");
    // Every section gets the same page setup, so documentXml must fill m_pageSetup before the
    // first call.
    return xml + m_pageSetup + QStringLiteral("</w:sectPr>");
}

// Returns the main part generated from the document's paragraphs. It first collects the template
// body's final sectPr children as page setup, leaving out header and footer references and the
// section type, which are written per section, and keeping only elements with the prefix w.
QByteArray DocumentWriter::documentXml() {
    // The new document keeps the template's page size and margins.
    m_pageSetup.clear();
    const Package& package = m_doc.package();
    if (package.hasPart(m_doc.mainPartName())) {
        const XmlPart main =
            XmlPart::Parse(package.part(m_doc.mainPartName()), m_doc.mainPartName());
        xmlNode* body = XmlPart::Child(main.root(), kWordNs, "body");
        if (xmlNode* sectPr = XmlPart::Child(body, kWordNs, "sectPr")) {
            for (xmlNode* c = sectPr->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE) continue;
                const QString n = localName(c);
                if (n == QLatin1String("headerReference") ||
                    n == QLatin1String("footerReference") || n == QLatin1String("type"))
                    continue;
                if (!c->ns || !c->ns->prefix ||
                    std::strcmp(reinterpret_cast<const char*>(c->ns->prefix), "w") != 0)
                    continue;
                // Each kept element is serialised as XML text and appended to m_pageSetup.
                xmlBuffer* buf = xmlBufferCreate();
                xmlNodeDump(buf, c->doc, c, 0, 0);
                m_pageSetup +=
                    QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)));
                xmlBufferFree(buf);
            }
        }
    }
    // With nothing taken from the template, a fixed page size and margins are used.
    if (m_pageSetup.isEmpty())
        m_pageSetup = QStringLiteral(
            "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
            "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>");

    const auto& paragraphs = m_doc.content().paragraphs;
    QString xml;
    xml.reserve(static_cast<qsizetype>(paragraphs.size()) * 160 + 1024);
    xml += QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ") +
           kNamespaces + QStringLiteral("><w:body>");
    // section counts the sections closed so far and startType holds the break that began the
    // current one.
    long section = 0;
    long startType = 0;
    for (const auto& p : paragraphs) {
        // The style id is escaped since it can come from the template's styles.
        xml += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"") + escaped(builtInStyleId(p.style)) +
               QStringLiteral("\"/>");
        // The bold mark in pPr formats the paragraph mark; the runs carry their own bold.
        if (p.bold) xml += QStringLiteral("<w:rPr><w:b/></w:rPr>");
        // A paragraph that ends a section holds that section's sectPr, written with the break that
        // began the section; its own break type then becomes the start of the next. For A, then B
        // with a continuous break, then C, B holds section 0 with no w:type and the body's last
        // sectPr holds section 1 as continuous.
        if (p.sectionBreak) {
            xml += sectionProperties(section, startType);
            startType = p.sectionBreak;
            ++section;
        }
        xml += QStringLiteral("</w:pPr>");
        // The page break is a run of its own ahead of the text.
        if (p.pageBreak) xml += QStringLiteral("<w:r><w:br w:type=\"page\"/></w:r>");
        xml += runs(p.text, p.bold);
        xml += QStringLiteral("</w:p>");
    }
    // The last section's properties close the body.
    xml += sectionProperties(section, startType);
    xml += QStringLiteral("</w:body></w:document>");
    return xml.toUtf8();
}

// Builds the whole package and returns it as zip bytes. The per-write vectors are cleared first,
// so a second call does not repeat header parts, relationships or links.
QByteArray DocumentWriter::Write() {
    const Package& package = m_doc.package();
    m_extraParts.clear();
    m_extraRels.clear();
    m_links.clear();

    Parts parts;
    // Changing this order would leave the later steps without the style ids and header references
    // they depend on.
    const QByteArray styles = stylesXml();
    const QByteArray numbering = numberingXml();
    const QByteArray settings = settingsXml();
    const QByteArray document = documentXml();

    // Parts of the template that the document keeps as they are.
    QHash<QString, QString> templateTypes;
    if (package.hasPart(QStringLiteral("[Content_Types].xml"))) {
        const XmlPart types = XmlPart::Parse(package.part(QStringLiteral("[Content_Types].xml")),
                                             QStringLiteral("[Content_Types].xml"));
        for (xmlNode* o : XmlPart::Children(
                 types.root(), "http://schemas.openxmlformats.org/package/2006/content-types",
                 "Override")) {
            QString name = XmlPart::Attribute(o, nullptr, "PartName").value_or(QString());
            if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
            templateTypes.insert(name.toLower(),
                                 XmlPart::Attribute(o, nullptr, "ContentType").value_or(QString()));
        }
    }
    std::vector<std::pair<QString, QString>> kept; // (type, part)
    // Font table, theme and web settings are carried over only when the template's main part
    // relates to them, the part exists and the template lists a content type for it, which is
    // reused as is.
    for (const char* type : {"fontTable", "theme", "webSettings"}) {
        const QString name =
            package.relatedPart(m_doc.mainPartName(), kRelBase + QLatin1String(type));
        if (name.isEmpty() || !package.hasPart(name) || !templateTypes.contains(name.toLower()))
            continue;
        kept.emplace_back(QLatin1String(type), name);
    }

    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    const auto override = [&](const QString& part, const QString& type) {
        types += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>").arg(part, type);
    };
    // The main part's content type marks the package as a template or a document.
    override(QStringLiteral("word/document.xml"),
             kWmlBase + (m_doc.isTemplate() ? QStringLiteral("template.main+xml")
                                            : QStringLiteral("document.main+xml")));
    override(QStringLiteral("word/styles.xml"), kWmlBase + QStringLiteral("styles+xml"));
    if (!numbering.isEmpty())
        override(QStringLiteral("word/numbering.xml"), kWmlBase + QStringLiteral("numbering+xml"));
    override(QStringLiteral("word/settings.xml"), kWmlBase + QStringLiteral("settings+xml"));
    for (const auto& [type, name] : kept)
        override(name, templateTypes.value(name.toLower()));
    // A generated part is a footer when its name contains "footer", else a header.
    for (const auto& [name, data] : m_extraParts)
        override(name, kWmlBase + (name.contains(QStringLiteral("footer"))
                                       ? QStringLiteral("footer+xml")
                                       : QStringLiteral("header+xml")));
    types += QStringLiteral("</Types>");

    QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    const auto rel = [&](const QString& id, const QString& type, const QString& target) {
        rels += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                    .arg(id, kRelBase + type, escaped(target));
    };
    // Fixed ids: rId1 styles, rId2 numbering (absent when there is none), rId3 settings, kept
    // parts from rId4 on, and rIdHF1 onward for headers and footers, matching the r:id values
    // sectionProperties wrote.
    rel(QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml"));
    if (!numbering.isEmpty())
        rel(QStringLiteral("rId2"), QStringLiteral("numbering"), QStringLiteral("numbering.xml"));
    rel(QStringLiteral("rId3"), QStringLiteral("settings"), QStringLiteral("settings.xml"));
    int n = 4;
    for (const auto& [type, name] : kept)
        rel(QStringLiteral("rId%1").arg(n++), type,
            name.startsWith(QStringLiteral("word/")) ? name.mid(5) : QLatin1Char('/') + name);
    for (std::size_t i = 0; i < m_extraRels.size(); ++i)
        rel(QStringLiteral("rIdHF%1").arg(i + 1), m_extraRels[i].first, m_extraRels[i].second);
    rels += QStringLiteral("</Relationships>");

    // Kept parts are copied byte for byte from the template; the header and footer parts are moved
    // out of m_extraParts, which the next Write clears.
    parts.emplace_back(QStringLiteral("[Content_Types].xml"), types.toUtf8());
    parts.emplace_back(
        QStringLiteral("_rels/.rels"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                   "officeDocument\" Target=\"word/document.xml\"/></Relationships>"));
    parts.emplace_back(QStringLiteral("word/document.xml"), document);
    parts.emplace_back(QStringLiteral("word/_rels/document.xml.rels"), rels.toUtf8());
    parts.emplace_back(QStringLiteral("word/styles.xml"), styles);
    if (!numbering.isEmpty()) parts.emplace_back(QStringLiteral("word/numbering.xml"), numbering);
    parts.emplace_back(QStringLiteral("word/settings.xml"), settings);
    for (const auto& [type, name] : kept)
        parts.emplace_back(name, package.part(name));
    for (auto& part : m_extraParts)
        parts.push_back(std::move(part));
    return PackageWriter::Zip(parts);
}

} // namespace korvel::word
