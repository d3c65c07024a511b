#pragma once

#include <QColor>
#include <cstdint>

class QPalette;

namespace korvel {

// A colour as the windows and settings store it: &H00BBGGRR for a fixed colour, or
// &H800000xx for system colour number xx, which follows the desktop palette.
using OleColor = std::uint32_t;

class Colors {
public:
    // The system colours the windows use, by name.
    static constexpr OleColor ScrollBars = 0x80000000;
    static constexpr OleColor Desktop = 0x80000001;
    static constexpr OleColor ActiveTitleBar = 0x80000002;
    static constexpr OleColor InactiveTitleBar = 0x80000003;
    static constexpr OleColor MenuBar = 0x80000004;
    static constexpr OleColor WindowBackground = 0x80000005;
    static constexpr OleColor WindowFrame = 0x80000006;
    static constexpr OleColor MenuText = 0x80000007;
    static constexpr OleColor WindowText = 0x80000008;
    static constexpr OleColor TitleBarText = 0x80000009;
    static constexpr OleColor ActiveBorder = 0x8000000A;
    static constexpr OleColor InactiveBorder = 0x8000000B;
    static constexpr OleColor ApplicationWorkspace = 0x8000000C;
    static constexpr OleColor Highlight = 0x8000000D;
    static constexpr OleColor HighlightText = 0x8000000E;
    static constexpr OleColor ButtonFace = 0x8000000F;
    static constexpr OleColor ButtonShadow = 0x80000010;
    static constexpr OleColor GrayText = 0x80000011;
    static constexpr OleColor ButtonText = 0x80000012;
    static constexpr OleColor InactiveCaptionText = 0x80000013;
    static constexpr OleColor Highlight3D = 0x80000014;
    static constexpr OleColor DarkShadow3D = 0x80000015;
    static constexpr OleColor Light3D = 0x80000016;
    static constexpr OleColor InfoText = 0x80000017;
    static constexpr OleColor InfoBackground = 0x80000018;

    static bool IsSystemColor(OleColor value) { return (value & 0xFF000000u) == 0x80000000u; }
    // Fixed colours and the system colours 0 to &H18 are valid.
    static bool IsValid(OleColor value);
    // Throws Error 380 (invalid property value) for a value IsValid refuses.
    static void Check(OleColor value);

    static OleColor FromRgb(int red, int green, int blue);
    // System colours are looked up in the palette given, or the application's.
    static QColor ToQColor(OleColor value);
    static QColor ToQColor(OleColor value, const QPalette& palette);
    // The fixed colour of a QColor (its alpha is dropped).
    static OleColor FromQColor(const QColor& color);
};

} // namespace korvel
