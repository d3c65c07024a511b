#pragma once

#include <QEventLoopLocker>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QEventLoop;

namespace korvel {

// Window states and show modes, by the numbers callers pass and test for.
enum FormWindowState : int { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum FormShowMode : int { vbModeless = 0, vbModal = 1 };

// One window of the program, with the life its callers rely on: it is
// loaded on first use (joining the end of the open-windows list, then its Load
// event runs), it may be shown, hidden or shown modally, and it is unloaded
// through its Unload event, which may refuse. The close box unloads the window
// rather than just hiding it.
//
// Forms are made with new; an unloaded form is deleted later from the event loop,
// so a form may unload itself inside its own handlers. Whoever keeps a pointer to
// a form past an unload holds it in a QPointer. A later load of the same window
// name makes a fresh form (FormRegistry).
class Form : public QMainWindow {
    Q_OBJECT
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    // The window's name ("frmMain", "frmWiz"), by which it is loaded and found.
    const QString& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }

    // Loads the window when it is not loaded yet. Gives false when the window is
    // not loaded afterwards (it unloaded itself in its Load event).
    bool Load();
    // Loads the window when needed and shows it. A modal show returns once the
    // window is hidden or unloaded.
    void Show(int mode = vbModeless);
    void Hide();
    // Runs the Unload event; gives false when it cancelled. Unloading a window
    // that is not loaded, or one whose Unload event is running, does nothing.
    bool Unload();

    int WindowState() const;
    void SetWindowState(int state);

    // A dialog's default and cancel commands: Enter or Return anywhere in the
    // window that its control does not use runs the first, Escape the second.
    void SetDialogKeys(std::function<void()> enter, std::function<void()> escape);

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    // Setting cancel to a non-zero value keeps the window loaded.
    virtual void Form_Unload(int& cancel) { (void)cancel; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A fixed window larger than its screen offers takes the room there is
    // and its content scrolls (ScreenFit).
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class FormRegistry;
    void leaveModalLoop();

    QString m_name;
    bool m_loaded = false;
    bool m_unloading = false;
    QEventLoop* m_modalLoop = nullptr;
    std::function<void()> m_enter;
    std::function<void()> m_escape;
    // A loaded window keeps the program running, hidden or not; once the last
    // one is unloaded the main event loop ends.
    std::unique_ptr<QEventLoopLocker> m_keepAlive;
};

} // namespace korvel
