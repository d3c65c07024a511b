/*
 * Draws the six button faces once, on the first call to Item, into a static array in the order the
 * header lists. Each face is a rounded gradient box of the buttons' twip size, drawn in pixels,
 * with a bold white caption. Look lightens, darkens or shifts the face. Item maps index 1 to 6
 * onto the array and gives an empty Picture for any other index.
 */
#include "app/editor/HeaderFooterPictures.h"

#include "platform/common/Twips.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace korvel {

namespace {

enum class Look { Normal, Hover, Pressed };

// A rounded button face with its caption; 1044 x 420 twips, the buttons' size.
Picture draw(const QString& caption, QColor base, Look look) {
    const int w = Twips::ToPixelsX(1044);
    const int h = Twips::ToPixelsY(420);
    QPixmap pixmap = Picture::Canvas(w, h, Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover lightens the face by a quarter and Pressed darkens it; the gradient below reverses for
    // Pressed so that the face looks sunk.
    const QColor face = look == Look::Hover     ? base.lighter(125)
                        : look == Look::Pressed ? base.darker(130)
                                                : base;
    // A white rim around the face leaves room for the focus box, which would
    // not show against the face itself.
    const QRectF box =
        QRectF(4, 4, w - 8, h - 8)
            .translated(look == Look::Pressed ? 1 : 0, look == Look::Pressed ? 1 : 0);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, look == Look::Pressed ? face : face.lighter(140));
    gradient.setColorAt(1, look == Look::Pressed ? face.lighter(120) : face);
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0, 0, -1, -1), h / 3.0, h / 3.0);
    p.fillPath(path, gradient);
    p.setPen(QPen(face.darker(160), look == Look::Hover ? 2 : 1));
    p.drawPath(path);
    QFont font = p.font();
    font.setBold(true);
    // The caption is two fifths of the button's height, and never under 9 pixels; for example, h
    // of 28 gives 11.
    font.setPixelSize(qMax(9, h * 2 / 5));
    p.setFont(font);
    p.setPen(look == Look::Pressed ? QColor(235, 235, 235) : Qt::white);
    p.drawText(box, Qt::AlignCenter, caption);
    p.end();
    return Picture::FromPixmap(pixmap);
}

} // namespace

Picture HeaderFooterPictures::Item(int index) {
    // Built on first use only. The twips are converted to pixels at that moment, so the faces keep
    // that first size for the rest of the run.
    static const std::array<Picture, kCount> pictures{
        draw(QStringLiteral("Cancel"), QColor(150, 40, 40), Look::Normal),
        draw(QStringLiteral("Cancel"), QColor(150, 40, 40), Look::Hover),
        draw(QStringLiteral("Cancel"), QColor(150, 40, 40), Look::Pressed),
        draw(QStringLiteral("Update"), QColor(30, 90, 160), Look::Normal),
        draw(QStringLiteral("Update"), QColor(30, 90, 160), Look::Hover),
        draw(QStringLiteral("Update"), QColor(30, 90, 160), Look::Pressed),
    };
    // Index 4, for example, maps to slot 3, the plain Update face; 0 and 7 give an empty Picture.
    if (index < 1 || index > kCount) return {};
    return pictures[static_cast<std::size_t>(index - 1)];
}

} // namespace korvel
