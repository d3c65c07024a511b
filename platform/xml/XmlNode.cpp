/*
 * Node is a handle that pairs a raw libxml2 node with shared ownership of the document's
 * DocumentData, and every member begins with require, which throws for an empty handle. Attribute
 * edits go through setText and setAttribute. These keep libxml2's ID index in step, report changes
 * through attributeChanged, and move short values into the document's dictionary. Tree edits
 * unlink and relink nodes by hand. They drop subtrees from the document's index and add them back,
 * and they pass removed or copied nodes to keepDetached instead of freeing them. A mark kept in
 * each node's _private field lets callers flag elements and later collect them in document order
 * through takeMarkedElements. Path lookups split on '/' and match qualified names step by step,
 * compared as UTF-8 bytes.
 */
#include "platform/xml/XmlNode.h"

#include "platform/common/Error.h"
#include "platform/xml/DocumentData.h"
#include "platform/xml/XmlDocument.h"

#include <QStringList>

#include <cstring>
#include <libxml/dict.h>
#include <utility>
#include <vector>

#include <libxml/valid.h>

namespace korvel::xml {
namespace {

// The pointer is valid only while s lives and is unchanged.
const xmlChar* x(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Never returns, so callers use it where a branch would otherwise need a return value.
[[noreturn]] void fail(long number, const QString& text, const char* where) {
    throw Error(number, text, QString::fromLatin1(where));
}

// Only these kinds hold a list of child nodes. setText and insertBefore treat every other kind as
// holding its text directly.
bool isContainer(xmlNodePtr n) {
    return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ||
           n->type == XML_DOCUMENT_FRAG_NODE;
}

// Gives prefix, colon and local name when the namespace has a prefix, otherwise the local name
// alone. For example, prefix "a" and name "b" give "a:b".
QString qualifiedName(xmlNodePtr n) {
    QString local = fromXml(n->name);
    if (n->ns && n->ns->prefix) return fromXml(n->ns->prefix) + QLatin1Char(':') + local;
    return local;
}

// Whether the node's qualified name (prefix, colon, local name) is the given
// UTF-8 text; compared byte by byte, as names are looked up many thousand
// times on long documents.
bool hasQualifiedName(xmlNodePtr n, std::string_view name) {
    const char* localName = reinterpret_cast<const char*>(n->name);
    if (!n->ns || !n->ns->prefix) {
        // Walks read an attribute or two of many thousand elements: most
        // names differ in their first byte, and those are not measured.
        if (name.empty() || localName[0] != name[0]) return name.empty() && localName[0] == 0;
        // With an empty name, the line above returns true only when the local name is also empty.
        return name == std::string_view(localName);
    }
    // The name must be exactly prefix, ':', local. For prefix "x" and local "id", only "x:id"
    // passes: its size is 4, which is 1 + 1 + 2.
    const std::string_view local(localName);
    const std::string_view prefix(reinterpret_cast<const char*>(n->ns->prefix));
    return name.size() == prefix.size() + 1 + local.size() &&
           name.substr(0, prefix.size()) == prefix && name[prefix.size()] == ':' &&
           name.substr(prefix.size() + 1) == local;
}

// Scans the attribute list in order and returns the first match. Any non-element, null included,
// has none. An xmlAttr is passed as a node because hasQualifiedName reads only name and ns, which
// libxml2's attribute and node structs share in layout.
xmlAttrPtr findAttribute(xmlNodePtr element, std::string_view name) {
    if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (hasQualifiedName(reinterpret_cast<xmlNodePtr>(a), name)) return a;
    return nullptr;
}

xmlAttrPtr findAttribute(xmlNodePtr element, const QString& name) {
    // The UTF-8 copy lives until the call below returns, so the view it passes stays valid.
    const QByteArray utf8 = name.toUtf8();
    return findAttribute(element, std::string_view(utf8.constData(), utf8.size()));
}

// The value's text where it lies, when one text node holds all of it.
const char* singleTextOf(xmlAttrPtr attr) {
    const xmlNodePtr only = attr->children;
    // Returns null for an empty value or for one split over several nodes, such as text next to an
    // entity reference. Callers then fall back to valueOf.
    if (only && only->type == XML_TEXT_NODE && !only->next && only->content)
        return reinterpret_cast<const char*>(only->content);
    return nullptr;
}

// Joins the value's nodes into one UTF-8 string. The 1 asks libxml2 to put each entity reference's
// text in its place. A null result gives an empty string, and libxml2's buffer is freed once
// copied.
std::string valueOf(xmlAttrPtr attr) {
    xmlChar* v = xmlNodeListGetString(attr->doc, attr->children, 1);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// Short attribute values are a few recurring words ("0", "1", "False"). As the
// parser does, they are kept once each in the document's dictionary rather
// than once per attribute; libxml2 never frees text its dictionary owns.
constexpr int kSharedValueLength = 5;

// Shares the value only when it is one text node of at most 5 bytes in a document with a
// dictionary, and the text is not already the dictionary's. For example, "False" (5 bytes) is
// shared and "Falses" (6) is not.
void shareValue(xmlAttrPtr attr) {
    xmlNodePtr text = attr->children;
    if (!text || text->next || text->type != XML_TEXT_NODE || !text->content || !text->doc ||
        !text->doc->dict || xmlStrlen(text->content) > kSharedValueLength ||
        xmlDictOwns(text->doc->dict, text->content))
        return;
    const xmlChar* shared = xmlDictLookup(text->doc->dict, text->content, -1);
    // If the lookup fails, the node keeps its own copy untouched.
    if (!shared) return;
    // A text the parser keeps inside the node itself has no copy to free.
    if (text->content != reinterpret_cast<xmlChar*>(&text->properties)) xmlFree(text->content);
    text->content = const_cast<xmlChar*>(shared);
    // These fields are where the inline text can lie, so they are reset now that content points
    // into the dictionary.
    text->properties = nullptr;
    text->nsDef = nullptr;
}

// Replaces an attribute's value with plain text (no entity references are read
// from it, unlike libxml2's content setters).
void setAttrText(xmlAttrPtr attr, const std::string& value) {
    // Node never hands out an attribute's inner text nodes (firstChild and childNodes give nothing
    // for attributes), so they are freed outright rather than kept detached.
    xmlFreeNodeList(attr->children);
    attr->children = nullptr;
    attr->last = nullptr;
    xmlNodePtr text = xmlNewDocText(attr->doc, x(value));
    // If the text node cannot be made, the attribute is left with no value nodes, which reads as
    // an empty value.
    if (text) {
        text->parent = reinterpret_cast<xmlNodePtr>(attr);
        attr->children = attr->last = text;
        shareValue(attr);
    }
}

// The node field libxml2 leaves to the program (_private) holds the mark: the
// address of this one byte, or nothing.
const char kMark = 0;
// A node counts as marked exactly when _private equals this address. No content is compared.
void* markValue() {
    return const_cast<char*>(&kMark);
}

// Gives each node of copy the mark of the node it copies; the two trees have
// the same shape, attributes aside (attribute nodes are not marked).
void copyMarks(xmlNodePtr original, xmlNodePtr copy) {
    std::vector<std::pair<xmlNodePtr, xmlNodePtr>> pending{{original, copy}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        // A type mismatch means the two trees' shapes differ here, so this pair and everything
        // below it are skipped.
        if (from->type != to->type) continue;
        if (from->_private == markValue()) to->_private = markValue();
        // An attribute's value nodes are not walked. For other nodes, the paired walk stops at the
        // shorter of the two child lists.
        if (from->type == XML_ATTRIBUTE_NODE) continue;
        for (xmlNodePtr a = from->children, b = to->children; a && b; a = a->next, b = b->next)
            pending.emplace_back(a, b);
    }
}

// Links without libxml2's merging of neighbouring texts, which would free nodes
// that callers still hold.
void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
    child->parent = parent;
    // Inserts before a given sibling. For example, children A, C with before = C become A, child,
    // C. When before was first, child becomes parent->children. The child must already be
    // unlinked.
    if (before) {
        child->next = before;
        child->prev = before->prev;
        if (before->prev)
            before->prev->next = child;
        else
            parent->children = child;
        before->prev = child;
    } else {
        // With no reference node, the child goes after parent->last, or becomes the only child of
        // an empty parent.
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

} // namespace

// Each handle shares ownership of the DocumentData. A null node makes an empty handle, the one
// every member refuses through require.
Node::Node(std::shared_ptr<DocumentData> doc, _xmlNode* node)
    : m_doc(std::move(doc)), m_node(node) {}

// Every member checks this first. It is the throw that fnIsNodeNothing catches to detect an absent
// node.
void Node::require() const {
    if (!m_node)
        fail(errors::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
             "IXMLDOMNode");
}

// libxml2's numbers for the common kinds equal the DOM node type codes, so they pass through. The
// DTD and HTML document kinds are mapped to document type and document.
long Node::nodeType() const {
    require();
    switch (m_node->type) {
    case XML_DTD_NODE:
        return NODE_DOCUMENT_TYPE;
    case XML_HTML_DOCUMENT_NODE:
        return NODE_DOCUMENT;
    default:
        return static_cast<long>(m_node->type);
    }
}

// Elements and attributes give their qualified name, and content kinds give fixed '#' names. Other
// kinds give libxml2's name, such as a processing instruction's target.
QString Node::nodeName() const {
    require();
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        return qualifiedName(m_node);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    case XML_DOCUMENT_FRAG_NODE:
        return QStringLiteral("#document-fragment");
    default:
        return fromXml(m_node->name);
    }
}

QString Node::text() const {
    require();
    return nodeContent(m_node);
}

void Node::setText(const QString& value) {
    require();
    const std::string v = toXml(value);
    // Attributes take a fast in-place update when the value is one text node and not an ID.
    // Otherwise the value is rebuilt around an update of the ID index.
    if (m_node->type == XML_ATTRIBUTE_NODE) {
        auto* attr = reinterpret_cast<xmlAttrPtr>(m_node);
        // Only an ID's old value is needed, to take it out of the index.
        const bool isID = attr->parent && xmlIsID(attr->doc, attr->parent, attr);
        if (!isID && singleTextOf(attr)) {
            // The text node that holds the value takes the new one.
            xmlNodeSetContent(attr->children, x(v));
            shareValue(attr);
            return;
        }
        // The old value is read only for an ID and passed to attributeChanged. For other
        // attributes an empty string is passed.
        const std::string old = isID ? valueOf(attr) : std::string();
        // The ID is removed while the attribute still holds its old value. The new value is
        // registered only after setAttrText has put it in place.
        if (attr->parent && attr->atype == XML_ATTRIBUTE_ID) xmlRemoveID(attr->doc, attr);
        setAttrText(attr, v);
        if (isID) xmlAddID(nullptr, attr->doc, x(v), attr);
        m_doc->attributeChanged(attr, &old);
        return;
    }
    // Text, comment and other leaf nodes hold the text themselves. The content is cleared, and
    // then the new text is appended as given.
    if (!isContainer(m_node)) {
        xmlNodeSetContent(m_node, nullptr);
        xmlNodeAddContent(m_node, x(v));
        return;
    }
    // The old content may still be held by callers: it is detached, not freed.
    xmlNodePtr child = m_node->children;
    while (child) {
        xmlNodePtr next = child->next;
        // The DTD node is kept, so emptying a document's content leaves its DTD in place.
        if (child->type != XML_DTD_NODE) {
            // Each subtree leaves the document's index before it is unlinked. keepDetached then
            // holds it, so other handles to it stay usable.
            m_doc->unindexSubtree(child);
            xmlUnlinkNode(child);
            m_doc->keepDetached(child);
        }
        child = next;
    }
    // An empty value leaves the container with no children. Otherwise one text node is appended,
    // linked by hand so nothing is merged.
    if (!v.empty()) linkChild(m_node, xmlNewDocText(m_node->doc, x(v)), nullptr);
}

Node Node::parentNode() const {
    require();
    return m_node->parent ? Node(m_doc, m_node->parent) : Node();
}

Node Node::firstChild() const {
    require();
    // An attribute's children are its value nodes, which are never exposed, so attributes report
    // no children.
    if (m_node->type == XML_ATTRIBUTE_NODE) return {};
    return m_node->children ? Node(m_doc, m_node->children) : Node();
}

Node Node::lastChild() const {
    require();
    if (m_node->type == XML_ATTRIBUTE_NODE) return {};
    return m_node->last ? Node(m_doc, m_node->last) : Node();
}

Node Node::nextSibling() const {
    require();
    // An attribute's siblings are other attributes. They are not followed here; attributes() lists
    // them instead.
    if (m_node->type == XML_ATTRIBUTE_NODE) return {};
    return m_node->next ? Node(m_doc, m_node->next) : Node();
}

Node Node::previousSibling() const {
    require();
    if (m_node->type == XML_ATTRIBUTE_NODE) return {};
    return m_node->prev ? Node(m_doc, m_node->prev) : Node();
}

bool Node::hasChildNodes() const {
    require();
    return m_node->type != XML_ATTRIBUTE_NODE && m_node->children != nullptr;
}

// The list is a snapshot taken now. Later edits to the tree do not change it.
NodeList Node::childNodes() const {
    require();
    std::vector<Node> nodes;
    if (m_node->type != XML_ATTRIBUTE_NODE)
        for (xmlNodePtr c = m_node->children; c; c = c->next)
            nodes.push_back(Node(m_doc, c));
    return NodeList(std::move(nodes));
}

// Any node, even a detached one, gives a Document that shares the same DocumentData.
Document Node::ownerDocument() const {
    require();
    return Document(m_doc);
}

// A non-element gives an empty list. For an element, the list follows its attribute order.
NodeList Node::attributes() const {
    require();
    std::vector<Node> nodes;
    if (m_node->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr a = m_node->properties; a; a = a->next)
            nodes.push_back(Node(m_doc, reinterpret_cast<xmlNodePtr>(a)));
    return NodeList(std::move(nodes));
}

// nullopt means the attribute is absent, which differs from an empty value. A multi-node value has
// its entity references expanded by valueOf.
std::optional<QString> Node::getAttribute(const QString& name) const {
    require();
    xmlAttrPtr a = findAttribute(m_node, name);
    if (!a) return std::nullopt;
    if (const char* text = singleTextOf(a)) return QString::fromUtf8(text);
    return QString::fromStdString(valueOf(a));
}

// fromRawData does not copy, so the single-text result points into the attribute's own text. It is
// valid only until that value changes or is freed. A multi-node value is returned as an owned
// copy.
std::optional<QByteArray> attributeBytesOf(const _xmlNode* node, std::string_view name) {
    const xmlAttrPtr a = findAttribute(const_cast<xmlNodePtr>(node), name);
    if (!a) return std::nullopt;
    if (const char* text = singleTextOf(a))
        return QByteArray::fromRawData(text, static_cast<qsizetype>(std::strlen(text)));
    return QByteArray::fromStdString(valueOf(a));
}

// Unlike getAttribute, a missing attribute throws InvalidUseOfNull. The bytes may share storage
// with the tree, as attributeBytesOf explains.
QByteArray Node::attributeBytes(std::string_view name) const {
    require();
    std::optional<QByteArray> bytes = attributeBytesOf(m_node, name);
    if (!bytes)
        fail(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"),
             "IXMLDOMElement.getAttribute");
    return *std::move(bytes);
}

// This is getAttribute, except that an absent attribute throws. require runs inside getAttribute.
QString Node::attributeText(const QString& name) const {
    auto value = getAttribute(name);
    if (!value)
        fail(errors::InvalidUseOfNull, QStringLiteral("Invalid use of Null"),
             "IXMLDOMElement.getAttribute");
    return *value;
}

// Both overloads match the qualified name byte by byte. This one first converts the name to UTF-8.
bool Node::hasAttribute(const QString& name) const {
    require();
    return findAttribute(m_node, name) != nullptr;
}

bool Node::hasAttribute(std::string_view name) const {
    require();
    return findAttribute(m_node, name) != nullptr;
}

void Node::setAttribute(const QString& name, const QString& value) {
    require();
    if (m_node->type != XML_ELEMENT_NODE)
        fail(errors::InvalidProcedureCall, QStringLiteral("Only elements have attributes."),
             "IXMLDOMElement.setAttribute");
    const std::string n = toXml(name);
    // An existing attribute is updated through setText, which keeps the ID index and the change
    // report in step. The name check below is then skipped.
    if (xmlAttrPtr existing = findAttribute(m_node, std::string_view(n))) {
        Node(m_doc, reinterpret_cast<xmlNodePtr>(existing)).setText(value);
        return;
    }
    const std::string v = toXml(value);
    // Only a new name is checked. xmlValidateQName returns nonzero for a name that is not a valid
    // qualified name, such as one containing a space.
    if (xmlValidateQName(x(n), 0) != 0)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("This name may not contain the '%1' character.").arg(name),
             "IXMLDOMElement.setAttribute");
    // xmlNewProp stores the value as plain text and registers a declared ID.
    xmlAttrPtr attr = xmlNewProp(m_node, x(n), x(v));
    if (!attr)
        fail(errors::InvalidProcedureCall, QStringLiteral("The attribute could not be set."),
             "IXMLDOMElement.setAttribute");
    // A new short value is moved into the dictionary, as a parsed one would be.
    shareValue(attr);
    // A null old value tells the document that the attribute is new.
    m_doc->attributeChanged(attr, nullptr);
}

void Node::setAttributeBytes(std::string_view name, std::string_view value) {
    require();
    // A non-element or a missing attribute leaves attr and text null. That sends the call to
    // setAttribute below, which creates the attribute or, for a non-element, throws.
    xmlAttrPtr attr = m_node->type == XML_ELEMENT_NODE ? findAttribute(m_node, name) : nullptr;
    xmlNodePtr text = attr ? attr->children : nullptr;
    // The value it holds already: nothing changes.
    if (text && text->type == XML_TEXT_NODE && !text->next && text->content &&
        std::string_view(reinterpret_cast<const char*>(text->content)) == value)
        return;
    // Anything but one plain text node, or an ID attribute, takes the full setAttribute path so
    // the ID index and the change report are kept. The short-circuit means attr is dereferenced
    // only when text was found.
    if (!text || text->type != XML_TEXT_NODE || text->next || !text->content ||
        xmlIsID(attr->doc, m_node, attr)) {
        setAttribute(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                     QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
        return;
    }
    // A short value is the dictionary's copy, as the parser and shareValue
    // leave it: the text takes that copy without one of its own.
    xmlDictPtr dict = text->doc ? text->doc->dict : nullptr;
    // Only values of at most 5 bytes are looked up, and xmlDictLookup adds a value that is
    // missing. For example, "1" is looked up and "Hello!" (6 bytes) is not.
    const xmlChar* shared =
        dict && value.size() <= static_cast<std::size_t>(kSharedValueLength)
            ? xmlDictLookup(dict, reinterpret_cast<const xmlChar*>(value.data()),
                            static_cast<int>(value.size()))
            : nullptr;
    // With no dictionary or a long value, libxml2 copies the bytes into the text node. shareValue
    // then skips the long value and changes nothing.
    if (!shared) {
        xmlNodeSetContentLen(text, reinterpret_cast<const xmlChar*>(value.data()),
                             static_cast<int>(value.size()));
        shareValue(attr);
        return;
    }
    // The text is already that dictionary entry, so nothing changes.
    if (text->content == shared) return;
    // libxml2 may keep a short text inside the node itself; only a copy of
    // the text's own is freed.
    if (text->content != reinterpret_cast<xmlChar*>(&text->properties) &&
        !xmlDictOwns(dict, text->content))
        xmlFree(text->content);
    // The dictionary owns this text, so it must never be freed through the node. The xmlDictOwns
    // checks above and in shareValue guard that.
    text->content = const_cast<xmlChar*>(shared);
    text->properties = nullptr;
    text->nsDef = nullptr;
}

// Stored as decimal text: -12 becomes "-12".
void Node::setAttribute(const QString& name, long long value) {
    setAttribute(name, QString::number(value));
}

// Stored as the words "True" or "False". Both are at most 5 bytes, so they go into the dictionary.
void Node::setAttribute(const QString& name, bool value) {
    setAttribute(name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// An absent attribute gives an empty handle rather than a throw.
Node Node::getAttributeNode(const QString& name) const {
    require();
    xmlAttrPtr a = findAttribute(m_node, name);
    return a ? Node(m_doc, reinterpret_cast<xmlNodePtr>(a)) : Node();
}

Node Node::setAttributeNode(const Node& attribute) {
    require();
    attribute.require();
    if (m_node->type != XML_ELEMENT_NODE || attribute.m_node->type != XML_ATTRIBUTE_NODE)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("Only an attribute can be set on an element."),
             "IXMLDOMElement.setAttributeNode");
    if (attribute.m_doc != m_doc)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("The attribute belongs to another document."),
             "IXMLDOMElement.setAttributeNode");
    auto* attr = reinterpret_cast<xmlAttrPtr>(attribute.m_node);
    // If the attribute is already on this element, it is returned unchanged and nothing is
    // replaced.
    if (attr->parent == m_node) return attribute;
    // Only a detached attribute can be added, such as one made by cloneNode.
    if (attr->parent)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("The attribute is in use by another element."),
             "IXMLDOMElement.setAttributeNode");

    // Stays empty unless an attribute of the same qualified name is replaced. That old attribute
    // is then returned.
    Node replaced;
    xmlAttrPtr old = findAttribute(m_node, qualifiedName(attribute.m_node));
    if (old) {
        // The old value is read before any relinking, so attributeChanged and the ID removal see
        // it.
        const std::string oldValue = valueOf(old);
        if (old->atype == XML_ATTRIBUTE_ID) xmlRemoveID(m_doc->doc, old);
        // Put the new attribute where the old one stood, so the order stays.
        attr->prev = old->prev;
        attr->next = old->next;
        if (old->prev)
            old->prev->next = attr;
        else
            m_node->properties = attr;
        if (old->next) old->next->prev = attr;
        // The old attribute is cut free of the element and its siblings. keepDetached then holds
        // it for the handle that is returned.
        old->parent = nullptr;
        old->prev = old->next = nullptr;
        attr->parent = m_node;
        m_doc->keepDetached(reinterpret_cast<xmlNodePtr>(old));
        m_doc->attributeChanged(attr, &oldValue);
        replaced = Node(m_doc, reinterpret_cast<xmlNodePtr>(old));
    } else {
        // With no same-named attribute, the new one is appended after the last.
        attr->parent = m_node;
        attr->next = nullptr;
        attr->prev = nullptr;
        if (!m_node->properties) {
            m_node->properties = attr;
        } else {
            xmlAttrPtr last = m_node->properties;
            while (last->next)
                last = last->next;
            last->next = attr;
            attr->prev = last;
        }
        m_doc->attributeChanged(attr, nullptr);
    }
    // ID registration comes last, once attr is linked to this element, because xmlIsID is asked
    // about it together with m_node.
    if (xmlIsID(m_doc->doc, m_node, attr)) {
        const std::string v = valueOf(attr);
        xmlAddID(nullptr, m_doc->doc, x(v), attr);
    }
    return replaced;
}

bool Node::textContains(char c) const {
    require();
    // A byte of 0x80 or above is read as a Latin-1 character and searched in the decoded text. For
    // example, 0xE9 stands for é, whose UTF-8 form is two bytes, so a raw byte search would miss
    // it.
    if (static_cast<unsigned char>(c) >= 0x80) return text().contains(QLatin1Char(c));
    // The bytes of the texts under the node, without joining them: a byte
    // below 0x80 stands for the same character wherever it is in UTF-8.
    if (m_node->type == XML_TEXT_NODE || m_node->type == XML_CDATA_SECTION_NODE)
        return m_node->content && std::strchr(reinterpret_cast<const char*>(m_node->content), c);
    // Attributes, documents and other kinds fall back to searching their whole text.
    if (m_node->type != XML_ELEMENT_NODE) return text().contains(QLatin1Char(c));
    // Walks in pre-order without recursion and never leaves m_node. It goes down into elements,
    // then climbs parent links to the next sibling, and stops on getting back to m_node.
    xmlNodePtr n = m_node->children;
    while (n && n != m_node) {
        switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (n->content && std::strchr(reinterpret_cast<const char*>(n->content), c))
                return true;
            break;
        case XML_ELEMENT_NODE:
            if (n->children) {
                n = n->children;
                continue;
            }
            break;
        case XML_ENTITY_REF_NODE:
            // An entity's text is read as the whole content reads it.
            return text().contains(QLatin1Char(c));
        // Comments, processing instructions and other kinds add no text here, so they are skipped.
        default:
            break;
        }
        // Climbing: leaving the last child of a nested element goes up to that element, and then
        // on to its next sibling.
        while (n && n != m_node && !n->next)
            n = n->parent;
        if (!n || n == m_node) break;
        n = n->next;
    }
    return false;
}

// Returns the first direct child element with exactly this qualified name. No deeper levels are
// searched.
Node Node::childElement(std::string_view name) const {
    require();
    if (m_node->type == XML_ATTRIBUTE_NODE) return {};
    for (xmlNodePtr c = m_node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && hasQualifiedName(c, name)) return Node(m_doc, c);
    return {};
}

Node Node::selectSingleNode(const QString& path) const {
    require();
    if (!path.contains(QLatin1Char('/'))) {
        // One step: the first child element of that name.
        if (m_node->type == XML_ATTRIBUTE_NODE) return {};
        const std::string step = toXml(path);
        for (xmlNodePtr c = m_node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && hasQualifiedName(c, step)) return Node(m_doc, c);
        return {};
    }
    // Each step is a child element name; there are no wildcards, axes or predicates. So "a/b"
    // means a child a, then that element's child b. An empty step, as from a doubled '/', is
    // compared like any other name.
    std::vector<std::string> steps;
    for (const QString& step : path.split(QLatin1Char('/')))
        steps.push_back(toXml(step));
    // Depth-first in document order: the first element that matches the whole
    // path. The walk goes down as soon as a step matches, so a path into a
    // long list of siblings stops at the first that leads on.
    const auto firstBelow = [&steps](const auto& self, xmlNodePtr node,
                                     std::size_t depth) -> xmlNodePtr {
        // All steps have matched, so this node is the result. The lambda takes itself as self in
        // order to recurse.
        if (depth == steps.size()) return node;
        if (node->type == XML_ATTRIBUTE_NODE) return nullptr;
        // If a deeper step fails, the loop goes on to the next matching sibling. For "a/b", an a
        // without a b is passed over and the next a is tried.
        for (xmlNodePtr c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && hasQualifiedName(c, steps[depth]))
                if (const xmlNodePtr found = self(self, c, depth + 1)) return found;
        return nullptr;
    };
    if (const xmlNodePtr found = firstBelow(firstBelow, m_node, 0)) return Node(m_doc, found);
    return {};
}

// Each round replaces the set with every matching child of every node in it. For example, "a/b"
// over two a's holding 2 and 3 b's gives 5 nodes, in document order. Each node has one parent, so
// none appears twice.
NodeList Node::selectNodes(const QString& path) const {
    require();
    const QStringList steps = path.split(QLatin1Char('/'));
    std::vector<xmlNodePtr> current{m_node};
    for (const QString& stepText : steps) {
        const std::string step = toXml(stepText);
        std::vector<xmlNodePtr> next;
        for (xmlNodePtr node : current) {
            if (node->type == XML_ATTRIBUTE_NODE) continue;
            for (xmlNodePtr c = node->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && hasQualifiedName(c, step)) next.push_back(c);
        }
        current = std::move(next);
    }
    std::vector<Node> nodes;
    nodes.reserve(current.size());
    for (xmlNodePtr n : current)
        nodes.push_back(Node(m_doc, n));
    return NodeList(std::move(nodes));
}

Node Node::insertBefore(const Node& newChild, const Node& refChild) {
    require();
    newChild.require();
    if (newChild.m_doc != m_doc)
        fail(errors::InvalidProcedureCall, QStringLiteral("The node belongs to another document."),
             "IXMLDOMNode.insertBefore");
    xmlNodePtr child = newChild.m_node;
    // Only elements, documents and fragments take children. An attribute or a document can never
    // be a child.
    if (!isContainer(m_node) || child->type == XML_ATTRIBUTE_NODE ||
        child->type == XML_DOCUMENT_NODE)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("This operation cannot be performed with a node of this type."),
             "IXMLDOMNode.insertBefore");
    // Walks up from this node. Inserting a node into itself or a descendant would make a cycle.
    for (xmlNodePtr n = m_node; n; n = n->parent)
        if (n == child)
            fail(errors::InvalidProcedureCall,
                 QStringLiteral("A node cannot be inserted into itself or its descendants."),
                 "IXMLDOMNode.insertBefore");
    xmlNodePtr before = refChild.m_node;
    // A null reference appends. Otherwise the reference must be a direct child of this node.
    if (before && before->parent != m_node)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("The reference node is not a child of this node."),
             "IXMLDOMNode.insertBefore");
    // Inserting a node before itself leaves the tree as it is.
    if (before == child) return newChild;
    // A document keeps one root element. Moving that same root within the document is allowed.
    if (m_node->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE) {
        xmlNodePtr root = xmlDocGetRootElement(m_doc->doc);
        if (root && root != child)
            fail(errors::InvalidProcedureCall,
                 QStringLiteral("Only one top level element is allowed in an XML document."),
                 "IXMLDOMNode.insertBefore");
    }
    // A node that already has a parent is moved: it leaves the index and is unlinked before being
    // linked again.
    if (child->parent) {
        m_doc->unindexSubtree(child);
        xmlUnlinkNode(child);
    }
    child->doc = m_node->doc;
    linkChild(m_node, child, before);
    // Indexed again only after linking, so the document records the subtree in its new place.
    m_doc->indexSubtree(child);
    return newChild;
}

