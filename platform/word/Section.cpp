/*
 * Hands out the header or footer of one section, which exists only at the primary index.
 */
#include "platform/word/Section.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

namespace korvel::word {

HeaderFooter Section::item(long index, bool footer) const {
    // The error names Headers or Footers, after the collection the caller used.
    if (index != wdHeaderFooterPrimary)
        throw Error(errors::MemberNotFound,
                    QStringLiteral("The requested member of the collection does not exist."),
                    footer ? QStringLiteral("Footers") : QStringLiteral("Headers"));
    return HeaderFooter(m_content, m_index, footer);
}

HeaderFooter Section::Headers(long index) const {
    return item(index, false);
}

HeaderFooter Section::Footers(long index) const {
    return item(index, true);
}

} // namespace korvel::word
