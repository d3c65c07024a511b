#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace korvel::word {

// The namespaces of WordprocessingML and of package relationships.
inline constexpr const char* kWordNs =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// One XML part of a package, parsed. Copies share the parsed tree. Parsing
// never reaches the network or an external entity, and reports nothing to
// stderr: a part that is not well-formed raises an Error that names the part,
// the parser's reason and the line.
class XmlPart {
public:
    XmlPart() = default;
    static XmlPart Parse(const QByteArray& data, const QString& partName);

    bool isNull() const { return !m_doc; }
    const QString& partName() const { return m_partName; }
    // The root element; nullptr for an empty part.
    _xmlNode* root() const;

    // Navigation helpers. An element matches when its local name and its
    // namespace are the ones given; attributes likewise (ns nullptr: an
    // attribute without namespace).
    static bool Is(const _xmlNode* node, const char* ns, const char* localName);
    static _xmlNode* Child(const _xmlNode* parent, const char* ns, const char* localName);
    static std::vector<_xmlNode*> Children(const _xmlNode* parent, const char* ns,
                                           const char* localName);
    static std::optional<QString> Attribute(const _xmlNode* element, const char* ns,
                                            const char* localName);
    // The w:val attribute of the child w:<localName>, when both exist.
    static std::optional<QString> ChildVal(const _xmlNode* parent, const char* localName);

private:
    std::shared_ptr<_xmlDoc> m_doc;
    QString m_partName;
};

} // namespace korvel::word
