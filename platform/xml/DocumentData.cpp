#include "platform/xml/DocumentData.h"

#include "platform/xml/XmlLibrary.h"

#include <libxml/valid.h>
#include <libxml/xpath.h>

#include <algorithm>

namespace korvel::xml {

QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

std::string toXml(const QString& text) {
    // Names and short values are nearly always ASCII: copied straight into
    // the string, which holds short ones without an allocation of its own.
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80) return text.toUtf8().toStdString();
        out[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return out;
}

QString nodeContent(xmlNodePtr node) {
    // An element holding one text, as most do, reads it where it lies.
    if (node && node->type == XML_ELEMENT_NODE) {
        const xmlNodePtr only = node->children;
        if (only && !only->next && only->type == XML_TEXT_NODE && only->content)
            return fromXml(only->content);
    }
    xmlChar* content = xmlNodeGetContent(node);
    QString result = fromXml(content);
    xmlFree(content);
    return result;
}

namespace {

template <typename Visit> void walkElements(xmlNodePtr top, Visit visit) {
    if (!top) return;
    // Iterative, so that deep documents cannot exhaust the stack.
    xmlNodePtr node = top;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) visit(node);
        if (node->children && (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE)) {
            node = node->children;
            continue;
        }
        while (node && node != top && !node->next)
            node = node->parent;
        if (!node || node == top) break;
        node = node->next;
    }
}

std::string attrValue(xmlAttrPtr attr) {
    xmlChar* v = xmlNodeListGetString(attr->doc, attr->children, 1);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

} // namespace

DocumentData::DocumentData() {
    EnsureLibraryInitialised();
    doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

DocumentData::~DocumentData() {
    freeDetached();
    xmlFreeDoc(doc);
    for (auto& retired : m_retired) {
        m_detached = std::move(retired.detached);
        freeDetached();
        xmlFreeDoc(retired.doc);
    }
}

void DocumentData::freeDetached() {
    // Only the tops of detached trees are freed; everything that was inserted
    // somewhere since goes with the tree that holds it. Detached nodes share the
    // document's dictionary, so they go before the document.
    std::unordered_set<xmlNodePtr> tops;
    for (auto* n : m_detached)
        if (n->parent == nullptr) tops.insert(n);
    for (auto* n : tops) {
        if (n->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
        else
            xmlFreeNode(n);
    }
    m_detached.clear();
}

void DocumentData::adopt(xmlDocPtr newDoc) {
    // Nodes of the old tree may still be held: it is kept until the document
    // itself goes.
    m_retired.push_back({doc, std::move(m_detached)});
    m_detached.clear();
    doc = newDoc;
    rebuildIndex();
}

void DocumentData::keepDetached(xmlNodePtr node) {
    if (node) m_detached.push_back(node);
}

bool DocumentData::isInTree(xmlNodePtr node) const {
    for (xmlNodePtr n = node; n; n = n->parent)
        if (n == reinterpret_cast<xmlNodePtr>(doc)) return true;
    return false;
}

void DocumentData::addID(const std::string& id, xmlNodePtr element) {
    Holders& holders = m_ids[id];
    if (holders.first == element) return;
    if (!holders.first) {
        holders.first = element;
        return;
    }
    if (!holders.more) holders.more = std::make_unique<std::vector<xmlNodePtr>>();
    std::vector<xmlNodePtr>& more = *holders.more;
    if (std::find(more.begin(), more.end(), element) == more.end()) more.push_back(element);
}

void DocumentData::removeID(const std::string& id, xmlNodePtr element) {
    auto it = m_ids.find(id);
    if (it == m_ids.end()) return;
    Holders& holders = it->second;
    std::vector<xmlNodePtr>* more = holders.more.get();
    if (holders.first == element) {
        if (!more || more->empty()) {
            m_ids.erase(it);
            return;
        }
        holders.first = more->front();
        more->erase(more->begin());
    } else if (more) {
        more->erase(std::remove(more->begin(), more->end(), element), more->end());
    }
    if (more && more->empty()) holders.more.reset();
}

void DocumentData::indexElement(xmlNodePtr element) {
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (xmlIsID(doc, element, a)) addID(attrValue(a), element);
}

namespace {

// Whether attributes are IDs, by the names of attribute and element: the
// declarations decide, and a document holds few pairs of names, each many
// thousand times. Names are compared as the pointers the parser's dictionary
// gives, so one name may take several entries but no entry is wrong.
class IdDeclarations {
public:
    explicit IdDeclarations(xmlDocPtr doc) : m_doc(doc) {}

    bool isID(xmlNodePtr element, xmlAttrPtr attr) {
        for (const Entry& e : m_entries)
            if (e.element == element->name && e.elementNs == element->ns &&
                e.attribute == attr->name && e.attributeNs == attr->ns)
                return e.id;
        const bool id = xmlIsID(m_doc, element, attr) != 0;
        if (m_entries.size() < kMostEntries)
            m_entries.push_back({element->name, element->ns, attr->name, attr->ns, id});
        return id;
    }

private:
    struct Entry {
        const xmlChar* element;
        xmlNsPtr elementNs;
        const xmlChar* attribute;
        xmlNsPtr attributeNs;
        bool id;
    };
    static constexpr std::size_t kMostEntries = 64;
    xmlDocPtr m_doc;
    std::vector<Entry> m_entries;
};

} // namespace

void DocumentData::unindexElement(xmlNodePtr element) {
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (xmlIsID(doc, element, a)) removeID(attrValue(a), element);
}

void DocumentData::rebuildIndex() {
    m_ids.clear();
    IdDeclarations declarations(doc);
    walkElements(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr e) {
        for (xmlAttrPtr a = e->properties; a; a = a->next) {
            if (!declarations.isID(e, a)) continue;
            // A value of one text, as nearly every one is, is read where it lies.
            const xmlNodePtr only = a->children;
            if (only && !only->next && only->type == XML_TEXT_NODE && only->content)
                addID(reinterpret_cast<const char*>(only->content), e);
            else
                addID(attrValue(a), e);
        }
    });
}

void DocumentData::indexSubtree(xmlNodePtr node) {
    if (node && isInTree(node)) walkElements(node, [this](xmlNodePtr e) { indexElement(e); });
}

void DocumentData::unindexSubtree(xmlNodePtr node) {
    if (node && isInTree(node)) walkElements(node, [this](xmlNodePtr e) { unindexElement(e); });
}

void DocumentData::attributeChanged(xmlAttrPtr attr, const std::string* oldValue) {
    xmlNodePtr element = attr->parent;
    // Only an ID attribute's value is in the index: another attribute that
    // held the same text must not take the element out of it.
    if (!element || !xmlIsID(doc, element, attr) || !isInTree(element)) return;
    if (oldValue) removeID(*oldValue, element);
    addID(attrValue(attr), element);
}

xmlNodePtr DocumentData::lookupID(const std::string& id) const {
    auto it = m_ids.find(id);
    if (it == m_ids.end()) return nullptr;
    xmlNodePtr first = it->second.first;
    if (it->second.more)
        for (xmlNodePtr other : *it->second.more)
            if (xmlXPathCmpNodes(other, first) == 1) first = other;
    return first;
}

} // namespace korvel::xml
