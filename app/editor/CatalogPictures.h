#pragma once

#include "platform/common/Picture.h"

#include <QSize>

namespace korvel {

// Our own artwork for the About box's background and the catalogue browser's
// toolbar.
class CatalogPictures {
public:
    // 1 Back, 2 Forward, 3 Stop, 4 Refresh, 5 Home, 6 Search; 20 x 20 pixels.
    static Picture Toolbar(int index);
    // The About box's background, drawn for a window of that many pixels.
    static Picture AboutBackground(QSize pixels);
};

} // namespace korvel