// An empty reference handle means the node is added at the end.
Node Node::appendChild(const Node& newChild) {
    return insertBefore(newChild, Node());
}

Node Node::removeChild(const Node& oldChild) {
    require();
    oldChild.require();
    xmlNodePtr child = oldChild.m_node;
    // Attributes are refused here, because they are not in the child list.
    if (child->parent != m_node || child->type == XML_ATTRIBUTE_NODE)
        fail(errors::InvalidProcedureCall,
             QStringLiteral("The node to be removed is not a child of this node."),
             "IXMLDOMNode.removeChild");
    // After unlinking, keepDetached holds the subtree, so the returned handle and any others stay
    // valid.
    m_doc->unindexSubtree(child);
    xmlUnlinkNode(child);
    m_doc->keepDetached(child);
    return oldChild;
}

Node Node::cloneNode(bool deep) const {
    require();
    xmlNodePtr copy = nullptr;
    // An attribute is copied with no owning element, so the copy can be given to setAttributeNode.
    if (m_node->type == XML_ATTRIBUTE_NODE) {
        copy = reinterpret_cast<xmlNodePtr>(
            xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(m_node)));
    } else if (m_node->type == XML_DOCUMENT_NODE) {
        fail(errors::InvalidProcedureCall,
             QStringLiteral("A document is copied by loading its text."), "IXMLDOMNode.cloneNode");
    } else {
        // 2 copies an element with its attributes but without its children.
        copy = xmlDocCopyNode(m_node, m_doc->doc, deep ? 1 : 2);
    }
    if (!copy)
        fail(errors::InvalidProcedureCall, QStringLiteral("The node could not be copied."),
             "IXMLDOMNode.cloneNode");
    // Marks on the original carry over to the copy. keepDetached then holds the copy, which is not
    // yet in the tree.
    copyMarks(m_node, copy);
    m_doc->keepDetached(copy);
    return Node(m_doc, copy);
}

