#pragma once

#include "platform/word/Paragraph.h"

namespace korvel::word {

// The paragraphs of a document's body, numbered from 1.
class Paragraphs {
public:
    explicit Paragraphs(std::shared_ptr<DocumentContent> content) : m_content(std::move(content)) {}

    long Count() const { return static_cast<long>(m_content->paragraphs.size()); }
    // Index 1 to Count; outside raises an Error.
    word::Paragraph Item(long index) const;
    word::Paragraph Last() const { return Item(Count()); }

private:
    std::shared_ptr<DocumentContent> m_content;
};

} // namespace korvel::word
