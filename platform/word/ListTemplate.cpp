/*
 * Keeps levels 1 to 9 by index, raising for any level it does not hold.
 */
#include "platform/word/ListTemplate.h"

#include "platform/common/Error.h"
#include "platform/word/WordErrors.h"

#include <utility>

namespace korvel::word {

void ListTemplate::setLevel(const ListLevel& level) {
    // An index outside 1 to 9 is dropped without an error; an existing level at the index is
    // replaced.
    if (level.Index() < 1 || level.Index() > kLevelCount) return;
    m_levels[static_cast<std::size_t>(level.Index() - 1)] = level;
}

ListLevel& ListTemplate::ListLevels(long index) {
    // Shares the const lookup's checks; casting away const is sound because this object is itself
    // non-const.
    return const_cast<ListLevel&>(std::as_const(*this).ListLevels(index));
}

const ListLevel& ListTemplate::ListLevels(long index) const {
    if (index >= 1 && index <= kLevelCount) {
        const auto& level = m_levels[static_cast<std::size_t>(index - 1)];
        if (level) return *level;
    }
    throw Error(errors::MemberNotFound,
                QStringLiteral("The requested member of the collection does not exist."),
                QStringLiteral("ListLevels"));
}

} // namespace korvel::word
