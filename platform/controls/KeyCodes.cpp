/*
 * Turns Qt key events, modifiers and mouse buttons into the numbers the controls' handlers test,
 * built from the constants in KeyCodes. Each mapping depends only on its input and keeps no state.
 */
#include "platform/controls/KeyCodes.h"

#include <QKeyEvent>

namespace korvel {

int KeyCodes::FromEvent(const QKeyEvent& event) {
    const int key = event.key();
    // Qt gives A to Z and 0 to 9 their upper-case character codes, so they pass through unchanged:
    // Qt::Key_A is 65.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    // Qt numbers the function keys in a row, so F3 becomes F1 + 2, which is 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return Back;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab but reports the plain Tab code; the shift state tells the two
    // apart.
    case Qt::Key_Backtab:
        return Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Return;
    case Qt::Key_Shift:
        return Shift;
    case Qt::Key_Control:
        return Control;
    case Qt::Key_Alt:
        // Alt reports the Menu code.
        return Menu;
    case Qt::Key_Escape:
        return Escape;
    case Qt::Key_Space:
        return Space;
    case Qt::Key_PageUp:
        return PageUp;
    case Qt::Key_PageDown:
        return PageDown;
    case Qt::Key_End:
        return End;
    case Qt::Key_Home:
        return Home;
    case Qt::Key_Left:
        return Left;
    case Qt::Key_Up:
        return Up;
    case Qt::Key_Right:
        return Right;
    case Qt::Key_Down:
        return Down;
    case Qt::Key_Insert:
        return Insert;
    case Qt::Key_Delete:
        return Delete;
    default:
        return 0;
    }
}

int KeyCodes::ShiftOf(const QKeyEvent& event) {
    return ShiftOf(event.modifiers());
}

int KeyCodes::ShiftOf(Qt::KeyboardModifiers modifiers) {
    // Each held modifier adds its mask: Shift with Ctrl gives 1 | 2 = 3, and other modifiers such
    // as Meta add nothing.
    return ((modifiers & Qt::ShiftModifier) ? ShiftMask : 0) |
           ((modifiers & Qt::ControlModifier) ? CtrlMask : 0) |
           ((modifiers & Qt::AltModifier) ? AltMask : 0);
}

int KeyCodes::ButtonOf(Qt::MouseButtons buttons) {
    return ((buttons & Qt::LeftButton) ? LeftButton : 0) |
           ((buttons & Qt::RightButton) ? RightButton : 0) |
           ((buttons & Qt::MiddleButton) ? MiddleButton : 0);
}

} // namespace korvel
