/*
 * Reads and sets boldness over the paragraphs first to first+count-1 of the shared content.
 */
#include "platform/word/Font.h"

namespace korvel::word {

bool Font::Bold() const {
    for (long i = m_first; i < m_first + m_count; ++i)
        if (!m_content->paragraphs[static_cast<std::size_t>(i)].bold) return false;
    // A count of 0 skips the loop and gives false.
    return m_count > 0;
}

void Font::setBold(bool bold) {
    for (long i = m_first; i < m_first + m_count; ++i)
        m_content->paragraphs[static_cast<std::size_t>(i)].bold = bold;
}

} // namespace korvel::word
