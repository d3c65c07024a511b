#pragma once

#include "platform/word/Section.h"

namespace korvel::word {

// The sections of a document, numbered from 1: one more than the section
// breaks of its body.
class Sections {
public:
    explicit Sections(std::shared_ptr<DocumentContent> content) : m_content(std::move(content)) {}

    long Count() const { return m_content->sectionCount(); }
    // Index 1 to Count; outside raises an Error.
    word::Section Item(long index) const;

private:
    std::shared_ptr<DocumentContent> m_content;
};

} // namespace korvel::word
