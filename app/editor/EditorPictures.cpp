/*
 * Draws the editor's tree and toolbar pictures with QPainter on transparent square canvases. The
 * helpers draw a check box with an optional tick, the root's nested squares, or one 24-pixel
 * toolbar icon. Tree and Toolbar wrap each freshly drawn pixmap in a Picture. Nothing is cached,
 * so every call draws again.
 */
#include "app/editor/EditorPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvel {
namespace {

// Square and transparent, so only the strokes drawn on it show against the tree or toolbar.
QPixmap canvas(int size) {
    return Picture::Canvas(size, size, Qt::transparent);
}

// Coordinates belong to the 14-pixel box: a short stroke down to the right, then a long one up.
// Round caps and joins soften the ends at a width of 1.8.
void drawTick(QPainter& p, const QColor& color) {
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    path.moveTo(3.5, 7.2);
    path.lineTo(5.8, 9.8);
    path.lineTo(10.6, 4.0);
    p.drawPath(path);
}

// A 1-pixel pen at half-pixel offsets lays the frame on pixel centres, from 1.5 to 12.5 inside the
// 14-pixel canvas. With a null tick the box is left empty.
QPixmap checkBox(const QColor& frame, const QColor& fill, const QColor* tick) {
    QPixmap pm = canvas(14);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(frame, 1));
    p.setBrush(fill);
    p.drawRect(QRectF(1.5, 1.5, 11, 11));
    if (tick) drawTick(p, *tick);
    return pm;
}

// Drawn without antialiasing. The half-pixel offsets put each 1-pixel edge on whole pixels, and
// the outer square spans the full canvas, 0.5 to 13.5.
QPixmap rootSquares() {
    QPixmap pm = canvas(14);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
    p.setBrush(QColor(0xE8, 0xEE, 0xF8));
    p.drawRect(QRectF(0.5, 0.5, 13, 13));
    p.setBrush(QColor(0xB8, 0xC8, 0xE8));
    p.drawRect(QRectF(3.5, 3.5, 7, 7));
    p.setBrush(QColor(0x30, 0x50, 0x90));
    p.drawRect(QRectF(5.5, 5.5, 3, 3));
    return pm;
}

// The ink pen set here stays in force until a case replaces it. The sheet lambda draws a page with
// a folded top-right corner in that pen and the given fill; New, Header and Word draw on it.
QPixmap toolbarIcon(EditorPictures::ToolbarIcon icon) {
    QPixmap pm = canvas(24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(0x30, 0x40, 0x60);
    const QColor paper(0xFF, 0xFF, 0xFF);
    const QColor accent(0x2E, 0x6D, 0xB4);
    QPen pen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    auto sheet = [&](const QColor& fill) {
        QPainterPath path;
        path.moveTo(6, 3);
        path.lineTo(15, 3);
        path.lineTo(19, 7);
        path.lineTo(19, 21);
        path.lineTo(6, 21);
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
        p.drawLine(QPointF(15, 3), QPointF(15, 7));
        p.drawLine(QPointF(15, 7), QPointF(19, 7));
    };
    // There is no default case: a value outside the enum returns the blank transparent canvas.
    switch (icon) {
    case EditorPictures::Back: {
        p.setBrush(accent);
        QPainterPath arrow;
        arrow.moveTo(4, 12);
        arrow.lineTo(11, 5);
        arrow.lineTo(11, 9);
        arrow.lineTo(20, 9);
        arrow.lineTo(20, 15);
        arrow.lineTo(11, 15);
        arrow.lineTo(11, 19);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case EditorPictures::New:
        sheet(paper);
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(9, 14), QPointF(16, 14));
        p.drawLine(QPointF(12.5, 10.5), QPointF(12.5, 17.5));
        break;
    case EditorPictures::Open:
        p.setBrush(QColor(0xF2, 0xC9, 0x4C));
        p.drawRect(QRectF(3, 7, 18, 13));
        p.drawRect(QRectF(3, 5, 7, 3));
        p.setBrush(QColor(0xFB, 0xE3, 0x8F));
        p.drawPolygon(
            QPolygonF({QPointF(6, 11), QPointF(23, 11), QPointF(20, 20), QPointF(3, 20)}));
        break;
    case EditorPictures::Save:
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(0xDD, 0xE4, 0xEE));
        p.drawRect(QRectF(6, 13, 12, 8));
        break;
    case EditorPictures::Header:
        sheet(paper);
        p.setPen(QPen(accent, 2));
        p.drawLine(QPointF(8, 6), QPointF(14, 6));
        p.drawLine(QPointF(8, 18.5), QPointF(17, 18.5));
        p.setPen(QPen(QColor(0xA0, 0xA8, 0xB8), 1));
        for (double y : {10.0, 12.5, 15.0})
            p.drawLine(QPointF(8, y), QPointF(17, y));
        break;
    case EditorPictures::Word:
        sheet(paper);
        // The badge runs from x 2 to 14 across the sheet's left edge at x 6. It has no outline,
        // and its white zigzag is drawn over it.
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(2, 8, 12, 11), 1.5, 1.5);
        p.setPen(QPen(paper, 1.5));
        p.drawPolyline(QPolygonF({QPointF(4, 10.5), QPointF(6, 16.5), QPointF(8, 12.5),
                                  QPointF(10, 16.5), QPointF(12, 10.5)}));
        break;
    case EditorPictures::Help: {
        p.setBrush(accent);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(paper));
        // Starts from the painter's default font, then sets it bold at a 14-pixel size so the mark
        // fills the 18-pixel circle.
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    return pm;
}

} // namespace

// The index follows TreePicture's values 1 to 7; any other value gives an empty Picture. The red
// set repeats the grey shapes in red. In both sets Partial means a tick in the frame's colour on a
// light grey fill.
Picture EditorPictures::Tree(int index) {
    const QColor grey(0x80, 0x80, 0x80);
    const QColor light(0xD4, 0xD4, 0xD4);
    const QColor black(0x10, 0x10, 0x10);
    const QColor red(0xD0, 0x10, 0x10);
    const QColor redFill(0xFF, 0xE4, 0xE4);
    const QColor darkRed(0x80, 0x00, 0x00);
    const QColor white(0xFF, 0xFF, 0xFF);
    switch (index) {
    case None:
        return Picture::FromPixmap(checkBox(grey, white, nullptr));
    case Full:
        return Picture::FromPixmap(checkBox(grey, white, &black));
    case Partial:
        return Picture::FromPixmap(checkBox(grey, light, &grey));
    case Root:
        return Picture::FromPixmap(rootSquares());
    case RedNone:
        return Picture::FromPixmap(checkBox(red, white, nullptr));
    case RedFull:
        return Picture::FromPixmap(checkBox(red, redFill, &red));
    case RedPartial:
        return Picture::FromPixmap(checkBox(darkRed, light, &darkRed));
    default:
        return {};
    }
}

// Draws the icon anew on every call.
Picture EditorPictures::Toolbar(ToolbarIcon icon) {
    return Picture::FromPixmap(toolbarIcon(icon));
}

} // namespace korvel
