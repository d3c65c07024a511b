#pragma once

#include "platform/word/HeaderFooterRange.h"
#include "platform/word/PageNumbers.h"

namespace korvel::word {

// The primary header or footer of one section. Writing to it, or unlinking it,
// gives the section one of its own; a linked one shows the previous
// section's.
class HeaderFooter {
public:
    HeaderFooter(std::shared_ptr<DocumentContent> content, long section, bool footer)
        : m_content(std::move(content)), m_section(section), m_footer(footer) {}

    // The first section has no previous one: it never links.
    bool LinkToPrevious() const;
    void setLinkToPrevious(bool link);

    word::HeaderFooterRange Range() const {
        return word::HeaderFooterRange(m_content, m_section, m_footer);
    }
    word::PageNumbers PageNumbers() const {
        return word::PageNumbers(m_content, m_section, m_footer);
    }

private:
    std::shared_ptr<DocumentContent> m_content;
    long m_section;
    bool m_footer;
};

} // namespace korvel::word
