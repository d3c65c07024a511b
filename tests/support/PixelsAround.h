#pragma once

#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace korvel::testing {

// A widget rendered at a device pixel ratio over magenta, so that anything
// it leaves undrawn shows.
inline QImage RenderedAt(QWidget& widget, qreal ratio) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// The pixels that differ between two images; every pixel when their sizes do.
inline int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++different;
    return different;
}

// How a control looks around itself in its parent: the parent's pixels over
// the control and a band of `band` pixels around it.
inline QImage GrabAround(const QWidget& control, int band = 3) {
    return control.parentWidget()
        ->grab(control.geometry().adjusted(-band, -band, band, band))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Two grabs of GrabAround compared: the share of the band's pixels that
// changed clearly, and whether the control's own pixels stayed the same. The
// band is in the widgets' pixels; a grab at a higher device pixel ratio has
// that many more of its own across it.
struct AroundChange {
    double bandChanged = 0;
    bool insideSame = true;
};
inline AroundChange CompareAround(const QImage& before, const QImage& after, int logicalBand = 3) {
    AroundChange change;
    if (before.size() != after.size()) return {0, false};
    const int band = static_cast<int>(std::lround(logicalBand * before.devicePixelRatio()));
    int bandPixels = 0;
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            const int distance = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                 std::abs(qBlue(a) - qBlue(b));
            const bool inside =
                x >= band && y >= band && x < before.width() - band && y < before.height() - band;
            if (inside) {
                if (a != b) change.insideSame = false;
            } else {
                ++bandPixels;
                if (distance >= 120) ++changed;
            }
        }
    }
    change.bandChanged = bandPixels ? static_cast<double>(changed) / bandPixels : 0;
    return change;
}

} // namespace korvel::testing
