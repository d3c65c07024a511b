#include "platform/xml/XmlDocument.h"

#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/common/RegularFile.h"
#include "platform/xml/DocumentData.h"
#include "platform/xml/ErrorCollector.h"
#include "platform/xml/XmlLibrary.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::xml {
namespace {

// Internal entities are substituted while parsing (NOENT): only then does
// libxml2 bound their amplification, and the text they stand for is bounded
// further by the parse's EntityBudget; left as references they would expand
// without limit whenever text is read. External ones stay refused by the
// entity loader.
// Attribute values that the DTD supplies (defaults, #FIXED) are filled in.
// A text of fewer than 16 bytes (an ID, a short name) is kept inside its own
// node rather than in an allocation of its own (COMPACT): the node's text is
// the same to every reader; the layer's writes replace such a text without
// freeing it, as libxml2's own content setters do.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_COMPACT;

// How the DTD declares an element's content: element content (whitespace
// between the children is markup, not text), or anything else.
enum class Content { Undeclared, ElementOnly, Other };

Content declaredContent(xmlDocPtr doc, xmlNodePtr element) {
    if (!element->name) return Content::Undeclared;
    for (xmlDtdPtr dtd : {doc->intSubset, doc->extSubset}) {
        if (!dtd) continue;
        const xmlElementPtr decl = xmlGetDtdElementDesc(dtd, element->name);
        if (!decl || decl->etype == XML_ELEMENT_TYPE_UNDEFINED) continue;
        if (decl->etype == XML_ELEMENT_TYPE_ANY) return Content::Undeclared;
        return decl->etype == XML_ELEMENT_TYPE_ELEMENT ? Content::ElementOnly : Content::Other;
    }
    return Content::Undeclared;
}

bool isBlankText(xmlNodePtr node) {
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(node);
}

// Whitespace between elements yields no nodes: callers walk the children of
// containers and expect elements only. Only whitespace that is
// layout goes: where the DTD declares element content, or, for an element it
// does not declare, where the element holds elements and no other text. Text
// in mixed content and under xml:space="preserve" stays as written.
//
// xml:space is inherited: each element's setting is read once on the way down
// (-1 none, 0 default, 1 preserve), as xmlNodeGetSpacePreserve reads it.
void dropBlankTexts(xmlDocPtr doc) {
    struct Pending {
        xmlNodePtr node;
        int inheritedSpace;
    };
    // How the DTD declares each element name met (names are the parser's
    // dictionary pointers: one name may take several entries, none is wrong).
    std::vector<std::pair<const xmlChar*, Content>> declared;
    const auto contentOf = [&](xmlNodePtr element) {
        for (const auto& [name, content] : declared)
            if (name == element->name) return content;
        const Content content = declaredContent(doc, element);
        if (declared.size() < 64) declared.emplace_back(element->name, content);
        return content;
    };
    std::vector<Pending> stack{{reinterpret_cast<xmlNodePtr>(doc), -1}};
    while (!stack.empty()) {
        const auto [node, inheritedSpace] = stack.back();
        stack.pop_back();
        bool hasElementChild = false;
        bool hasOtherText = false;
        for (xmlNodePtr c = node->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) hasElementChild = true;
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && !isBlankText(c))
                hasOtherText = true;
        }
        // Only an element with elements in it needs its setting: for itself
        // and for them.
        int space = inheritedSpace;
        if (hasElementChild && node->type == XML_ELEMENT_NODE) {
            if (xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("space"),
                                              XML_XML_NAMESPACE)) {
                if (xmlStrEqual(value, reinterpret_cast<const xmlChar*>("preserve")))
                    space = 1;
                else if (xmlStrEqual(value, reinterpret_cast<const xmlChar*>("default")))
                    space = 0;
                xmlFree(value);
            }
        }
        bool drop = false;
        if (node->type == XML_DOCUMENT_NODE) {
            drop = true;
        } else if (hasElementChild && space != 1) {
            const Content content = contentOf(node);
            drop = content == Content::ElementOnly ||
                   (content == Content::Undeclared && !hasOtherText);
        }
        xmlNodePtr c = node->children;
        while (c) {
            xmlNodePtr next = c->next;
            if (drop && isBlankText(c)) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            } else if (c->type == XML_ELEMENT_NODE) {
                stack.push_back({c, space});
            }
            c = next;
        }
    }
}

// How much of the failing line the report quotes on either side of the error:
// a document may be one line of many megabytes.
constexpr qsizetype kExcerptReach = 60;

