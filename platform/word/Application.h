#pragma once

#include "platform/word/Documents.h"

#include <QString>
#include <functional>

namespace korvel::word {

// The word processor the program talks to: opens template packages,
// reads their styles and numbering, and writes new documents. It has no
// window of its own: a document is "shown" by writing it to a new file in
// the user's temporary folder and opening that file with the desktop's
// program for it, once the application is visible and its window is
// activated or its state set.
class Application {
public:
    // Opens a written document; raises an Error when it cannot.
    using Opener = std::function<void(const QString& path)>;

    Application();

    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    void Activate();
    long WindowState() const { return m_windowState; }
    void setWindowState(long state);

    word::Documents& Documents() { return m_documents; }

    // How shown documents are opened; the desktop's default program unless set.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // Writes and opens every open document not shown yet. Raises an Error
    // when a document cannot be written or opened; nothing of a document that
    // failed to be written stays behind.
    void ShowDocuments();

private:
    bool m_visible = false;
    long m_windowState = 0;
    word::Documents m_documents;
    Opener m_opener;
};

} // namespace korvel::word
