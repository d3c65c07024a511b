#pragma once

class QWidget;

namespace korvel {

// Positions and sizes in the windows are twips, 1/1440 inch. Every conversion
// between twips and screen pixels goes through here, so that one logical DPI
// (the primary screen's) rules the whole program: at 96 DPI a pixel is 15 twips.
class Twips {
public:
    static constexpr double PerInch = 1440.0;

    static double LogicalDpiX();
    static double LogicalDpiY();
    // A DPI other than 0 replaces the screen's; 0 goes back to the screen.
    static void SetDpiOverride(double dpi);

    static double PerPixelX() { return PerInch / LogicalDpiX(); }
    static double PerPixelY() { return PerInch / LogicalDpiY(); }

    static double FromPixelsX(double pixels) { return pixels * PerPixelX(); }
    static double FromPixelsY(double pixels) { return pixels * PerPixelY(); }
    // Rounded to the nearest whole pixel.
    static int ToPixelsX(double twips);
    static int ToPixelsY(double twips);

    // A widget's place inside its parent (or on the screen for a window).
    static double Left(const QWidget& widget);
    static double Top(const QWidget& widget);
    static double Width(const QWidget& widget);
    static double Height(const QWidget& widget);
    static void SetLeft(QWidget& widget, double twips);
    static void SetTop(QWidget& widget, double twips);
    static void SetWidth(QWidget& widget, double twips);
    static void SetHeight(QWidget& widget, double twips);
    static void Move(QWidget& widget, double left, double top, double width, double height);
};

} // namespace korvel
