#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

struct _xmlNode;

namespace korvel::word {

class Document;
struct HeaderFooterContent;

// Puts a document into a WordprocessingML package in one pass: the template's
// style sheet and numbering with the changed list levels and their linked
// styles, the body, one part per header and footer of its own, and the
// package's relationships and content types.
class DocumentWriter {
public:
    explicit DocumentWriter(const Document& document);

    // The package as zip bytes. Raises an Error when the template's parts
    // cannot be read or a linked style does not exist.
    QByteArray Write();

private:
    using Parts = std::vector<std::pair<QString, QByteArray>>;

    QByteArray stylesXml();
    QByteArray numberingXml();
    QByteArray settingsXml() const;
    QByteArray documentXml();
    QByteArray headerFooterXml(const HeaderFooterContent& content, bool footer) const;
    QString sectionProperties(long section, long startType);
    QString builtInStyleId(long style) const;
    QString linkedStyleId(const QString& name) const;

    const Document& m_doc;
    // Built-in style number -> the style sheet's ID for it.
    QHash<long, QString> m_builtInIds;
    // w:name in lower case -> styleId, and the IDs in use.
    QHash<QString, QString> m_idByName;
    QHash<QString, QString> m_idByExactName;
    // Styles linked to list levels: styleId -> (ilvl, numId).
    std::vector<std::pair<QString, std::pair<int, QString>>> m_links;
    QString m_pageSetup; // the template's page size and margins, as XML
    Parts m_extraParts;  // headers and footers
    std::vector<std::pair<QString, QString>> m_extraRels; // (type, target)
};

} // namespace korvel::word
