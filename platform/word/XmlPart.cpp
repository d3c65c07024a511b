/*
 * Parses one package part with libxml2 into a shared document tree and looks up elements and
 * attributes by namespace URI and local name. Parse refuses data longer than libxml2's int length
 * and runs the parser under an EntityBudget. It turns parser failures and budget overruns into
 * CorruptFile errors that name the part and line. The navigation helpers accept null input and
 * return null or nullopt, so lookups can be chained without checks.
 */
#include "platform/word/XmlPart.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"
#include "platform/xml/XmlLibrary.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <limits>

namespace korvel::word {

namespace {

// A null name never matches.
bool nameIs(const xmlChar* name, const char* wanted) {
    return name && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

bool nsIs(const xmlNs* ns, const char* wanted) {
    // A null wanted asks for a node without a namespace. Otherwise the namespace URI is compared,
    // not its prefix.
    if (!wanted) return ns == nullptr;
    return ns && nameIs(ns->href, wanted);
}

} // namespace

XmlPart XmlPart::Parse(const QByteArray& data, const QString& partName) {
    xml::EnsureLibraryInitialised();
    // xmlCtxtReadMemory takes an int length, so larger data cannot be passed to it.
    if (data.size() > std::numeric_limits<int>::max())
        throw Error(errors::CorruptFile, QStringLiteral("The part %1 is too large").arg(partName),
                    QStringLiteral("Word.Documents"));
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw Error(korvel::errors::Overflow, QStringLiteral("Out of memory"), partName);
    // No entity substitution, no DTD loading, no network; reports stay with us.
    // References stay in the tree and expand when read: their text is bounded
    // as every document's is.
    const xml::EntityBudget budget(ctxt);
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const QByteArray url = partName.toUtf8();
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data.constData(), static_cast<int>(data.size()),
                                      url.constData(), nullptr, options);
    // A parse can succeed and still have gone over the budget. Such a tree is discarded so that it
    // is reported like a failure.
    if (doc && budget.exceeded()) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc) {
        QString reason = QStringLiteral("not well-formed");
        long line = 0;
        // When the budget was exceeded, its reason and line are reported instead of the parser's
        // last error.
        if (budget.exceeded()) {
            reason = budget.reason();
            line = budget.line();
        } else if (const xmlError* err = xmlCtxtGetLastError(ctxt)) {
            if (err->message) reason = QString::fromUtf8(err->message).trimmed();
            line = err->line;
        }
        // The context is freed before throwing; the reason has already been copied out of it.
        xmlFreeParserCtxt(ctxt);
        throw Error(errors::CorruptFile,
                    QStringLiteral("The part %1 cannot be read: %2 (line %3)")
                        .arg(partName, reason)
                        .arg(line),
                    QStringLiteral("Word.Documents"));
    }
    xmlFreeParserCtxt(ctxt);

    XmlPart part;
    // Copies of the part share this document, which is freed by xmlFreeDoc when the last copy
    // goes.
    part.m_doc.reset(doc, xmlFreeDoc);
    part.m_partName = partName;
    return part;
}

_xmlNode* XmlPart::root() const {
    return m_doc ? xmlDocGetRootElement(m_doc.get()) : nullptr;
}

bool XmlPart::Is(const _xmlNode* node, const char* ns, const char* localName) {
    return node && node->type == XML_ELEMENT_NODE && nameIs(node->name, localName) &&
           nsIs(node->ns, ns);
}

_xmlNode* XmlPart::Child(const _xmlNode* parent, const char* ns, const char* localName) {
    if (!parent) return nullptr;
    // Only direct children are searched, and the first match is returned.
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (Is(c, ns, localName)) return c;
    return nullptr;
}

std::vector<_xmlNode*> XmlPart::Children(const _xmlNode* parent, const char* ns,
                                         const char* localName) {
    std::vector<_xmlNode*> result;
    if (!parent) return result;
    for (xmlNodePtr c = parent->children; c; c = c->next)
        if (Is(c, ns, localName)) result.push_back(c);
    return result;
}

std::optional<QString> XmlPart::Attribute(const _xmlNode* element, const char* ns,
                                          const char* localName) {
    if (!element || element->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (!nameIs(a->name, localName) || !nsIs(a->ns, ns)) continue;
        // inLine 1 makes xmlNodeListGetString substitute entity references in the value's text.
        xmlChar* value = xmlNodeListGetString(element->doc, a->children, 1);
        QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
        xmlFree(value);
        // The first matching attribute is returned; a value libxml2 gives as null reads as an
        // empty string.
        return text;
    }
    return std::nullopt;
}

std::optional<QString> XmlPart::ChildVal(const _xmlNode* parent, const char* localName) {
    // The child and its val attribute are both looked up in the WordprocessingML namespace; a
    // missing child makes Attribute return nullopt.
    return Attribute(Child(parent, kWordNs, localName), kWordNs, "val");
}

} // namespace korvel::word
