/*
 * Turns an item index into the label a list level shows. GetFormattedString chooses arabic digits
 * or a letter sequence by the level's Word number style, and SetLevel sets the level, the format
 * text and the style together.
 */
#include "app/core/LevelFormat.h"

#include <algorithm>

namespace korvel {

void LevelFormat::SetLevel(short level, const QString& format, long style) {
    m_level = level;
    m_numberFormat = format;
    setNumberStyle(style);
}

QString LevelFormat::GetFormattedString(long n) const {
    switch (m_numberStyle) {
    case kArabic:
        return ToArabic(1, n);
    case kUpperLetter:
        return ToLetterSequence(QLatin1Char('A'), n);
    case kLowerLetter:
        return ToLetterSequence(QLatin1Char('a'), n);
    default:
        // Any style other than the three gives an empty label, so that level's placeholder prints
        // nothing.
        return {};
    }
}

QString LevelFormat::ToLetterSequence(QChar first, long n) {
    // Counting starts at the first label, so an n below 1 gives that label.
    long remaining = std::max(n, 1L);
    QString label;
    while (remaining > 0) {
        --remaining;
        // For n = 28: remaining 27 gives 'B', then 27 / 26 = 1, minus 1, gives 'A', which makes
        // "AB".
        label.prepend(QChar(first.unicode() + static_cast<char16_t>(remaining % 26)));
        remaining /= 26;
    }
    return label;
}

QString LevelFormat::ToArabic(long start, long n) {
    // With start 1, n = 5 gives "5", and any n of 0 or below gives "1".
    return QString::number(start + std::max(n - 1, 0L));
}

} // namespace korvel
