/*
 * Converts between Word's list number style codes and w:numFmt names, in either direction, by a
 * linear search of one table.
 */
#include "platform/word/ListNumberStyle.h"

#include <array>
#include <utility>

namespace korvel::word::ListNumberStyle {

namespace {

struct Entry {
    long code;
    const char* numFmt;
};

// Codes are not contiguous: 8, 9, 15, 19, 40, 57 and those from 60 to 254 have no row, so ToNumFmt
// gives "decimal" for them. Each code and each name appears once, so either lookup has at most one
// match.
constexpr std::array<Entry, 55> kTable{{
    {0, "decimal"},
    {1, "upperRoman"},
    {2, "lowerRoman"},
    {3, "upperLetter"},
    {4, "lowerLetter"},
    {5, "ordinal"},
    {6, "cardinalText"},
    {7, "ordinalText"},
    {10, "ideographDigital"},
    {11, "japaneseCounting"},
    {12, "aiueo"},
    {13, "iroha"},
    {14, "decimalFullWidth"},
    {16, "japaneseLegal"},
    {17, "japaneseDigitalTenThousand"},
    {18, "decimalEnclosedCircle"},
    {20, "aiueoFullWidth"},
    {21, "irohaFullWidth"},
    {22, "decimalZero"},
    {23, "bullet"},
    {24, "ganada"},
    {25, "chosung"},
    {26, "decimalEnclosedFullstop"},
    {27, "decimalEnclosedParen"},
    {28, "decimalEnclosedCircleChinese"},
    {29, "ideographEnclosedCircle"},
    {30, "ideographTraditional"},
    {31, "ideographZodiac"},
    {32, "ideographZodiacTraditional"},
    {33, "taiwaneseCounting"},
    {34, "ideographLegalTraditional"},
    {35, "taiwaneseCountingThousand"},
    {36, "taiwaneseDigital"},
    {37, "chineseCounting"},
    {38, "chineseLegalSimplified"},
    {39, "chineseCountingThousand"},
    {41, "koreanDigital"},
    {42, "koreanCounting"},
    {43, "koreanLegal"},
    {44, "koreanDigital2"},
    {45, "hebrew1"},
    {46, "arabicAlpha"},
    {47, "hebrew2"},
    {48, "arabicAbjad"},
    {49, "hindiVowels"},
    {50, "hindiConsonants"},
    {51, "hindiNumbers"},
    {52, "hindiCounting"},
    {53, "thaiLetters"},
    {54, "thaiNumbers"},
    {55, "thaiCounting"},
    {56, "vietnameseCounting"},
    {58, "russianLower"},
    {59, "russianUpper"},
    {255, "none"},
}};

} // namespace

long FromNumFmt(const QString& numFmt) {
    for (const auto& e : kTable)
        if (numFmt == QLatin1String(e.numFmt)) return e.code;
    return None;
}

QString ToNumFmt(long numberStyle) {
    for (const auto& e : kTable)
        if (e.code == numberStyle) return QString::fromLatin1(e.numFmt);
    // For example ToNumFmt(None) finds the last row and gives "none", while ToNumFmt(300) gives
    // "decimal".
    return QStringLiteral("decimal");
}

} // namespace korvel::word::ListNumberStyle