// The text of the line around the column, cut to a short excerpt; lineStart is
// the line's position in the file.
QString excerptOf(const QByteArray& bytes, long line, long column, long& lineStart) {
    lineStart = 0;
    if (line <= 0) return {};
    long current = 1;
    qsizetype pos = 0;
    while (current < line) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) return {};
        pos = nl + 1;
        ++current;
    }
    qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) end = bytes.size();
    if (end > pos && bytes[end - 1] == '\r') --end;
    lineStart = static_cast<long>(pos);
    const qsizetype at = pos + std::max<qsizetype>(0, column - 1);
    qsizetype from = std::max(pos, at - kExcerptReach);
    qsizetype to = std::min(end, std::max(at, from) + kExcerptReach);
    // Whole characters only: no excerpt starts or ends inside a UTF-8 sequence.
    while (from < to && (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
        ++from;
    while (to < end && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80)
        ++to;
    QString text = QString::fromUtf8(bytes.constData() + from, to - from);
    if (from > pos) text.prepend(QStringLiteral("..."));
    if (to < end) text.append(QStringLiteral("..."));
    return text;
}

// Parser reasons end with a line break, as the reports that show them expect;
// a reason of several lines becomes one, so that the report keeps its layout.
QString asReason(const QString& message) {
    QString reason = message.trimmed();
    reason.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    reason.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return reason + QStringLiteral("\r\n");
}

ParseError errorFrom(const CollectedError& e, const QByteArray& bytes, const QString& url) {
    ParseError pe;
    pe.errorCode = e.code;
    pe.reason = asReason(e.message);
    pe.line = e.line;
    pe.linepos = e.column;
    long lineStart = 0;
    pe.srcText = excerptOf(bytes, e.line, e.column, lineStart);
    pe.filepos = e.line > 0 ? lineStart + (e.column > 0 ? e.column - 1 : 0) : 0;
    pe.url = url;
    return pe;
}

bool isHttpAddress(const QString& source) {
    return source.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           source.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

} // namespace

Document Document::New() {
    return Document(std::make_shared<DocumentData>());
}

DocumentData& Document::data() const {
    if (!m_data)
        throw Error(errors::ObjectNotSet,
                    QStringLiteral("Object variable or With block variable not set"),
                    QStringLiteral("DOMDocument"));
    return *m_data;
}

bool Document::validateOnParse() const {
    return data().validateOnParse;
}
void Document::setValidateOnParse(bool on) {
    data().validateOnParse = on;
}
bool Document::async() const {
    return data().async;
}
void Document::setAsync(bool on) {
    data().async = on;
}
void Document::setTransferTimeout(int milliseconds) {
    data().transferTimeoutMs = milliseconds;
}
const ParseError& Document::parseError() const {
    return data().parseError;
}

namespace {

// The first error that fails a load: warnings do not, and a document without
// a type declaration is checked for well-formedness only.
const CollectedError* firstError(xmlDocPtr parsed, const ErrorCollector& collector) {
    const bool hasDtd = parsed && (parsed->intSubset || parsed->extSubset);
    for (const auto& e : collector.errors()) {
        if (e.level < XML_ERR_ERROR) continue;
        if (!hasDtd && e.code == XML_DTD_NO_DTD) continue;
        return &e;
    }
    return nullptr;
}

bool failedParse(xmlParserCtxtPtr ctxt, xmlDocPtr parsed, const ErrorCollector& collector,
                 bool validate) {
    const bool hasDtd = parsed && (parsed->intSubset || parsed->extSubset);
    return !parsed || !ctxt->wellFormed || firstError(parsed, collector) ||
           (validate && hasDtd && !ctxt->valid);
}

// Parses bytes into d; on failure fills d.parseError and leaves d empty.
// A document read from a file may use a DTD file in its own folder (dtdFolder).
// With keep false the parse only decides: what it built is freed at once,
// and the document keeps its tree.
bool parseInto(DocumentData& d, const QByteArray& bytes, const QString& url,
               const QString& dtdFolder = {}, bool keep = true) {
    d.parseError = {};
    ErrorCollector collector;
    const LocalDtdScope dtdScope(dtdFolder);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        d.parseError.errorCode = XML_ERR_NO_MEMORY;
        d.parseError.reason = asReason(QStringLiteral("Out of memory."));
        d.parseError.url = url;
        d.adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        return false;
    }
    const EntityBudget budget(ctxt);
    int options = kParseOptions;
    if (d.validateOnParse) options |= XML_PARSE_DTDVALID;
    const QByteArray urlBytes = url.toUtf8();
    xmlDocPtr parsed =
        xmlCtxtReadMemory(ctxt, bytes.constData(), static_cast<int>(bytes.size()),
                          urlBytes.isEmpty() ? nullptr : urlBytes.constData(), nullptr, options);
    const CollectedError* first = firstError(parsed, collector);
    const bool failed = failedParse(ctxt, parsed, collector, d.validateOnParse);
    xmlFreeParserCtxt(ctxt);
    if (failed) {
        if (first) {
            d.parseError = errorFrom(*first, bytes, url);
        } else {
            d.parseError.errorCode = XML_ERR_DOCUMENT_EMPTY;
            d.parseError.reason = asReason(QStringLiteral("The document could not be parsed."));
            d.parseError.url = url;
        }
        if (parsed) xmlFreeDoc(parsed);
        if (keep) d.adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        return false;
    }
    if (!keep) {
        xmlFreeDoc(parsed);
        return true;
    }
    dropBlankTexts(parsed);
    // The parser's own ID table has served validation; lookups go through the
    // layer's index (DocumentData), so the second table of every ID goes.
    if (parsed->ids) {
        xmlFreeIDTable(static_cast<xmlIDTablePtr>(parsed->ids));
        parsed->ids = nullptr;
    }
    d.adopt(parsed);
    return true;
}

// An element that a streaming check validates without building it: the node
// and its attributes live only while the element is open, in storage that the
// next element at the same depth takes over.
struct LightElement {
    xmlNode node;
    std::vector<xmlAttr> attributes;
    std::vector<std::string> values;
};

// The values of ID attributes met, each kept once: the check's own table,
// which holds them back to back in one text and finds them by a hash of
// their bytes, as many as the document has paragraphs without an
// allocation or a dictionary entry for each.
class IdValues {
public:
    // False when the value was there already.
    bool insert(std::string_view value) {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        std::size_t at = slotOf(value);
        if (m_slots[at].length != kEmpty) return false;
        m_slots[at] = {m_text.size(), value.size()};
        m_text.append(value);
        ++m_count;
        return true;
    }
    bool contains(std::string_view value) const {
        return !m_slots.empty() && m_slots[slotOf(value)].length != kEmpty;
    }

private:
    static constexpr std::size_t kEmpty = std::size_t(-1);
    struct Slot {
        std::size_t from = 0;
        std::size_t length = kEmpty;
    };
    std::string_view textOf(const Slot& slot) const {
        return std::string_view(m_text).substr(slot.from, slot.length);
    }
    // The value's slot, or the empty one where it would go.
    std::size_t slotOf(std::string_view value) const {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = std::hash<std::string_view>{}(value)&mask;
        while (m_slots[at].length != kEmpty && textOf(m_slots[at]) != value)
            at = (at + 1) & mask;
        return at;
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
        for (const Slot& slot : old)
            if (slot.length != kEmpty) m_slots[slotOf(textOf(slot))] = slot;
    }
    std::string m_text;
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// One element name's declaration and those of its attributes, as the
// validator looks them up (the internal subset first, then the external).
struct NameDeclarations {
    const xmlChar* name = nullptr;
    bool declared = false;
    std::vector<std::pair<const xmlChar*, xmlAttributePtr>> attributes;
};

// What a streaming check keeps while it reads: for each open element, whether
// it went to the validator and whether it is a light one.
struct StreamState {
    struct Open {
        bool pushed;
        bool light;
    };
    std::vector<Open> open;
    // One for each open element, at its depth: a light element, or the shell
    // the validator names a built element by (a failed parse frees the built
    // ones before the validator lets go of them).
    std::vector<std::unique_ptr<LightElement>> storage;
    std::string qname;
    // Met something whose validity only a load's own tree decides.
    bool needsTree = false;
    // What the type declaration says of each element name met, and of each
    // of its attributes met (names are the parser's dictionary pointers).
    std::vector<NameDeclarations> declarations;
    // The values of the ID attributes of light elements, which the check
    // keeps itself; a built element's go to the parser's table as a load's do.
    IdValues ids;
};

StreamState& streamState(xmlParserCtxtPtr ctxt) {
    return *static_cast<StreamState*>(ctxt->_private);
}

NameDeclarations& declarationsOf(xmlParserCtxtPtr ctxt, StreamState& state,
                                 const xmlChar* localname) {
    for (NameDeclarations& known : state.declarations)
        if (known.name == localname) return known;
    NameDeclarations& made = state.declarations.emplace_back();
    made.name = localname;
    for (xmlDtdPtr dtd : {ctxt->myDoc->intSubset, ctxt->myDoc->extSubset}) {
        const xmlElementPtr e = dtd ? xmlGetDtdQElementDesc(dtd, localname, nullptr) : nullptr;
        made.declared = made.declared || (e && e->etype != XML_ELEMENT_TYPE_UNDEFINED);
    }
    return made;
}

xmlAttributePtr attributeDeclaration(xmlParserCtxtPtr ctxt, NameDeclarations& element,
                                     const xmlChar* name) {
    for (const auto& [known, declaration] : element.attributes)
        if (known == name) return declaration;
    xmlAttributePtr declaration = xmlGetDtdAttrDesc(ctxt->myDoc->intSubset, element.name, name);
    if (!declaration && ctxt->myDoc->extSubset)
        declaration = xmlGetDtdAttrDesc(ctxt->myDoc->extSubset, element.name, name);
    element.attributes.emplace_back(name, declaration);
    return declaration;
}

// A name in ASCII alone, which every edition of XML takes as a name.
bool isAsciiName(std::string_view value) {
    const auto start = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    };
    if (value.empty() || !start(value.front())) return false;
    for (const char c : value)
        if (!start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

// Validates an attribute of a light element that the validator would find
// valid by its declaration alone: plain text (CDATA), or an ID that is an
// ASCII name and not yet taken, which the check's own table takes. False
// where the validator's own check must decide; taken tells a taken ID.
bool validatedByDeclaration(xmlParserCtxtPtr ctxt, StreamState& state, xmlAttributePtr declaration,
                            std::string_view value, bool& taken) {
    if (!declaration || declaration->def == XML_ATTRIBUTE_FIXED) return false;
    if (declaration->atype == XML_ATTRIBUTE_CDATA) return true;
    if (declaration->atype != XML_ATTRIBUTE_ID || (ctxt->myDoc->properties & XML_DOC_OLD10) ||
        !isAsciiName(value))
        return false;
    taken = !state.ids.insert(value);
    return true;
}

bool streamValidates(xmlParserCtxtPtr ctxt) {
    return ctxt->validate && ctxt->wellFormed && ctxt->myDoc && ctxt->myDoc->intSubset;
}

const xmlChar* qualifiedName(StreamState& state, const xmlChar* prefix, const xmlChar* localname) {
    if (!prefix) return localname;
    state.qname.assign(reinterpret_cast<const char*>(prefix));
    state.qname += ':';
    state.qname += reinterpret_cast<const char*>(localname);
    return reinterpret_cast<const xmlChar*>(state.qname.c_str());
}

void streamStartDocument(void* ctx) {
    xmlSAX2StartDocument(ctx);
    // The parser's own streaming mode: IDs and references are kept by name,
    // so that they outlive the elements that held them.
    static_cast<xmlParserCtxtPtr>(ctx)->parseMode = XML_PARSE_READER;
}

// The storage of the element that opens at the next depth, cleared.
LightElement& nextSlot(xmlParserCtxtPtr ctxt, StreamState& state, const xmlChar* name) {
    const std::size_t depth = state.open.size();
    if (depth == state.storage.size()) state.storage.push_back(std::make_unique<LightElement>());
    LightElement& e = *state.storage[depth];
    std::memset(&e.node, 0, sizeof e.node);
    e.node.type = XML_ELEMENT_NODE;
    e.node.name = name;
    e.node.doc = ctxt->myDoc;
    return e;
}

// The attributes an element start hands over: the DTD's defaults count too.
int attributeCount(xmlParserCtxtPtr ctxt, int nbAttributes, int nbDefaulted) {
    return (ctxt->loadsubset & XML_COMPLETE_ATTRS) ? nbAttributes : nbAttributes - nbDefaulted;
}

// An element inside the root without namespaces is validated from what the
// parser hands over, as a load validates the element it builds: each
// attribute against its declaration (IDs and references noted by name), then
// the element's declaration and required attributes. Everything else is
// built as a load builds it.
bool startLightElement(xmlParserCtxtPtr ctxt, StreamState& state, const xmlChar* localname,
                       const xmlChar* prefix, int nbNamespaces, int count,
                       const xmlChar** attributes) {
    if (prefix || nbNamespaces > 0 || !ctxt->node || ctxt->node->type != XML_ELEMENT_NODE ||
        !streamValidates(ctxt))
        return false;
    for (int i = 0; i < count; ++i)
        if (attributes[i * 5 + 1]) return false;
    LightElement& e = nextSlot(ctxt, state, localname);
    e.node.parent = ctxt->node;
    e.node.line = static_cast<unsigned short>(std::min(ctxt->input ? ctxt->input->line : 0, 65535));
    const auto n = static_cast<std::size_t>(count);
    e.attributes.resize(n);
    if (e.values.size() < n) e.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const xmlChar** a = attributes + i * 5;
        xmlAttr& attr = e.attributes[i];
        std::memset(&attr, 0, sizeof attr);
        attr.type = XML_ATTRIBUTE_NODE;
        attr.name = a[0];
        attr.parent = &e.node;
        attr.doc = ctxt->myDoc;
        attr.next = i + 1 < n ? &e.attributes[i + 1] : nullptr;
    }
    e.node.properties = n ? e.attributes.data() : nullptr;
    NameDeclarations& declarations = declarationsOf(ctxt, state, localname);
    for (std::size_t i = 0; i < n; ++i) {
        const xmlChar** a = attributes + i * 5;
        const std::string_view value(reinterpret_cast<const char*>(a[3]),
                                     static_cast<std::size_t>(a[4] - a[3]));
        bool taken = false;
        if (validatedByDeclaration(ctxt, state, attributeDeclaration(ctxt, declarations, a[0]),
                                   value, taken)) {
            // A taken ID fails the check; the load's parse gives its words.
            if (taken) ctxt->valid = 0;
            continue;
        }
        e.values[i].assign(value);
        ctxt->valid &=
            xmlValidateOneAttribute(&ctxt->vctxt, ctxt->myDoc, &e.node, &e.attributes[i],
                                    reinterpret_cast<const xmlChar*>(e.values[i].c_str()));
    }
    nodePush(ctxt, &e.node);
    ctxt->valid &= xmlValidatePushElement(&ctxt->vctxt, ctxt->myDoc, &e.node, localname);
    // With the element open to the validator, this checks all but its
    // content, which the validator follows as it comes.
    ctxt->valid &= xmlValidateOneElement(&ctxt->vctxt, ctxt->myDoc, &e.node);
    state.open.push_back({true, true});
    return true;
}

// Each element is validated as it is read: its place in its parent's content
// model is checked as it comes instead of from the parent's finished children.
void streamStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                        const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                        int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    StreamState& state = streamState(ctxt);
    // An element the type declaration does not declare (an attribute list
    // alone declares none): the load's own parse gives the verdict and its
    // words.
    const auto declaredIn = [&](xmlDtdPtr dtd) {
        const xmlElementPtr e = dtd ? xmlGetDtdQElementDesc(dtd, localname, prefix) : nullptr;
        return e && e->etype != XML_ELEMENT_TYPE_UNDEFINED;
    };
    if (streamValidates(ctxt) &&
        !(prefix ? declaredIn(ctxt->myDoc->intSubset) || declaredIn(ctxt->myDoc->extSubset)
                 : declarationsOf(ctxt, state, localname).declared))
        state.needsTree = true;
    if (startLightElement(ctxt, state, localname, prefix, nbNamespaces,
                          attributeCount(ctxt, nbAttributes, nbDefaulted), attributes))
        return;
    xmlNodePtr parent = ctxt->node;
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                          nbDefaulted, attributes);
    xmlNodePtr element = ctxt->node;
    const bool pushed = element && element != parent && streamValidates(ctxt);
    LightElement& shell = nextSlot(ctxt, state, element ? element->name : localname);
    if (pushed) {
        shell.node.ns = element->ns;
        ctxt->valid &= xmlValidatePushElement(&ctxt->vctxt, ctxt->myDoc, &shell.node,
                                              qualifiedName(state, prefix, localname));
        shell.node.ns = nullptr;
    }
    state.open.push_back({pushed, false});
}

