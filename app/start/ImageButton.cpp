#include "app/start/ImageButton.h"

#include "platform/common/Twips.h"

#include <QMouseEvent>

namespace korvel {

namespace {

int buttonOf(Qt::MouseButtons buttons) {
    int value = 0;
    if (buttons & Qt::LeftButton) value |= 1;
    if (buttons & Qt::RightButton) value |= 2;
    if (buttons & Qt::MiddleButton) value |= 4;
    return value;
}

int shiftOf(Qt::KeyboardModifiers modifiers) {
    int value = 0;
    if (modifiers & Qt::ShiftModifier) value |= 1;
    if (modifiers & Qt::ControlModifier) value |= 2;
    if (modifiers & Qt::AltModifier) value |= 4;
    return value;
}

} // namespace

ImageButton::ImageButton(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
}

void ImageButton::setPicture(const korvel::Picture& picture) {
    m_picture = picture;
    setPixmap(picture.Pixmap());
    if (!picture.IsNull()) setFixedSize(picture.Pixmap().size());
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
    const bool click = m_pressed && rect().contains(pos.toPoint());
    m_pressed = false;
    emit MouseUp(buttonOf(event->button()), shiftOf(event->modifiers()),
                 Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    if (click && event->button() == Qt::LeftButton) emit Click();
    event->accept();
}

} // namespace korvel
