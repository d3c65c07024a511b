#pragma once

#include "platform/word/DocumentContent.h"

#include <memory>

namespace korvel::word {

// The character formatting of a range of paragraphs.
class Font {
public:
    Font(std::shared_ptr<DocumentContent> content, long first, long count)
        : m_content(std::move(content)), m_first(first), m_count(count) {}

    // True only when every paragraph of the range is bold.
    bool Bold() const;
    void setBold(bool bold);

private:
    std::shared_ptr<DocumentContent> m_content;
    long m_first;
    long m_count;
};

} // namespace korvel::word
