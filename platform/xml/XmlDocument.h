#pragma once

#include "platform/xml/XmlNode.h"

#include <QString>
#include <memory>

namespace korvel::xml {

// What the parser reported for the last failed load.
struct ParseError {
    long errorCode = 0;
    QString reason;
    long line = 0;
    long linepos = 0;
    long filepos = 0;
    QString srcText;
    QString url;
};

// An XML document with the operations of the DOM that the program uses.
// Copies refer to the same document. A default-constructed Document is absent;
// Document::New() makes a new, empty one.
//
// Loading is synchronous. With validateOnParse a document that has a document
// type declaration must be valid against it; one without loads when it is well
// formed. The parser never reads another file or address: external entities and
// external DTD subsets fail the load, and entity expansion is bounded.
class Document {
public:
    Document() = default;
    static Document New();

    bool isNull() const { return !m_data; }
    explicit operator bool() const { return static_cast<bool>(m_data); }
    bool operator==(const Document& other) const { return m_data == other.m_data; }

    bool validateOnParse() const;
    void setValidateOnParse(bool on);
    bool async() const;
    // Loading is always synchronous; the flag is kept for callers that set it.
    void setAsync(bool on);
    // Time limit of a load from an http or https address, in milliseconds:
    // for a stall and for the whole transfer.
    void setTransferTimeout(int milliseconds);

    // A file path, or an http/https address.
    bool load(const QString& source);
    bool loadXML(const QString& text);
    // Parses a document that the caller fetched from url itself; the address
    // only names the document in the parse report.
    bool loadBytes(const QByteArray& bytes, const QString& url);
    // Parses bytes as a load of the file at path would parse that file's
    // bytes (a DTD file in its folder may serve): whether they would load.
    bool loadBytesOfFile(const QByteArray& bytes, const QString& path);
    // What loadBytesOfFile would answer, with parseError set as it would be,
    // the document's own tree left as it is: nothing of the parse is kept.
    bool wouldLoadBytesOfFile(const QByteArray& bytes, const QString& path);
    const ParseError& parseError() const;

    // Writes the whole document; the file is replaced only once it is written
    // completely. Raises an Error when it cannot be written.
    void save(const QString& path) const;
    // The bytes save writes.
    QByteArray saveBytes() const;
    QString xml() const;

    Node documentElement() const;
    Node asNode() const;
    Node nodeFromID(const QString& id) const;
    Node selectSingleNode(const QString& path) const { return asNode().selectSingleNode(path); }
    NodeList selectNodes(const QString& path) const { return asNode().selectNodes(path); }
    NodeList childNodes() const { return asNode().childNodes(); }
    Node appendChild(const Node& newChild) { return asNode().appendChild(newChild); }

    // The root and the elements under it that carry the mark (Node::setMarked),
    // in document order, with their marks taken away.
    std::vector<Node> takeMarkedElements();

    Node createElement(const QString& tagName);
    Node createAttribute(const QString& name);
    Node createTextNode(const QString& text);
    Node createNode(long type, const QString& name, const QString& namespaceURI = {});

private:
    friend class Node;
    explicit Document(std::shared_ptr<DocumentData> data) : m_data(std::move(data)) {}
    DocumentData& data() const;

    std::shared_ptr<DocumentData> m_data;
};

} // namespace korvel::xml