// A built element's own checks (its declaration, its required attributes)
// run as a load runs them; then it goes, and with it everything inside it.
void streamEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                      const xmlChar* uri) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    StreamState& state = streamState(ctxt);
    if (state.open.empty()) return;
    const StreamState::Open open = state.open.back();
    state.open.pop_back();
    xmlNodePtr element = ctxt->node;
    xmlNodePtr shell = &state.storage[state.open.size()]->node;
    if (open.light) {
        ctxt->valid &= xmlValidatePopElement(&ctxt->vctxt, ctxt->myDoc, shell, localname);
        nodePop(ctxt);
        return;
    }
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    if (open.pushed)
        ctxt->valid &= xmlValidatePopElement(&ctxt->vctxt, ctxt->myDoc, shell,
                                             qualifiedName(state, prefix, localname));
    // The root stays: the document keeps its root element, as a load's does.
    if (element && element->parent && element->parent->type != XML_DOCUMENT_NODE) {
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }
}

void streamText(void* ctx, const xmlChar* text, int length) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    StreamState& state = streamState(ctxt);
    if (!state.open.empty() && state.open.back().pushed && streamValidates(ctxt))
        ctxt->valid &= xmlValidatePushCData(&ctxt->vctxt, text, length);
}

// A load counts comments, instructions and sections of text among an
// element's children (an element declared empty may hold none of them); the
// validator that follows the content as it comes does not see them.
void streamCData(void* ctx, const xmlChar*, int) {
    streamState(static_cast<xmlParserCtxtPtr>(ctx)).needsTree = true;
}

