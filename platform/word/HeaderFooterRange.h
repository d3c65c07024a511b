#pragma once

#include "platform/word/DocumentContent.h"

#include <QString>
#include <memory>

namespace korvel::word {

// The text of one header or footer.
class HeaderFooterRange {
public:
    HeaderFooterRange(std::shared_ptr<DocumentContent> content, long section, bool footer)
        : m_content(std::move(content)), m_section(section), m_footer(footer) {}

    // The text, with "1" standing for a page number.
    QString Text() const;
    // Replaces everything, a page number too.
    void setText(const QString& text);
    // Puts text in front of what is there (before a page number).
    void InsertBefore(const QString& text);

private:
    HeaderFooterContent& data() const;

    std::shared_ptr<DocumentContent> m_content;
    long m_section;
    bool m_footer;
};

} // namespace korvel::word
