#pragma once

#include "platform/word/DocumentContent.h"
#include "platform/word/Package.h"
#include "platform/word/Paragraphs.h"
#include "platform/word/Sections.h"
#include "platform/word/Styles.h"

#include <QString>
#include <memory>

namespace korvel::word {

// A document opened from a package: its style sheet with the list templates
// of its numbering, and the body, headers and footers written into it. After
// Close the document can no longer be used.
class Document {
public:
    // Reads the package's main part relationships, style sheet and numbering.
    // Raises an Error when the package has no style sheet or a part cannot
    // be read. The body starts empty, as that of a new document.
    explicit Document(Package package, bool isTemplate = false);

    const word::Styles& Styles() const;
    // The styles, for setting the levels of their list templates.
    word::Styles& Styles();
    word::Paragraphs Paragraphs();
    word::Sections Sections();

    void Close();
    bool isClosed() const { return m_closed; }

    const QString& FullName() const { return m_package.path(); }
    const Package& package() const { return m_package; }
    const QString& stylesPartName() const { return m_stylesPart; }
    const QString& numberingPartName() const { return m_numberingPart; }
    const QString& mainPartName() const { return m_mainPart; }
    bool isTemplate() const { return m_isTemplate; }
    const DocumentContent& content() const { return *m_content; }

    // The document as a WordprocessingML package (zip bytes).
    QByteArray SaveToBytes() const;

    // Where the document was written when it was shown; empty before.
    const QString& shownPath() const { return m_shownPath; }
    void setShownPath(const QString& path) { m_shownPath = path; }

private:
    void requireOpen() const;

    Package m_package;
    word::Styles m_styles;
    QString m_mainPart;
    QString m_stylesPart;
    QString m_numberingPart;
    std::shared_ptr<DocumentContent> m_content = std::make_shared<DocumentContent>();
    QString m_shownPath;
    bool m_isTemplate = false;
    bool m_closed = false;
};

} // namespace korvel::word