void streamComment(void* ctx, const xmlChar* text) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (ctxt->node)
        streamState(ctxt).needsTree = true;
    else
        xmlSAX2Comment(ctx, text);
}

void streamInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (ctxt->node)
        streamState(ctxt).needsTree = true;
    else
        xmlSAX2ProcessingInstruction(ctx, target, data);
}

bool declaresGeneralEntities(xmlDocPtr doc) {
    return doc && ((doc->intSubset && doc->intSubset->entities) ||
                   (doc->extSubset && doc->extSubset->entities));
}

// Whether an ID of a built element (in the parser's table) is also one of a
// light element's (in the check's): a load would find it taken.
bool idsMeetAcrossTables(xmlDocPtr parsed, const IdValues& ids) {
    if (!parsed || !parsed->ids) return false;
    struct Scan {
        const IdValues& ids;
        bool met = false;
    } scan{ids};
    xmlHashScan(
        static_cast<xmlHashTablePtr>(parsed->ids),
        [](void*, void* data, const xmlChar* name) {
            auto& s = *static_cast<Scan*>(data);
            if (name) s.met = s.met || s.ids.contains(reinterpret_cast<const char*>(name));
        },
        &scan);
    return scan.met;
}

// Whether the bytes would load, decided by reading them once without
// building their tree: each element is validated as it is read and forgotten
// once read, so that the check needs little memory and little time. A
// refusal is then reported by a load's own parse (errors are rare, and the
// report is the load's word for word); so is a document that declares
// general entities, whose replacement content a load validates only within
// the tree it builds, or one with comments, instructions or sections of text
// inside its root.
bool streamingWouldLoad(DocumentData& d, const QByteArray& bytes, const QString& url,
                        const QString& dtdFolder) {
    bool loads = false;
    bool decided = false;
    {
        ErrorCollector collector;
        const LocalDtdScope dtdScope(dtdFolder);
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt) return false;
        StreamState state;
        ctxt->_private = &state;
        ctxt->sax->startDocument = streamStartDocument;
        ctxt->sax->startElementNs = streamStartElement;
        ctxt->sax->endElementNs = streamEndElement;
        ctxt->sax->characters = streamText;
        ctxt->sax->ignorableWhitespace = streamText;
        ctxt->sax->cdataBlock = streamCData;
        ctxt->sax->comment = streamComment;
        ctxt->sax->processingInstruction = streamInstruction;
        const EntityBudget budget(ctxt);
        int options = kParseOptions;
        if (d.validateOnParse) options |= XML_PARSE_DTDVALID;
        const QByteArray urlBytes = url.toUtf8();
        // What xmlCtxtReadMemory does, but for the end: the document of a failed
        // parse stays until the validator has let go of the elements still open.
        xmlCtxtReset(ctxt);
        xmlParserInputBufferPtr input = xmlParserInputBufferCreateMem(
            bytes.constData(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
        xmlParserInputPtr stream =
            input ? xmlNewIOInputStream(ctxt, input, XML_CHAR_ENCODING_NONE) : nullptr;
        if (!stream) {
            if (input) xmlFreeParserInputBuffer(input);
            xmlFreeParserCtxt(ctxt);
            return parseInto(d, bytes, url, dtdFolder, false);
        }
        inputPush(ctxt, stream);
        xmlCtxtUseOptions(ctxt, options);
        if (!urlBytes.isEmpty() && ctxt->input && !ctxt->input->filename)
            ctxt->input->filename = reinterpret_cast<char*>(
                xmlStrdup(reinterpret_cast<const xmlChar*>(urlBytes.constData())));
        xmlParseDocument(ctxt);
        xmlDocPtr parsed = ctxt->myDoc;
        ctxt->myDoc = nullptr;
        loads =
            parsed && ctxt->wellFormed && !failedParse(ctxt, parsed, collector, d.validateOnParse);
        decided = loads && !state.needsTree && !declaresGeneralEntities(parsed) &&
                  !idsMeetAcrossTables(parsed, state.ids);
        // A parse that stopped early leaves elements open to the validator.
        while (ctxt->vctxt.vstateNr > 0)
            xmlValidatePopElement(&ctxt->vctxt, parsed, nullptr, nullptr);
        // It may also leave elements built inside a light one hanging from
        // that one's shell, outside the document: they go with the shell.
        for (const std::unique_ptr<LightElement>& slot : state.storage) {
            if (!slot || !slot->node.children) continue;
            xmlNodePtr built = slot->node.children;
            slot->node.children = nullptr;
            slot->node.last = nullptr;
            for (xmlNodePtr n = built; n; n = n->next)
                n->parent = nullptr;
            xmlFreeNodeList(built);
        }
        // The validator's stack is its user's to free, as the text reader does.
        xmlFree(ctxt->vctxt.vstateTab);
        ctxt->vctxt.vstateTab = nullptr;
        ctxt->vctxt.vstateMax = 0;
        xmlFreeParserCtxt(ctxt);
        if (parsed) xmlFreeDoc(parsed);
    }
    if (decided) {
        d.parseError = {};
        return true;
    }
    return parseInto(d, bytes, url, dtdFolder, false);
}

bool fail(DocumentData& d, long code, const QString& reason, const QString& url) {
    d.adopt(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    d.parseError = {};
    d.parseError.errorCode = code;
    d.parseError.reason = asReason(reason);
    d.parseError.url = url;
    return false;
}

bool fetch(DocumentData& d, const QString& address, QByteArray& body) {
    if (!QCoreApplication::instance())
        return fail(d, XML_IO_NETWORK_ATTEMPT, QStringLiteral("No network access is available."),
                    address);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(d.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    bool timedOut = false;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The limit holds for the whole transfer too: a server that sends a
        // byte now and then never stalls it.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
            timedOut = true;
            reply->abort();
        });
        if (d.transferTimeoutMs > 0) deadline.start(d.transferTimeoutMs);
        // The load is synchronous for the user: no input reaches the windows meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = true;
    if (timedOut) {
        ok = fail(d, XML_IO_NETWORK_ATTEMPT,
                  QStringLiteral("The server did not finish its answer in time."), address);
    } else if (reply->error() != QNetworkReply::NoError) {
        ok = fail(d, -static_cast<long>(reply->error()), reply->errorString(), address);
    } else if (status >= 400) {
        ok = fail(d, -status,
                  QStringLiteral("The server answered %1 %2.")
                      .arg(status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()),
                  address);
    } else {
        body = reply->readAll();
    }
    delete reply;
    return ok;
}

} // namespace

