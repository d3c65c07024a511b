#pragma once

#include "platform/word/HeaderFooter.h"

namespace korvel::word {

// One section of a document's body.
class Section {
public:
    Section(std::shared_ptr<DocumentContent> content, long index)
        : m_content(std::move(content)), m_index(index) {}

    // Only the primary header and footer (1) exist; another index raises an
    // Error.
    HeaderFooter Headers(long index) const;
    HeaderFooter Footers(long index) const;

private:
    HeaderFooter item(long index, bool footer) const;

    std::shared_ptr<DocumentContent> m_content;
    long m_index;
};

} // namespace korvel::word
