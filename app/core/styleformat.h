#pragma once

#include "app/core/KeyedList.h"
#include "app/core/LevelFormat.h"

#include <memory>

namespace korvel {

namespace word {
class Style;
}

// One master format: a numbered style of the master template with its nine
// levels, keyed "1" to "9".
class styleformat {
public:
    // Reads the style's name and levels 1 to 9 of its list template. A style
    // without a list template, or one missing a level, raises an Error.
    void SetStyle(const word::Style& style);
    const QString& styleName() const { return m_styleName; }
    // The level 1 to 9; any other level raises an Error.
    korvel::LevelFormat& LevelFormat(long level) const;

private:
    QString m_styleName;
    KeyedList<std::shared_ptr<korvel::LevelFormat>> m_levelFormats;
};

} // namespace korvel