bool Document::load(const QString& source) {
    DocumentData& d = data();
    QByteArray bytes;
    if (isHttpAddress(source)) {
        if (!fetch(d, source, bytes)) return false;
        return parseInto(d, bytes, source);
    }
    QString path = source;
    if (source.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        path = QUrl(source).toLocalFile();
    if (!QFileInfo::exists(path))
        return fail(d, XML_IO_ENOENT, QStringLiteral("The system cannot find the file specified."),
                    source);
    QString reason;
    const auto content = ReadRegularFile(path, &reason);
    if (!content)
        return fail(d, XML_IO_EACCES, QStringLiteral("The file cannot be read: ") + reason, source);
    return parseInto(d, *content, source, QFileInfo(path).absolutePath());
}

bool Document::loadBytes(const QByteArray& bytes, const QString& url) {
    return parseInto(data(), bytes, url);
}

bool Document::loadBytesOfFile(const QByteArray& bytes, const QString& path) {
    return parseInto(data(), bytes, path, QFileInfo(path).absolutePath());
}

bool Document::wouldLoadBytesOfFile(const QByteArray& bytes, const QString& path) {
    return streamingWouldLoad(data(), bytes, path, QFileInfo(path).absolutePath());
}

bool Document::loadXML(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The text is already decoded: an encoding named in its declaration no longer applies.
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        const qsizetype enc = bytes.indexOf("encoding", 0);
        if (end > 0 && enc > 0 && enc < end) {
            QByteArray decl = bytes.left(end);
            decl.truncate(enc);
            bytes = decl + bytes.mid(end);
        }
    }
    return parseInto(data(), bytes, {});
}

