/*
 * Draws the start window's artwork with QPainter on white canvases and wraps each drawing as a
 * Picture: rounded gradient button faces, tick boxes and drop-down pictures. The Fill functions
 * add these pictures to an ImageList in a fixed order, and some of them also carry a key string.
 * The drop-down functions never draw below the designed size from the header.
 */
#include "app/start/StartPictures.h"

#include "platform/controls/ImageList.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace korvel {

namespace {

// Every button face has this size, the 87 x 35 pixels given in the header.
constexpr int kFaceWidth = 87;
constexpr int kFaceHeight = 35;

enum class Face { Normal, Pressed, Hover, Alert };

// Normal faces shade from the accent lightened to 150% at the top down to the accent itself. Hover
// lightens both ends. Pressed swaps the ends and lightens the new bottom by a further 110%. Alert
// ignores the accent and uses fixed orange shades. The default accent serves the buttons that have
// no colour of their own.
Picture buttonFace(const QString& caption, Face face, QColor accent = QColor(0x2f, 0x5d, 0x9e)) {
    QPixmap pixmap = Picture::Canvas(kFaceWidth, kFaceHeight, Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets put the one-pixel outline on pixel centres; the body is 84 x 32
    // pixels.
    const QRectF body(1.5, 1.5, kFaceWidth - 3, kFaceHeight - 3);
    QColor top = accent.lighter(150);
    QColor bottom = accent;
    if (face == Face::Hover) {
        top = accent.lighter(175);
        bottom = accent.lighter(125);
    } else if (face == Face::Pressed) {
        std::swap(top, bottom);
        bottom = bottom.lighter(110);
    } else if (face == Face::Alert) {
        top = QColor(0xff, 0xc8, 0x50);
        bottom = QColor(0xe0, 0x80, 0x10);
    }
    QLinearGradient gradient(0, 0, 0, kFaceHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath path;
    path.addRoundedRect(body, 7, 7);
    p.fillPath(path, gradient);
    p.setPen(QPen(bottom.darker(140), 1));
    p.drawPath(path);
    // The pixel size keeps the caption the same size whatever the screen resolution.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(face == Face::Alert ? QColor(0x40, 0x20, 0x00) : Qt::white);
    // A pressed caption moves one pixel right and down, so the face looks pushed in.
    const QPointF shift = face == Face::Pressed ? QPointF(1, 1) : QPointF(0, 0);
    p.drawText(body.translated(shift), Qt::AlignCenter, caption);
    p.end();
    return Picture::FromPixmap(pixmap);
}

Picture tickBox(bool ticked) {
    QPixmap pixmap = Picture::Canvas(14, 14, Qt::white);
    QPainter p(&pixmap);
    p.setPen(QColor(0x40, 0x40, 0x40));
    // With a one-pixel pen, a 13-wide rectangle from 0 outlines all 14 pixels of the canvas.
    p.drawRect(0, 0, 13, 13);
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x10, 0x60, 0x20), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(6, 10), QPointF(11, 3.5)}));
    }
    p.end();
    return Picture::FromPixmap(pixmap);
}

Picture dropDown(int width, int height, bool globe) {
    QPixmap pixmap = Picture::Canvas(width, height, Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.setBrush(QColor(0xf6, 0xf6, 0xf6));
    // The box is drawn over the full size with half-pixel offsets, so its border stays sharp.
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
    p.setPen(QPen(QColor(0x2f, 0x5d, 0x9e), 1.5));
    p.setBrush(Qt::NoBrush);
    // The symbol and the arrow keep to the middle of a taller picture.
    const double middle = height / 2.0;
    if (globe) {
        // The globe is a 16-pixel circle from x 5 to 21, with an equator line and a narrower
        // ellipse as a meridian.
        p.drawEllipse(QRectF(5, middle - 8, 16, 16));
        p.drawLine(QPointF(5, middle), QPointF(21, middle));
        p.drawEllipse(QRectF(9.5, middle - 8, 7, 16));
    } else {
        // The other symbol is a 12-pixel square with two short lines.
        p.drawRect(QRectF(6, middle - 6, 12, 12));
        p.drawLine(QPointF(9, middle - 2), QPointF(15, middle - 2));
        p.drawLine(QPointF(9, middle + 2), QPointF(15, middle + 2));
    }
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.setPen(Qt::NoPen);
    // The arrow spans width - 16 to width - 6 with its tip at width - 11. At 136 pixels it runs
    // from 120 to 130, inside kArrowRoom.
    p.drawPolygon(QPolygonF({QPointF(width - 16, middle - 2), QPointF(width - 6, middle - 2),
                             QPointF(width - 11, middle + 4)}));
    p.end();
    return Picture::FromPixmap(pixmap);
}

} // namespace

