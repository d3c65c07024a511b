#pragma once

#include "platform/common/Picture.h"

namespace korvel {

// The editor's own artwork: the seven 14 x 14 tree pictures (check boxes in
// three states, grey and red, and the root's concentric squares) and the
// toolbar buttons.
class EditorPictures {
public:
    enum TreePicture {
        None = 1,
        Full = 2,
        Partial = 3,
        Root = 4,
        RedNone = 5,
        RedFull = 6,
        RedPartial = 7
    };
    static Picture Tree(int index);
    enum ToolbarIcon { Back, New, Open, Save, Header, Word, Help };
    static Picture Toolbar(ToolbarIcon icon);
};

} // namespace korvel
