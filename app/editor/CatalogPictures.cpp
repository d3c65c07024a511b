/*
 * Paints the editor's toolbar icons and the About window background in code, each into a pixmap
 * that is returned as a Picture. Toolbar draws one of six 20-by-20 shapes chosen by index, and
 * AboutBackground scales a band and a ringed emblem to the requested size; both use the shared
 * colours below.
 */
#include "app/editor/CatalogPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvel {
namespace {

const QColor kInk(0x30, 0x40, 0x60);
const QColor kAccent(0x2E, 0x6D, 0xB4);
const QColor kSignal(0xC8, 0x32, 0x28);

// Outlines a block arrow in a 20-unit box with its tip at x = 2. x mirrors each coordinate as 20 −
// v, so false puts the tip at x = 18.
QPainterPath arrow(bool pointsLeft) {
    QPainterPath path;
    const auto x = [pointsLeft](double v) { return pointsLeft ? v : 20 - v; };
    path.moveTo(x(2), 10);
    path.lineTo(x(9), 3);
    path.lineTo(x(9), 7);
    path.lineTo(x(18), 7);
    path.lineTo(x(18), 13);
    path.lineTo(x(9), 13);
    path.lineTo(x(9), 17);
    path.closeSubpath();
    return path;
}

} // namespace

// Returns a transparent 20-by-20 picture. Indexes 1 and 2 give the arrow pointing left and right,
// and any index outside 1 to 6 leaves the picture blank.
Picture CatalogPictures::Toolbar(int index) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (index) {
    case 1:
    case 2:
        p.setBrush(kAccent);
        p.drawPath(arrow(index == 1));
        break;
    case 3: {
        p.setBrush(kSignal);
        QPolygonF octagon;
        for (const auto& [x, y] :
             {std::pair{7, 2}, {13, 2}, {18, 7}, {18, 13}, {13, 18}, {7, 18}, {2, 13}, {2, 7}})
            octagon << QPointF(x, y);
        p.drawPolygon(octagon);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(13, 13));
        p.drawLine(QPointF(13, 7), QPointF(7, 13));
        break;
    }
    case 4: {
        p.setPen(QPen(QColor(0x2E, 0x8B, 0x3C), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 60° and runs 280°, which leaves
        // an 80° gap on the right.
        p.drawArc(QRectF(3.5, 3.5, 13, 13), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x8B, 0x3C));
        p.drawPolygon(QPolygonF({QPointF(10, 0.5), QPointF(15.5, 3.5), QPointF(10, 7.5)}));
        break;
    }
    case 5: {
        p.setBrush(QColor(0xF2, 0xC9, 0x4C));
        p.drawPolygon(QPolygonF({QPointF(10, 2), QPointF(18.5, 9.5), QPointF(1.5, 9.5)}));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 9.5, 12, 8.5));
        p.setBrush(kAccent);
        p.drawRect(QRectF(8.5, 12, 3.5, 6));
        break;
    }
    case 6:
        p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(0xDD, 0xE8, 0xF6));
        p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
        p.drawLine(QPointF(11.5, 11.5), QPointF(17.5, 17.5));
        break;
    default:
        break;
    }
    return Picture::FromPixmap(pm);
}

Picture CatalogPictures::AboutBackground(QSize pixels) {
    // A zero or negative size is raised to at least one pixel each way, since a null pixmap cannot
    // be painted on.
    const QSize size = pixels.expandedTo(QSize(1, 1));
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = size.width();
    const double h = size.height();

    // A quiet band along the foot, under the title and version.
    QLinearGradient band(0, h * 0.62, 0, h);
    band.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    band.setColorAt(1, QColor(0xE4, 0xEB, 0xF5));
    // The band and the red rule start at 62% of the height; a window 300 pixels high puts them at
    // y = 186.
    p.fillRect(QRectF(0, h * 0.62, w, h * 0.38), band);
    p.setPen(QPen(kSignal, 3));
    p.drawLine(QPointF(0, h * 0.62), QPointF(w, h * 0.62));

    // The emblem: a signal beacon with its rings, in the lower right corner.
    // Sized so that the outer ring stays inside the window.
    const double r = std::min(w, h) * 0.055;
    // The outer ring reaches 2.65 r plus half of its 0.22 r pen, which is under the 4 r margin.
    // For 400 by 300, r = 16.5, the centre is (334, 234) and the outer ring reaches about 45.5
    // from it.
    const QPointF centre(w - 4 * r, h - 4 * r);
    p.setBrush(Qt::NoBrush);
    // The rings go from outer to inner with alpha 150, 100 and 50, so the outermost ring is the
    // most opaque.
    for (int ring = 3; ring >= 1; --ring) {
        QColor c = kSignal;
        c.setAlpha(50 * ring);
        p.setPen(QPen(c, r * 0.22));
        p.drawEllipse(centre, r * (1 + ring * 0.55), r * (1 + ring * 0.55));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kSignal);
    p.drawEllipse(centre, r, r);
    return Picture::FromPixmap(pm);
}

} // namespace korvel
