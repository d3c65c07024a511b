#pragma once

#include <QRect>
#include <QSize>

class QMainWindow;
class QScrollArea;
class QWidget;

namespace korvel {

// Windows are laid out for their design at the screen's DPI and font; a small
// or highly scaled screen may offer less room than that. Such a window takes
// the room there is and its content scrolls in it, so that every control
// stays reachable; where the design fits, nothing changes.
class ScreenFit {
public:
    // The screen's available geometry for the window: the screen it is on, or
    // the primary one before it is placed.
    static QRect Area(const QWidget& window);
    // The largest client area the window can have there, its frame included.
    static QSize Room(const QWidget& window);
    // Gives the window a client area of `client`. Where its screen offers less,
    // the window takes what there is, the central widget keeps `client` and
    // scrolls. A fixed window stays fixed at the size it then has.
    static void Resize(QMainWindow& window, const QSize& client, bool fixed = false);
    // The size the central widget is given, scrolled or not.
    static QSize ClientSize(const QMainWindow& window);
    // The window's content: the central widget, or the one scrolling in it.
    static QWidget* Content(const QMainWindow& window);
    // True while the content scrolls in the window.
    static bool Scrolls(const QMainWindow& window);
    // Where a window of that frame size goes at `wanted` to lie on the
    // available area, its top-left corner (the title bar) first.
    static QPoint OnScreen(const QRect& area, const QSize& frame, const QPoint& wanted);

private:
    static void sized(QMainWindow& window, const QSize& client, bool fixed);
    static QScrollArea* wrapped(QMainWindow& window);
    static void unwrapped(QMainWindow& window);
};

} // namespace korvel
