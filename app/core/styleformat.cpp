/*
 * Builds one master format from a word style: its local name, plus one LevelFormat for each list
 * level 1 to 9, keyed by the level number as text.
 */
#include "app/core/styleformat.h"

#include "platform/common/Error.h"
#include "platform/word/Style.h"

namespace korvel {

void styleformat::SetStyle(const word::Style& style) {
    // The name is stored before the list-template check, so a style that raises the Error still
    // leaves it set.
    m_styleName = style.NameLocal();
    const auto& listTemplate = style.ListTemplate();
    if (!listTemplate)
        throw Error(errors::ObjectNotSet,
                    QStringLiteral("Object variable or With block variable not set"),
                    QStringLiteral("styleformat.SetStyle"));
    for (short level = 1; level <= 9; ++level) {
        const auto& listLevel = listTemplate->ListLevels(level);
        auto format = std::make_shared<korvel::LevelFormat>();
        format->SetLevel(level, listLevel.NumberFormat(), listLevel.NumberStyle());
        m_levelFormats.Add(QString::number(level), std::move(format));
    }
}

korvel::LevelFormat& styleformat::LevelFormat(long level) const {
    return *m_levelFormats.Item(QString::number(level));
}

} // namespace korvel
