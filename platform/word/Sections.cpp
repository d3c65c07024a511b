/*
 * Looks up a section by its one-based number and grows the stored per-section data on demand.
 */
#include "platform/word/Sections.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

namespace korvel::word {

word::Section Sections::Item(long index) const {
    if (index < 1 || index > Count())
        throw Error(errors::MemberNotFound,
                    QStringLiteral("The requested member of the collection does not exist."),
                    QStringLiteral("Sections"));
    // Count is computed from the body, so the stored list can be shorter. It is padded so that the
    // returned Section's zero-based index always has an entry.
    if (m_content->sections.size() < static_cast<std::size_t>(index))
        m_content->sections.resize(static_cast<std::size_t>(index));
    return word::Section(m_content, index - 1);
}

} // namespace korvel::word