void Document::save(const QString& path) const {
    WriteFileAtomically(path, saveBytes());
}

namespace {

// The serialiser hands its output over in pieces of a few kilobytes: they go
// straight into the text the save returns.
int appendOutput(void* context, const char* buffer, int length) {
    static_cast<QByteArray*>(context)->append(buffer, length);
    return length;
}

// libxml2's formatted dump of a document in UTF-8, written here for the
// documents the program keeps: a type declaration (written by libxml2
// itself) and one root with elements, attributes and texts beneath it,
// without namespaces. Its rules are those of libxml2's serialiser: an
// element none of whose children is text is laid out one child a line,
// indented two blanks a level (up to 30 levels); an element without
// children is closed at once; texts escape <, >, & and carriage returns,
// attribute values also quotes, line feeds and tabs, and characters beyond
// ASCII stay as they are. Anything else (a comment, an instruction, a
// section of text, an entity reference, a namespace, libxml2's layout
// settings changed) leaves the whole document to libxml2.
class PlainWriter {
public:
    explicit PlainWriter(QByteArray& out) : m_out(out) {}
    ~PlainWriter() { settle(); }

    // False, with the output left empty, where libxml2 must write it.
    bool writeDocument(xmlDocPtr doc) {
        if (xmlIndentTreeOutput != 1 || xmlSaveNoEmptyTags != 0 || !xmlTreeIndentString ||
            std::strcmp(xmlTreeIndentString, "  ") != 0)
            return false;
        const char* version = doc->version ? reinterpret_cast<const char*>(doc->version) : "1.0";
        if (std::strchr(version, '"')) return false;
        xmlNodePtr root = nullptr;
        for (xmlNodePtr child = doc->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE && !root)
                root = child;
            else if (child->type != XML_DTD_NODE)
                return false;
        }
        m_doc = doc;
        put("<?xml version=\"");
        put(version);
        put("\" encoding=\"UTF-8\"");
        if (doc->standalone == 0) put(" standalone=\"no\"");
        if (doc->standalone == 1) put(" standalone=\"yes\"");
        put("?>\n");
        for (xmlNodePtr child = doc->children; child; child = child->next) {
            if (child->type == XML_DTD_NODE ? !writeDeclaration(child)
                                            : !writeElement(child, 0, true)) {
                m_at = m_end = nullptr;
                m_out.clear();
                return false;
            }
            put('\n');
        }
        return true;
    }

private:
    bool writeDeclaration(xmlNodePtr dtd) {
        settle();
        xmlSaveCtxtPtr save =
            xmlSaveToIO(appendOutput, nullptr, &m_out, nullptr, XML_SAVE_FORMAT | XML_SAVE_AS_XML);
        if (!save) return false;
        const long written = xmlSaveTree(save, dtd);
        return xmlSaveClose(save) >= 0 && written >= 0;
    }

