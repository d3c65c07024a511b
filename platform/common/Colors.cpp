/*
 * Converts and checks OleColor values: a fixed colour packs red, green and blue into its low three
 * bytes, and a system colour carries an index that SystemColor maps onto a QPalette role. IsValid
 * and Check guard values, and ToQColor resolves either kind against the application's palette or a
 * given one.
 */
#include "platform/common/Colors.h"

#include "platform/common/Error.h"

#include <QApplication>
#include <QPalette>

namespace korvel {

namespace {

// The highest system colour index IsValid accepts; SystemColor has a case for each index from 0 up
// to it.
constexpr unsigned kLastSystemColor = 0x18;
constexpr long kInvalidPropertyValue = 380;

// Any index above 0x18 falls to the default and gets the Text colour.
QColor SystemColor(unsigned index, const QPalette& p) {
    switch (index) {
    case 0x00:
        return p.color(QPalette::Button);
    case 0x01:
        return p.color(QPalette::Dark);
    case 0x02:
        return p.color(QPalette::Active, QPalette::Highlight);
    case 0x03:
        return p.color(QPalette::Inactive, QPalette::Mid);
    case 0x04:
        return p.color(QPalette::Window);
    case 0x05:
        return p.color(QPalette::Base);
    case 0x06:
        return p.color(QPalette::Shadow);
    case 0x07:
        return p.color(QPalette::WindowText);
    case 0x08:
        return p.color(QPalette::Text);
    case 0x09:
        return p.color(QPalette::HighlightedText);
    case 0x0A:
        return p.color(QPalette::Midlight);
    // Grey enough to read as "not active" on the window background.
    case 0x0B:
        return p.color(QPalette::Mid);
    case 0x0C:
        return p.color(QPalette::Dark);
    case 0x0D:
        return p.color(QPalette::Highlight);
    case 0x0E:
        return p.color(QPalette::HighlightedText);
    case 0x0F:
        return p.color(QPalette::Button);
    case 0x10:
        return p.color(QPalette::Dark);
    case 0x11:
        return p.color(QPalette::Disabled, QPalette::Text);
    case 0x12:
        return p.color(QPalette::ButtonText);
    case 0x13:
        return p.color(QPalette::Disabled, QPalette::WindowText);
    case 0x14:
        return p.color(QPalette::Light);
    case 0x15:
        return p.color(QPalette::Shadow);
    case 0x16:
        return p.color(QPalette::Midlight);
    case 0x17:
        return p.color(QPalette::ToolTipText);
    case 0x18:
        return p.color(QPalette::ToolTipBase);
    default:
        return p.color(QPalette::Text);
    }
}

} // namespace

bool Colors::IsValid(OleColor value) {
    // A system colour is valid only up to index 0x18, so &H80000019& fails; a fixed colour needs a
    // zero top byte, so &H01000000& fails too.
    if (IsSystemColor(value)) return (value & 0x00FFFFFFu) <= kLastSystemColor;
    return (value & 0xFF000000u) == 0;
}

void Colors::Check(OleColor value) {
    // The message shows the value as eight upper-case hex digits, e.g. 0x1234ABCD gives
    // &H1234ABCD&.
    if (!IsValid(value))
        throw Error(
            kInvalidPropertyValue,
            QStringLiteral("Invalid property value: %1 is not a colour")
                .arg(QStringLiteral("&H%1&").arg(value, 8, 16, QLatin1Char('0')).toUpper()));
}

OleColor Colors::FromRgb(int red, int green, int blue) {
    // Each component is masked to its low byte, so a red of 256 gives 0; FromRgb(1, 2, 3) is
    // 0x00030201.
    return (static_cast<OleColor>(blue & 0xFF) << 16) | (static_cast<OleColor>(green & 0xFF) << 8) |
           static_cast<OleColor>(red & 0xFF);
}

QColor Colors::ToQColor(OleColor value) {
    return ToQColor(value, QApplication::palette());
}

QColor Colors::ToQColor(OleColor value, const QPalette& palette) {
    // Only the low three bytes pick the system colour; for a fixed colour the low byte is red and
    // the third byte blue.
    if (IsSystemColor(value)) return SystemColor(value & 0x00FFFFFFu, palette);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

OleColor Colors::FromQColor(const QColor& color) {
    return FromRgb(color.red(), color.green(), color.blue());
}

} // namespace korvel
