#pragma once

class QWidget;

namespace korvel {

// Keeps a window above all others (topmost true, the value -1) or lets it go
// back among them (any other value). Gives non-zero when a topmost request
// succeeded, and 0 for every other request.
long fnSetTopMost(QWidget* hWnd, long topmost);

} // namespace korvel