    // The text is written into the output's own storage, which is taken in
    // large steps and cut to what was written once the writer is done.
    void reserve(std::size_t more) {
        const qsizetype used = m_at ? m_at - m_out.data() : m_out.size();
        if (m_at && more <= std::size_t(m_end - m_at)) return;
        const qsizetype room = std::max<qsizetype>(
            {m_out.capacity(), 2 * m_out.size(), used + static_cast<qsizetype>(more) + 65536});
        m_out.resize(room);
        m_at = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    void settle() {
        if (m_at) m_out.truncate(m_at - m_out.data());
        m_at = m_end = nullptr;
    }
    void put(const char* text, std::size_t length) {
        reserve(length);
        std::memcpy(m_at, text, length);
        m_at += length;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(const xmlChar* text) { put(reinterpret_cast<const char*>(text)); }
    void put(char c) {
        reserve(1);
        *m_at++ = c;
    }

    void indent(int level) {
        const std::size_t blanks = 2 * static_cast<std::size_t>(std::min(level, 30));
        reserve(blanks);
        std::memset(m_at, ' ', blanks);
        m_at += blanks;
    }

    void escaped(const xmlChar* text, bool attribute) {
        const char* from = reinterpret_cast<const char*>(text);
        for (const char* at = from;; ++at) {
            const char* entity = nullptr;
            switch (*at) {
            case 0:
                put(from, static_cast<std::size_t>(at - from));
                return;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '&':
                entity = "&amp;";
                break;
            case '\r':
                entity = "&#13;";
                break;
            case '"':
                entity = attribute ? "&quot;" : nullptr;
                break;
            case '\n':
                entity = attribute ? "&#10;" : nullptr;
                break;
            case '\t':
                entity = attribute ? "&#9;" : nullptr;
                break;
            default:
                break;
            }
            if (!entity) continue;
            put(from, static_cast<std::size_t>(at - from));
            put(entity);
            from = at + 1;
        }
    }

    bool writeElement(xmlNodePtr element, int level, bool format) {
        if (element->ns || element->nsDef) return false;
        for (xmlNodePtr child = element->children; child && format; child = child->next)
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
                child->type == XML_ENTITY_REF_NODE)
                format = false;
        put('<');
        put(element->name);
        for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
            if (attr->ns || attr->doc != m_doc) return false;
            put(' ');
            put(attr->name);
            put("=\"");
            for (xmlNodePtr text = attr->children; text; text = text->next) {
                if (text->type != XML_TEXT_NODE) return false;
                if (text->content) escaped(text->content, true);
            }
            put('"');
        }
        if (!element->children) {
            put("/>");
            return true;
        }
        put('>');
        if (format) put('\n');
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                if (format) indent(level + 1);
                if (!writeElement(child, level + 1, format)) return false;
            } else if (child->type == XML_TEXT_NODE) {
                if (child->content) {
                    if (child->name == xmlStringTextNoenc)
                        put(child->content);
                    else
                        escaped(child->content, false);
                }
            } else {
                return false;
            }
            if (format) put('\n');
        }
        if (format) indent(level);
        put("</");
        put(element->name);
        put('>');
        return true;
    }

    QByteArray& m_out;
    char* m_at = nullptr;
    char* m_end = nullptr;
    xmlDocPtr m_doc = nullptr;
};

} // namespace

