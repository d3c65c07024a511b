#include "platform/controls/ImageButton.h"

#include "platform/common/Twips.h"
#include "platform/controls/KeyCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace korvel {

namespace {

bool pressesButton(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The ring lies in a band this wide around the button: a line of the
// window's highlight colour with a pixel of the background between it and
// the picture. A picture fills its button, so a mark drawn on it would be
// lost in the picture's own colours.
constexpr int kRingBand = 3;
constexpr int kRingWidth = 2;

// The focus ring, a sibling above the button so that it may reach over the
// neighbours that touch the button; the mouse passes through it.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colour = palette().color(QPalette::Highlight);
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), kRingWidth), colour);
        painter.fillRect(QRect(r.left(), r.bottom() - kRingWidth + 1, r.width(), kRingWidth),
                         colour);
        painter.fillRect(QRect(r.left(), r.top(), kRingWidth, r.height()), colour);
        painter.fillRect(QRect(r.right() - kRingWidth + 1, r.top(), kRingWidth, r.height()),
                         colour);
    }
};

} // namespace

ImageButton::ImageButton(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ImageButton::~ImageButton() {
    delete m_focusRing.data();
}

void ImageButton::placeFocusRing() {
    QWidget* owner = parentWidget();
    // Shown only once the keyboard moved the focus in the window, as the
    // style's own focus marks are.
    const bool shown =
        owner && hasFocus() && isVisible() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (!shown) {
        if (m_focusRing) m_focusRing->hide();
        return;
    }
    if (!m_focusRing || m_focusRing->parentWidget() != owner) {
        delete m_focusRing.data();
        m_focusRing = new FocusRing(owner);
    }
    m_focusRing->setGeometry(geometry().adjusted(-kRingBand, -kRingBand, kRingBand, kRingBand));
    m_focusRing->show();
    m_focusRing->raise();
}

void ImageButton::setPicture(const korvel::Picture& picture) {
    m_picture = picture;
    setPixmap(picture.Pixmap());
    if (!picture.IsNull()) setFixedSize(picture.PixelWidth(), picture.PixelHeight());
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    const QPointF pos = event->position();
    emit MouseDown(KeyCodes::ButtonOf(event->button()), KeyCodes::ShiftOf(event->modifiers()),
                   Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    event->accept();
}

void ImageButton::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit MouseMove(KeyCodes::ButtonOf(event->buttons()), KeyCodes::ShiftOf(event->modifiers()),
                   Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const bool click = m_pressed && rect().contains(pos.toPoint());
    m_pressed = false;
    emit MouseUp(KeyCodes::ButtonOf(event->button()), KeyCodes::ShiftOf(event->modifiers()),
                 Twips::FromPixelsX(pos.x()), Twips::FromPixelsY(pos.y()));
    if (click && event->button() == Qt::LeftButton) emit Click();
    event->accept();
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    if (!pressesButton(event) || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && m_pressKey == 0) {
        m_pressKey = event->key();
        emit MouseDown(1, KeyCodes::ShiftOf(event->modifiers()), 0, 0);
    }
    event->accept();
}

void ImageButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat() || event->key() != m_pressKey) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    m_pressKey = 0;
    emit MouseUp(1, KeyCodes::ShiftOf(event->modifiers()), 0, 0);
    emit Click();
    event->accept();
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    placeFocusRing();
}

void ImageButton::focusOutEvent(QFocusEvent* event) {
    // A key that pressed the button and was released elsewhere clicks nothing.
    if (m_pressKey != 0) {
        m_pressKey = 0;
        emit MouseUp(1, 0, 0, 0);
    }
    QLabel::focusOutEvent(event);
    placeFocusRing();
}

void ImageButton::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    placeFocusRing();
}

void ImageButton::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    placeFocusRing();
}

void ImageButton::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    placeFocusRing();
}

void ImageButton::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    placeFocusRing();
}

} // namespace korvel
