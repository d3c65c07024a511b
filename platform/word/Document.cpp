/*
 * Opens a document from a package. The constructor follows relationships from the package to the
 * main part, and from the main part to its styles and numbering parts, using the conventional
 * names where a relationship is absent. It then parses the style sheet, checks its root element,
 * parses the numbering part if the package has one, and builds Styles from the two. Every accessor
 * except Close, isClosed and the plain getters calls requireOpen, so after Close they raise
 * DocumentClosed.
 */
#include "platform/word/Document.h"

#include "platform/common/Error.h"
#include "platform/word/DocumentWriter.h"
#include "platform/word/NumberingDefinitions.h"
#include "platform/word/WordErrors.h"
#include "platform/word/XmlPart.h"

namespace korvel::word {

namespace {

const QString kRelBase =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// The part a relationship names, or the conventional part name for packages
// written without that relationship.
QString partOf(const Package& package, const QString& source, const QString& type,
               const QString& conventional) {
    // The type is appended to the relationships base, so "styles" names the full style sheet
    // relationship type.
    const QString related = package.relatedPart(source, kRelBase + type);
    return related.isEmpty() ? conventional : related;
}

} // namespace

Document::Document(Package package, bool isTemplate)
    : m_package(std::move(package)), m_isTemplate(isTemplate) {
    // The main part is looked up with an empty source. Styles and numbering are looked up from the
    // main part, which is why it is resolved first.
    const QString mainPart = partOf(m_package, QString(), QStringLiteral("officeDocument"),
                                    QStringLiteral("word/document.xml"));
    const QString stylesName =
        partOf(m_package, mainPart, QStringLiteral("styles"), QStringLiteral("word/styles.xml"));
    const QString numberingName = partOf(m_package, mainPart, QStringLiteral("numbering"),
                                         QStringLiteral("word/numbering.xml"));
    m_mainPart = mainPart;
    m_stylesPart = stylesName;
    m_numberingPart = numberingName;

    // Part() raises the package's own error when the style sheet is missing.
    const XmlPart stylesPart = XmlPart::Parse(m_package.part(stylesName), stylesName);
    // Any well-formed XML whose root is not a styles element in the WordprocessingML namespace
    // raises CorruptFile.
    if (!XmlPart::Is(stylesPart.root(), kWordNs, "styles"))
        throw Error(
            errors::CorruptFile,
            QStringLiteral("The part %1 is not a WordprocessingML style sheet").arg(stylesName),
            QStringLiteral("Word.Documents"));
    XmlPart numberingPart;
    // A package without a numbering part passes a default-constructed XmlPart on to
    // NumberingDefinitions.
    if (m_package.hasPart(numberingName))
        numberingPart = XmlPart::Parse(m_package.part(numberingName), numberingName);
    m_styles = word::Styles(stylesPart, NumberingDefinitions(numberingPart));
}

void Document::requireOpen() const {
    if (m_closed)
        throw Error(errors::DocumentClosed, QStringLiteral("This document is closed."),
                    QStringLiteral("Word.Document"));
}

const word::Styles& Document::Styles() const {
    requireOpen();
    return m_styles;
}

word::Styles& Document::Styles() {
    requireOpen();
    return m_styles;
}

word::Paragraphs Document::Paragraphs() {
    requireOpen();
    // The handles share the m_content pointer, so edits made through them show in content() and
    // SaveToBytes.
    return word::Paragraphs(m_content);
}

word::Sections Document::Sections() {
    requireOpen();
    return word::Sections(m_content);
}

QByteArray Document::SaveToBytes() const {
    requireOpen();
    return DocumentWriter(*this).Write();
}

void Document::Close() {
    // Only sets the flag. The package and content stay in memory, and a second Close changes
    // nothing.
    m_closed = true;
}

} // namespace korvel::word
