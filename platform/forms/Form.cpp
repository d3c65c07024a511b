/*
 * Gives each window a load and unload life on top of QMainWindow. Load adds the form to
 * FormRegistry's open list, takes a QEventLoopLocker, then runs Form_Load. Unload runs
 * Form_Unload, which may cancel; otherwise it hides the form, ends any modal loop, leaves the list
 * and schedules deletion. A modal Show runs a nested loop kept in m_modalLoop, which hiding,
 * unloading or destruction exits. Handlers may unload or delete the form, so methods check a
 * QPointer to it before touching members again.
 */
#include "platform/forms/Form.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/ScreenFit.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QEventLoopLocker>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>

namespace korvel {

Form::Form(const QString& name, QWidget* parent) : QMainWindow(parent), m_name(name) {
    setObjectName(name);
}

// A form deleted while still loaded, as Reset does, leaves the list here without running
// Form_Unload.
Form::~Form() {
    if (m_loaded) {
        m_loaded = false;
        FormRegistry::Unloaded(this);
    }
    m_keepAlive.reset();
    leaveModalLoop();
}

bool Form::Load() {
    if (m_loaded) return true;
    // Set before Form_Load, so a nested Load returns true instead of recursing, and an Unload
    // inside the handler takes effect.
    m_loaded = true;
    m_keepAlive = std::make_unique<QEventLoopLocker>();
    FormRegistry::Loaded(this);
    QPointer<Form> self(this);
    Form_Load();
    return self && self->m_loaded;
}

void Form::Show(int mode) {
    QPointer<Form> self(this);
    if (!Load() || !self) return;
    if (mode != vbModal) {
        show();
        activateWindow();
        return;
    }
    // A second modal Show while its loop runs returns at once rather than nesting another loop.
    if (m_modalLoop) return;
    // Modality takes effect only when the window is shown anew.
    if (isVisible()) hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    // A handler run during show may have unloaded or hidden the form; then no loop starts.
    if (!isVisible() || !m_loaded) {
        setWindowModality(Qt::NonModal);
        return;
    }
    QEventLoop loop;
    m_modalLoop = &loop;
    // Returns when leaveModalLoop exits it. The form may be gone by then, its destructor having
    // already cleared the pointer.
    loop.exec(QEventLoop::DialogExec);
    if (self) {
        m_modalLoop = nullptr;
        setWindowModality(Qt::NonModal);
    }
}

void Form::Hide() {
    hide();
}

bool Form::Unload() {
    // Gives true when nothing is loaded, and false when called again during a running Unload
    // event.
    if (!m_loaded || m_unloading) return !m_loaded;
    QPointer<Form> self(this);
    int cancel = 0;
    m_unloading = true;
    try {
        Form_Unload(cancel);
    } catch (...) {
        // The flag is reset so a later Unload can still run after the exception.
        if (self) m_unloading = false;
        throw;
    }
    if (!self) return true;
    m_unloading = false;
    if (cancel != 0 || !m_loaded) return !m_loaded;
    m_loaded = false;
    hide();
    leaveModalLoop();
    FormRegistry::Unloaded(this);
    // Deleted later so the code still on the stack (closeEvent, a key command) can finish. The
    // locker goes last, which may let the main loop end.
    deleteLater();
    m_keepAlive.reset();
    return true;
}

int Form::WindowState() const {
    const auto state = windowState();
    if (state & Qt::WindowMinimized) return vbMinimized;
    if (state & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void Form::SetWindowState(int state) {
    // Other state bits such as full screen are kept; any value but 1 or 2 means normal.
    auto flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized)
        flags |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        flags |= Qt::WindowMaximized;
    setWindowState(flags);
}

void Form::SetDialogKeys(std::function<void()> enter, std::function<void()> escape) {
    m_enter = std::move(enter);
    m_escape = std::move(escape);
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Shift still counts as plain; only Ctrl and Alt turn the key over to the base class.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const int key = event->key();
    if (plain && m_enter && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        // The command may unload the window; it runs from a copy.
        const auto enter = m_enter;
        enter();
        return;
    }
    if (plain && m_escape && key == Qt::Key_Escape) {
        event->accept();
        const auto escape = m_escape;
        escape();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    // The close box is an unload; the window only goes away when the Unload
    // event lets it.
    event->ignore();
    Unload();
}

void Form::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // A hide by the window system, such as minimizing, leaves a modal Show waiting.
    if (!event->spontaneous()) leaveModalLoop();
}

void Form::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Windows that can be resized lay themselves out for the size they get;
    // only a fixed one needs its content kept whole.
    if (event->spontaneous() || minimumSize() != maximumSize()) return;
    // Example: a fixed 800x900 client with 1280x760 of room is too tall, so Resize wraps it in a
    // scroll area. A window that already scrolls is sized again, since its screen may offer
    // different room now.
    const QSize client = ScreenFit::ClientSize(*this);
    const QSize room = ScreenFit::Room(*this);
    if (ScreenFit::Scrolls(*this) || client.width() > room.width() ||
        client.height() > room.height())
        ScreenFit::Resize(*this, client, true);
}

bool Form::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // The base handling runs first so Qt's activation state is current when the handler runs.
    if (event->type() == QEvent::WindowActivate && m_loaded)
        Form_Activate();
    else if (event->type() == QEvent::WindowDeactivate && m_loaded)
        Form_Deactivate();
    return handled;
}

void Form::leaveModalLoop() {
    if (m_modalLoop) {
        m_modalLoop->exit(0);
        m_modalLoop = nullptr;
    }
}

} // namespace korvel
