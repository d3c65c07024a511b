#pragma once

#include "platform/word/DocumentContent.h"

#include <memory>

namespace korvel::word {

// The page number of one header or footer.
class PageNumbers {
public:
    PageNumbers(std::shared_ptr<DocumentContent> content, long section, bool footer)
        : m_content(std::move(content)), m_section(section), m_footer(footer) {}

    // Puts a page number field at the end, the paragraph aligned left (0),
    // centred (1) or right (2); another alignment raises an Error.
    void Add(long alignment = wdAlignPageNumberCenter);
    long Count() const;

private:
    std::shared_ptr<DocumentContent> m_content;
    long m_section;
    bool m_footer;
};

} // namespace korvel::word