// There are 22 pictures: 7 captions in normal then pressed state (14), then the 7 hover faces,
// then the alert face. Later positions depend on this order, so an entry cannot be added or
// dropped without shifting them.
void StartPictures::FillSelectList(ImageList& list) {
    const QColor green(0x2e, 0x7d, 0x32);
    const QColor grey(0x60, 0x60, 0x60);
    list.Add(buttonFace(QStringLiteral("Select"), Face::Normal, green));
    list.Add(buttonFace(QStringLiteral("Select"), Face::Pressed, green));
    list.Add(buttonFace(QStringLiteral("< Back"), Face::Normal), QStringLiteral("BACK"));
    list.Add(buttonFace(QStringLiteral("< Back"), Face::Pressed), QStringLiteral("BACK_down"));
    list.Add(buttonFace(QStringLiteral("Next >"), Face::Normal), QStringLiteral("NEXT"));
    list.Add(buttonFace(QStringLiteral("Next >"), Face::Pressed), QStringLiteral("NEXT_DOWN"));
    list.Add(buttonFace(QStringLiteral("Open"), Face::Normal), QStringLiteral("Edit"));
    list.Add(buttonFace(QStringLiteral("Open"), Face::Pressed), QStringLiteral("Edit_Down"));
    list.Add(buttonFace(QStringLiteral("Update"), Face::Normal), QStringLiteral("Update"));
    list.Add(buttonFace(QStringLiteral("Update"), Face::Pressed), QStringLiteral("Update_Down"));
    list.Add(buttonFace(QStringLiteral("Help"), Face::Normal));
    list.Add(buttonFace(QStringLiteral("Help"), Face::Pressed));
    list.Add(buttonFace(QStringLiteral("Exit"), Face::Normal, grey));
    list.Add(buttonFace(QStringLiteral("Exit"), Face::Pressed, grey));
    // Position 15 has no role of its own; it keeps the positions after it.
    list.Add(buttonFace(QStringLiteral("Select"), Face::Hover, green));
    list.Add(buttonFace(QStringLiteral("< Back"), Face::Hover));
    list.Add(buttonFace(QStringLiteral("Next >"), Face::Hover));
    list.Add(buttonFace(QStringLiteral("Open"), Face::Hover));
    list.Add(buttonFace(QStringLiteral("Update"), Face::Hover));
    list.Add(buttonFace(QStringLiteral("Help"), Face::Hover));
    list.Add(buttonFace(QStringLiteral("Exit"), Face::Hover, grey));
    // The alert face, the 22nd and last, has no key string.
    list.Add(buttonFace(QStringLiteral("Update!"), Face::Alert));
}

void StartPictures::FillDatasheetList(ImageList& list) {
    const QColor red(0xb0, 0x30, 0x30);
    list.Add(buttonFace(QStringLiteral("Datasheet"), Face::Normal, red));
    list.Add(buttonFace(QStringLiteral("Datasheet"), Face::Pressed, red));
}

// The unticked box comes first and the ticked box second.
void StartPictures::FillTickList(ImageList& list) {
    list.Add(tickBox(false));
    list.Add(tickBox(true));
}

Picture StartPictures::ProductLinePicture(int width, int height) {
    // Sizes below the designed size are raised to it: 100 x 20 gives 136 x 24, while 300 x 30 is
    // kept.
    return dropDown(std::max(width, kProductLineWidth), std::max(height, kDropDownHeight), false);
}

Picture StartPictures::LocalePicture(int width, int height) {
    return dropDown(std::max(width, kLocaleWidth), std::max(height, kDropDownHeight), true);
}

} // namespace korvel
