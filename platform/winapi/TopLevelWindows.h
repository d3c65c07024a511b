#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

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
    // Asks the desktop to leave the window out of its task bar; call it before
    // the window is first shown. Gives false where no X11 desktop is there to ask.
    static bool KeepOutOfTaskbar(QWidget* window);
    // Asks the window manager for a title bar and border without buttons or
    // window menu, and for moving as the only thing the user may do to the
    // window (no close, minimise, maximise or resize). Call it once the window
    // is shown. Gives false where no X11 desktop is there to ask.
    static bool OfferNoWindowButtons(QWidget* window);
    // The states the window's current native window asks the desktop for
    // (_NET_WM_STATE, such as "_NET_WM_STATE_MAXIMIZED_VERT"), by name. Empty
    // where no X11 desktop is there or the window has none.
    static QStringList RequestedStates(QWidget* window);
    // The window manager hints (_MOTIF_WM_HINTS: flags, functions,
    // decorations, input mode, status) the window's native window holds.
    // Empty where no X11 desktop is there or the window holds none.
    static QList<quint32> WindowButtonHints(QWidget* window);
};

} // namespace korvel::winapi