void Node::setMarked(bool marked) {
    require();
    // This overwrites _private, so false clears the mark.
    m_node->_private = marked ? markValue() : nullptr;
}

bool Node::isMarked() const {
    require();
    return m_node->_private == markValue();
}

namespace {
// The element at or after node among its siblings.
xmlNodePtr elementFrom(xmlNodePtr node) {
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}
} // namespace

std::vector<Node> Document::takeMarkedElements() {
    // Collects marked elements in document order and clears each mark as it is taken. A second
    // call therefore returns only elements marked since the first.
    std::vector<Node> marked;
    xmlNodePtr const root = xmlDocGetRootElement(data().doc);
    // The walk follows the tree's own links: no handle is made for an
    // element that carries no mark.
    for (xmlNodePtr node = root; node;) {
        if (node->_private == markValue()) {
            node->_private = nullptr;
            marked.push_back(Node(m_data, node));
        }
        if (xmlNodePtr child = elementFrom(node->children)) {
            node = child;
            continue;
        }
        // Climbs until an ancestor has a later element sibling. Reaching root ends the walk, so
        // marks on non-element nodes and outside root are not collected. A document with no root
        // gives an empty list.
        while (node != root && !elementFrom(node->next))
            node = node->parent;
        node = node == root ? nullptr : elementFrom(node->next);
    }
    return marked;
}

QString Node::xml() const {
    require();
    if (m_node->type == XML_DOCUMENT_NODE) return Document(m_doc).xml();
    // Other nodes are dumped without indentation (level 0, format 0) into a temporary buffer,
    // which is freed after conversion.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, m_doc->doc, m_node, 0, 0);
    QString result = fromXml(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return result;
}

Node NodeList::item(long index) const {
    // An index out of range, negative ones included, gives an empty handle rather than a throw.
    if (index < 0 || index >= length()) return {};
    return m_nodes[static_cast<std::size_t>(index)];
}

} // namespace korvel::xml