QByteArray Document::saveBytes() const {
    DocumentData& d = data();
    // The bytes are those of libxml2's dump in UTF-8 (xmlDocDumpFormatMemoryEnc),
    // written without its pass through the UTF-8 encoder and its copies: a
    // document that names UTF-8 as its encoding is written as it stands,
    // characters beyond ASCII as they are, and the declaration names UTF-8,
    // whatever encoding the document was read in.
    if (!d.doc)
        throw Error(75, QStringLiteral("The document could not be written."),
                    QStringLiteral("DOMDocument.save"));
    QByteArray bytes;
    bytes.reserve(d.lastSaveSize + d.lastSaveSize / 8 + 4096);
    const xmlChar* ownEncoding = d.doc->encoding;
    d.doc->encoding = reinterpret_cast<const xmlChar*>("UTF-8");
    long written = 0;
    int closed = 0;
    if (!PlainWriter(bytes).writeDocument(d.doc)) {
        xmlSaveCtxtPtr save =
            xmlSaveToIO(appendOutput, nullptr, &bytes, nullptr, XML_SAVE_FORMAT | XML_SAVE_AS_XML);
        written = save ? xmlSaveDoc(save, d.doc) : -1;
        closed = save ? xmlSaveClose(save) : -1;
    }
    d.doc->encoding = ownEncoding;
    if (written < 0 || closed < 0 || bytes.isEmpty())
        throw Error(75, QStringLiteral("The document could not be written."),
                    QStringLiteral("DOMDocument.save"));
    d.lastSaveSize = bytes.size();
    return bytes;
}

QString Document::xml() const {
    DocumentData& d = data();
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(d.doc, &buffer, &size, "UTF-8");
    QString result = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return result;
}

Node Document::asNode() const {
    return Node(m_data, reinterpret_cast<xmlNodePtr>(data().doc));
}

Node Document::documentElement() const {
    xmlNodePtr root = xmlDocGetRootElement(data().doc);
    return root ? Node(m_data, root) : Node();
}

Node Document::nodeFromID(const QString& id) const {
    xmlNodePtr found = data().lookupID(toXml(id));
    return found ? Node(m_data, found) : Node();
}

namespace {
void requireName(const QString& name) {
    const std::string n = toXml(name);
    if (n.empty() || xmlValidateQName(reinterpret_cast<const xmlChar*>(n.c_str()), 0) != 0)
        throw Error(errors::InvalidProcedureCall,
                    QStringLiteral("This name may not contain the '%1' character.").arg(name),
                    QStringLiteral("DOMDocument"));
}
} // namespace

Node Document::createElement(const QString& tagName) {
    requireName(tagName);
    DocumentData& d = data();
    xmlNodePtr node = xmlNewDocNode(
        d.doc, nullptr, reinterpret_cast<const xmlChar*>(toXml(tagName).c_str()), nullptr);
    d.keepDetached(node);
    return Node(m_data, node);
}

Node Document::createAttribute(const QString& name) {
    requireName(name);
    DocumentData& d = data();
    xmlAttrPtr attr =
        xmlNewDocProp(d.doc, reinterpret_cast<const xmlChar*>(toXml(name).c_str()), nullptr);
    auto* node = reinterpret_cast<xmlNodePtr>(attr);
    d.keepDetached(node);
    return Node(m_data, node);
}

Node Document::createTextNode(const QString& text) {
    DocumentData& d = data();
    xmlNodePtr node = xmlNewDocText(d.doc, reinterpret_cast<const xmlChar*>(toXml(text).c_str()));
    d.keepDetached(node);
    return Node(m_data, node);
}

Node Document::createNode(long type, const QString& name, const QString& namespaceURI) {
    DocumentData& d = data();
    const std::string n = toXml(name);
    const auto* xn = reinterpret_cast<const xmlChar*>(n.c_str());
    xmlNodePtr node = nullptr;
    switch (type) {
    case NODE_ELEMENT: {
        Node e = createElement(name);
        if (!namespaceURI.isEmpty()) {
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            const std::string prefix = colon > 0 ? toXml(name.left(colon)) : std::string();
            const std::string uri = toXml(namespaceURI);
            xmlNsPtr ns = xmlNewNs(
                e.raw(), reinterpret_cast<const xmlChar*>(uri.c_str()),
                prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
            xmlSetNs(e.raw(), ns);
            if (colon > 0)
                xmlNodeSetName(
                    e.raw(), reinterpret_cast<const xmlChar*>(toXml(name.mid(colon + 1)).c_str()));
        }
        return e;
    }
    case NODE_ATTRIBUTE:
        return createAttribute(name);
    case NODE_TEXT:
        return createTextNode({});
    case NODE_CDATA_SECTION:
        node = xmlNewCDataBlock(d.doc, nullptr, 0);
        break;
    case NODE_COMMENT:
        node = xmlNewDocComment(d.doc, reinterpret_cast<const xmlChar*>(""));
        break;
    case NODE_PROCESSING_INSTRUCTION:
        requireName(name);
        node = xmlNewDocPI(d.doc, xn, nullptr);
        break;
    default:
        throw Error(errors::InvalidProcedureCall,
                    QStringLiteral("This node type cannot be created."),
                    QStringLiteral("DOMDocument.createNode"));
    }
    d.keepDetached(node);
    return Node(m_data, node);
}

} // namespace korvel::xml
