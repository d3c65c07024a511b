#pragma once

#include "platform/common/Picture.h"

namespace korvel {

// The six pictures of the header-and-footer dialog's two image buttons,
// drawn here: 1 Cancel, 2 Cancel under the pointer, 3 Cancel pressed,
// 4 Update, 5 Update under the pointer, 6 Update pressed.
class HeaderFooterPictures {
public:
    static constexpr int kCount = 6;
    // Index 1 to 6; the pictures are made once and shared.
    static Picture Item(int index);
};

} // namespace korvel
