#pragma once

#include <QString>

namespace korvel::word {

// Word's list number style codes (ListLevel.NumberStyle) and the number
// formats of WordprocessingML (w:numFmt) they stand for.
namespace ListNumberStyle {
constexpr long Arabic = 0;
constexpr long UppercaseRoman = 1;
constexpr long LowercaseRoman = 2;
constexpr long UppercaseLetter = 3;
constexpr long LowercaseLetter = 4;
constexpr long Bullet = 23;
constexpr long None = 255;

// The code of a w:numFmt value. A level without w:numFmt is decimal; a value
// that has no Word code reads as None, so that no number is shown for it
// rather than a wrong one.
long FromNumFmt(const QString& numFmt);
// The w:numFmt value of a code; a code without one falls back to decimal.
QString ToNumFmt(long numberStyle);
} // namespace ListNumberStyle

} // namespace korvel::word
