#pragma once

#include <QString>

namespace korvel::winapi {

// Top-level windows found by their exact title: this program's own windows,
// and on an X11 desktop the windows the window manager lists.
class TopLevelWindows {
public:
    // True when a shown top-level window bears exactly this title.
    static bool Exists(const QString& title);
    // Asks the first window with this title to close, as its close box would,
    // and returns without waiting for it; false when there is none.
    static bool RequestClose(const QString& title);
};

} // namespace korvel::winapi
