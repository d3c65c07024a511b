#pragma once

namespace korvel::word {

// Word's built-in style numbers (wdBuiltinStyle), the numbers callers pass to
// Range.Style.
constexpr long wdStyleNormal = -1;
constexpr long wdStyleHeading1 = -2;
constexpr long wdStyleHeading9 = -10;
constexpr long wdStyleTitle = -63;

// Break types of Range.InsertBreak (wdBreakType).
constexpr long wdSectionBreakNextPage = 2;
constexpr long wdSectionBreakContinuous = 3;
constexpr long wdPageBreak = 7;

// Headers and footers of a section (wdHeaderFooterIndex).
constexpr long wdHeaderFooterPrimary = 1;

// Page number alignment (wdPageNumberAlignment).
constexpr long wdAlignPageNumberLeft = 0;
constexpr long wdAlignPageNumberCenter = 1;
constexpr long wdAlignPageNumberRight = 2;

// The manual line break inside a paragraph's text (Chr(11)): the line ends,
// the paragraph goes on. A carriage return or line feed ends the paragraph.
constexpr char16_t wdLineBreak = 0x0B;

// Window states of the application (wdWindowState).
constexpr long wdWindowStateNormal = 0;
constexpr long wdWindowStateMaximize = 1;
constexpr long wdWindowStateMinimize = 2;

} // namespace korvel::word
