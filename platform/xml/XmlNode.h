#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace korvel::xml {

class DocumentData;
class Document;
class NodeList;

// Node types, numbered as the DOM numbers them.
enum NodeType : long {
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// The value of an element's attribute as bytes (where it lies, when one text
// node holds it), read from the raw node without taking a reference to its
// document; empty when node is not an element or has no such attribute. For
// walks that read one attribute of many thousand elements.
std::optional<QByteArray> attributeBytesOf(const _xmlNode* node, std::string_view name);

// A reference to one node of a document: an element, an attribute, a text or the
// document itself. A default-constructed Node is absent ("Nothing"); every
// member but isNull() then raises error 91, as an unset object reference does.
// Copies refer to the same node, and a Node keeps its document alive.
class Node {
public:
    Node() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const Node& other) const { return m_node == other.m_node; }
    bool operator!=(const Node& other) const { return m_node != other.m_node; }

    long nodeType() const;
    QString nodeName() const;

    // Whole text content (all descendants joined); writing replaces the content.
    QString text() const;
    void setText(const QString& value);
    // Whether text() holds the character, found without joining the texts.
    bool textContains(char c) const;
    QString nodeTypedValue() const { return text(); }
    void setNodeTypedValue(const QString& value) { setText(value); }

    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    bool hasChildNodes() const;
    NodeList childNodes() const;
    Document ownerDocument() const;

    // Attributes in the order of the file (then in the order they were added).
    NodeList attributes() const;
    // No value when the attribute is missing.
    std::optional<QString> getAttribute(const QString& name) const;
    // The attribute's value; a missing attribute raises error 94 (invalid use of Null).
    QString attributeText(const QString& name) const;
    // The same value as UTF-8 bytes (name given in UTF-8), for reading many
    // attributes without making a text of each. The bytes may lie in the
    // document itself: they stay valid only until the attribute changes.
    QByteArray attributeBytes(std::string_view name) const;
    bool hasAttribute(const QString& name) const;
    // The name given in UTF-8.
    bool hasAttribute(std::string_view name) const;
    void setAttribute(const QString& name, const QString& value);
    void setAttribute(const QString& name, const char* value) {
        setAttribute(name, QString::fromUtf8(value));
    }
    void setAttribute(const QString& name, long long value);
    void setAttribute(const QString& name, int value) {
        setAttribute(name, static_cast<long long>(value));
    }
    void setAttribute(const QString& name, bool value);
    // The same as setAttribute with both given in UTF-8; an attribute the
    // element already has takes the new value where its text lies, without
    // a text of its own being made.
    void setAttributeBytes(std::string_view name, std::string_view value);
    Node getAttributeNode(const QString& name) const;
    // Attaches an attribute node made by createAttribute; gives the attribute it
    // replaced, or an absent node.
    Node setAttributeNode(const Node& attribute);

    // path: one child name, or two names joined by "/"; first match in document order.
    Node selectSingleNode(const QString& path) const;
    // The first child element of that name (in UTF-8), as selectSingleNode
    // finds it for a path of one step.
    Node childElement(std::string_view name) const;
    NodeList selectNodes(const QString& path) const;

    Node appendChild(const Node& newChild);
    Node insertBefore(const Node& newChild, const Node& refChild);
    Node removeChild(const Node& oldChild);
    Node cloneNode(bool deep) const;

    // A mark of the program's own on an element or other node. No reader of
    // the document sees it: it is no attribute, and neither saving nor
    // serialising writes it. A copy made by cloneNode carries the marks of
    // the nodes it copies; a new document's nodes are unmarked.
    void setMarked(bool marked);
    bool isMarked() const;

    // The document's own serialisation of this node.
    QString xml() const;

    _xmlNode* raw() const { return m_node; }

private:
    friend class Document;
    friend class DocumentData;
    Node(std::shared_ptr<DocumentData> doc, _xmlNode* node);
    void require() const;

    std::shared_ptr<DocumentData> m_doc;
    _xmlNode* m_node = nullptr;
};

// Child or search results in document order.
class NodeList {
public:
    NodeList() = default;
    explicit NodeList(std::vector<Node> nodes) : m_nodes(std::move(nodes)) {}

    long length() const { return static_cast<long>(m_nodes.size()); }
    // Absent beyond the end, as the DOM's item() gives.
    Node item(long index) const;

    auto begin() const { return m_nodes.begin(); }
    auto end() const { return m_nodes.end(); }

private:
    std::vector<Node> m_nodes;
};

} // namespace korvel::xml
