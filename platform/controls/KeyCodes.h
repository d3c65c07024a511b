#pragma once

#include <Qt>

class QKeyEvent;

namespace korvel {

// Key codes, shift states and mouse buttons as the KeyDown and mouse events
// of the controls give them: letters and digits are their upper-case character
// codes, Enter 13, Esc 27; the shift state and the buttons are sums of masks.
class KeyCodes {
public:
    static constexpr int Back = 8;
    static constexpr int Tab = 9;
    static constexpr int Return = 13;
    static constexpr int Shift = 16;
    static constexpr int Control = 17;
    static constexpr int Menu = 18;
    static constexpr int Escape = 27;
    static constexpr int Space = 32;
    static constexpr int PageUp = 33;
    static constexpr int PageDown = 34;
    static constexpr int End = 35;
    static constexpr int Home = 36;
    static constexpr int Left = 37;
    static constexpr int Up = 38;
    static constexpr int Right = 39;
    static constexpr int Down = 40;
    static constexpr int Insert = 45;
    static constexpr int Delete = 46;
    static constexpr int F1 = 112;

    static constexpr int ShiftMask = 1;
    static constexpr int CtrlMask = 2;
    static constexpr int AltMask = 4;

    static constexpr int LeftButton = 1;
    static constexpr int RightButton = 2;
    static constexpr int MiddleButton = 4;

    // 0 for a key without a code.
    static int FromEvent(const QKeyEvent& event);
    static int ShiftOf(const QKeyEvent& event);
    static int ShiftOf(Qt::KeyboardModifiers modifiers);
    // The sum of the buttons held; other buttons than these three count 0.
    static int ButtonOf(Qt::MouseButtons buttons);
};

} // namespace korvel
