#include "app/start/Module2.h"

#include <QWidget>

namespace korvel {

long fnSetTopMost(QWidget* hWnd, long topmost) {
    if (!hWnd) return 0;
    // Changing the flags of a shown window hides it; it keeps its place and
    // size and is shown again.
    const bool visible = hWnd->isVisible();
    const QRect geometry = hWnd->geometry();
    hWnd->setWindowFlag(Qt::WindowStaysOnTopHint, topmost == -1);
    if (visible) {
        hWnd->setGeometry(geometry);
        hWnd->show();
    }
    if (topmost != -1) return 0;
    return hWnd->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? 1 : 0;
}

} // namespace korvel
