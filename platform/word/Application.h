#pragma once

#include "platform/word/Documents.h"

namespace korvel::word {

// The word processor the system's code talks to: opens template packages and
// reads their styles and numbering. There is no window, so Visible is only
// remembered.
class Application {
public:
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    word::Documents& Documents() { return m_documents; }

private:
    bool m_visible = false;
    word::Documents m_documents;
};

} // namespace korvel::word
