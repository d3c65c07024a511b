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
    // The pictures that open the product-line and the locale list, at least
    // their designed size: wider or taller ones make room for longer names or
    // a larger font.
    static constexpr int kProductLineWidth = 136;
    static constexpr int kLocaleWidth = 250;
    static constexpr int kDropDownHeight = 24;
    // The arrow at the right end of a list picture, with its margins: a name
    // shown on the picture ends before it.
    static constexpr int kArrowRoom = 20;
    static Picture ProductLinePicture(int width = kProductLineWidth, int height = kDropDownHeight);
    static Picture LocalePicture(int width = kLocaleWidth, int height = kDropDownHeight);
};

} // namespace korvel
