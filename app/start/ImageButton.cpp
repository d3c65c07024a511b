/*
 * A QLabel that shows a picture and behaves as a push button. Mouse presses, moves and releases
 * are reported as MouseDown, MouseMove and MouseUp with a button bit mask, a modifier bit mask and
 * the position in twips. Click follows a left release inside the label when the press also began
 * there. Space, Return or Enter without Control or Alt act as a left press and release at (0, 0).
 * m_pressed and m_pressKey track the press in progress. Losing the focus ends a key press without
 * a click.
 */
#include "app/start/ImageButton.h"

#include "platform/common/Twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace korvel {

namespace {

// Bit mask of the buttons: left 1, right 2, middle 4, so left and middle held together give 5. It
// takes the single button of a press or release, or the held buttons of a move.
int buttonOf(Qt::MouseButtons buttons) {
    int value = 0;
    if (buttons & Qt::LeftButton) value |= 1;
    if (buttons & Qt::RightButton) value |= 2;
    if (buttons & Qt::MiddleButton) value |= 4;
    return value;
}

bool pressesButton(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Shift 1, Control 2, Alt 4, so Shift with Alt gives 5; any other modifier is dropped.
int shiftOf(Qt::KeyboardModifiers modifiers) {
    int value = 0;
    if (modifiers & Qt::ShiftModifier) value |= 1;
    if (modifiers & Qt::ControlModifier) value |= 2;
    if (modifiers & Qt::AltModifier) value |= 4;
    return value;
}

} // namespace

ImageButton::ImageButton(QWidget* parent) : QLabel(parent) {
    // With tracking on, moves with no button held also arrive, and they report a button mask of 0.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ImageButton::setPicture(const korvel::Picture& picture) {
    m_picture = picture;
    setPixmap(picture.Pixmap());
    // A null picture leaves the size unchanged; any other picture fixes the size to its pixels.
    if (!picture.IsNull()) setFixedSize(picture.PixelWidth(), picture.PixelHeight());
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    const QPointF pos = event->position();
    emit MouseDown(buttonOf(event->button()), shiftOf(event->modifiers()),
                   Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    event->accept();
}

void ImageButton::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit MouseMove(buttonOf(event->buttons()), shiftOf(event->modifiers()),
                   Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // A release outside the rectangle, or without a press that began here, still sends MouseUp but
    // no Click.
    const bool click = m_pressed && rect().contains(pos.toPoint());
    m_pressed = false;
    emit MouseUp(buttonOf(event->button()), shiftOf(event->modifiers()),
                 Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    if (click && event->button() == Qt::LeftButton) emit Click();
    event->accept();
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    // These keys with Control or Alt, and every other key, go to QLabel's own handling; Shift
    // stays and is reported in the mask.
    if (!pressesButton(event) || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Auto-repeat and a second key while one is held add no MouseDown; m_pressKey of 0 means no
    // key press is in progress.
    if (!event->isAutoRepeat() && m_pressKey == 0) {
        m_pressKey = event->key();
        emit MouseDown(1, shiftOf(event->modifiers()), 0, 0);
    }
    event->accept();
}

void ImageButton::keyReleaseEvent(QKeyEvent* event) {
    // Only the release of the key that made the press ends it.
    if (event->isAutoRepeat() || event->key() != m_pressKey) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    m_pressKey = 0;
    emit MouseUp(1, shiftOf(event->modifiers()), 0, 0);
    emit Click();
    event->accept();
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void ImageButton::focusOutEvent(QFocusEvent* event) {
    // A key that pressed the button and was released elsewhere clicks nothing.
    if (m_pressKey != 0) {
        m_pressKey = 0;
        emit MouseUp(1, 0, 0, 0);
    }
    QLabel::focusOutEvent(event);
    update();
}

void ImageButton::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace korvel
