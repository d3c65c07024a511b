/*
 * Stores a page number alignment on the header or footer entry that DocumentContent::shown returns
 * for this section and side, and reads the page number count back from that entry.
 */
#include "platform/word/PageNumbers.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

namespace korvel::word {

void PageNumbers::Add(long alignment) {
    // Only 0 to 2 are accepted, and the check runs before the content is touched.
    if (alignment < wdAlignPageNumberLeft || alignment > wdAlignPageNumberRight)
        throw Error(errors::BadParameter,
                    QStringLiteral("The value is out of range: alignment %1").arg(alignment),
                    QStringLiteral("Word.PageNumbers"));
    auto& d = m_content->shown(m_section, m_footer);
    d.pageNumberAlignment = alignment;
    d.touched = true;
}

long PageNumbers::Count() const {
    return m_content->shown(m_section, m_footer).pageNumberAlignment ? 1 : 0;
}

} // namespace korvel::word
