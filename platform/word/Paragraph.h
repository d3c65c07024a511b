#pragma once

#include "platform/word/Range.h"

namespace korvel::word {

// One paragraph of a document's body.
class Paragraph {
public:
    Paragraph(std::shared_ptr<DocumentContent> content, long index)
        : m_content(std::move(content)), m_index(index) {}

    word::Range Range() const { return word::Range(m_content, m_index, 1); }

private:
    std::shared_ptr<DocumentContent> m_content;
    long m_index;
};

} // namespace korvel::word
