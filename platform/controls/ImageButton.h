#pragma once

#include "platform/common/Picture.h"

#include <QLabel>
#include <QPointer>

namespace korvel {

// A picture (or a label) used as a button: it reports press, move and release
// with button and shift state as the numbers the handlers test (left 1,
// right 2, middle 4; shift 1, ctrl 2, alt 4) and the place in twips, and a
// click for a press released over the control. A button takes the size of the picture it shows.
// It takes the focus by Tab or click and, once the keyboard moves the focus
// in its window, shows it as a ring just outside the picture, so that the
// picture itself stays as drawn; Space, Enter or Return press and release it
// as the left mouse button would.
class ImageButton : public QLabel {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    ~ImageButton() override;

    const korvel::Picture& Picture() const { return m_picture; }
    void setPicture(const korvel::Picture& picture);

signals:
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Shows, places or hides the focus ring as the focus and the place say.
    void placeFocusRing();

    QPointer<QWidget> m_focusRing;
    korvel::Picture m_picture;
    bool m_pressed = false;
    // The key that pressed the button, until it is released.
    int m_pressKey = 0;
};

} // namespace korvel
