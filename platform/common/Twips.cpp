/*
 * Converts between twips and pixels with one logical DPI per axis. The DPI is a positive override
 * when one is set, otherwise the primary screen's, otherwise 96 when there is no screen or it
 * reports no DPI. Pixel results are rounded to the nearest whole pixel. The single-edge setters
 * read the other coordinate back from the widget, so only one edge or size changes, and sizes are
 * held at zero pixels or more.
 */
#include "platform/common/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

double g_dpiOverride = 0.0;

double ScreenDpi(bool horizontal) {
    if (g_dpiOverride > 0.0) return g_dpiOverride;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0.0 ? dpi : 96.0;
}

// std::lround rounds halves away from zero: at 96 DPI, 22.5 twips is 1.5 pixels and gives 2, and
// -22.5 gives -2.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

double Twips::LogicalDpiX() {
    return ScreenDpi(true);
}
double Twips::LogicalDpiY() {
    return ScreenDpi(false);
}
void Twips::SetDpiOverride(double dpi) {
    // Any value not above zero, negatives included, clears the override, because ScreenDpi only
    // honours an override greater than 0.
    g_dpiOverride = dpi > 0.0 ? dpi : 0.0;
}

int Twips::ToPixelsX(double twips) {
    return Round(twips / PerPixelX());
}
int Twips::ToPixelsY(double twips) {
    return Round(twips / PerPixelY());
}

double Twips::Left(const QWidget& widget) {
    return FromPixelsX(widget.x());
}
double Twips::Top(const QWidget& widget) {
    return FromPixelsY(widget.y());
}
double Twips::Width(const QWidget& widget) {
    return FromPixelsX(widget.width());
}
double Twips::Height(const QWidget& widget) {
    return FromPixelsY(widget.height());
}

void Twips::SetLeft(QWidget& widget, double twips) {
    widget.move(ToPixelsX(twips), widget.y());
}
void Twips::SetTop(QWidget& widget, double twips) {
    widget.move(widget.x(), ToPixelsY(twips));
}

void Twips::SetWidth(QWidget& widget, double twips) {
    widget.resize(std::max(0, ToPixelsX(twips)), widget.height());
}

void Twips::SetHeight(QWidget& widget, double twips) {
    widget.resize(widget.width(), std::max(0, ToPixelsY(twips)));
}

void Twips::Move(QWidget& widget, double left, double top, double width, double height) {
    widget.setGeometry(ToPixelsX(left), ToPixelsY(top), std::max(0, ToPixelsX(width)),
                       std::max(0, ToPixelsY(height)));
}

} // namespace korvel
