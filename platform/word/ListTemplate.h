#pragma once

#include "platform/word/ListLevel.h"

#include <QString>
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
    ListLevel& ListLevels(long index);

    // The numbering instance (w:num) the template was read from; a document
    // written from the template puts changed levels back there.
    const QString& numId() const { return m_numId; }
    void setNumId(const QString& numId) { m_numId = numId; }

private:
    std::array<std::optional<ListLevel>, kLevelCount> m_levels;
    QString m_numId;
};

} // namespace korvel::word
