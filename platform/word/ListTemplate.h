#pragma once

#include "platform/word/ListLevel.h"

#include <array>
#include <optional>

namespace korvel::word {

// The list formatting of a style: its levels 1 to 9.
class ListTemplate {
public:
    static constexpr long kLevelCount = 9;

    void setLevel(const ListLevel& level);
    // Level index 1 to 9. A level outside that range, or one the template does
    // not define, raises an Error: a list read incompletely must not pass for
    // a whole one.
    const ListLevel& ListLevels(long index) const;

private:
    std::array<std::optional<ListLevel>, kLevelCount> m_levels;
};

} // namespace korvel::word
