#pragma once

#include "platform/common/Picture.h"

namespace korvel {

class ImageList;

// The start window's own artwork, drawn in code: the faces of the image buttons
// (normal, pressed, hover), the Select and datasheet cells, the tick boxes and
// the two list pictures of the top bar.
class StartPictures {
public:
    // The 22 pictures of imgSelect, 87 x 35 pixels, in their fixed positions.
    static void FillSelectList(ImageList& list);
    // Datasheet and datasheet pressed, 87 x 35 pixels.
    static void FillDatasheetList(ImageList& list);
    // Empty box and ticked box, 14 x 14 pixels.
    static void FillTickList(ImageList& list);
    // The pictures that open the product-line and the locale list.
    static Picture ProductLinePicture();
    static Picture LocalePicture();
};

} // namespace korvel
