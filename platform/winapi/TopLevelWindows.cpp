/*
 * Finds top-level windows by exact title. It searches this process's visible widgets first, then,
 * when built with XCB and running on the xcb platform, the windows listed in the root window's
 * _NET_CLIENT_LIST. x11Connection gives null on any other platform, so every X11 branch is skipped
 * there. The helpers atom and property each make one blocking round trip to the server. The
 * setters write window manager properties and flush them; RequestedStates and WindowButtonHints
 * read those properties back as raw data.
 */
#include "platform/winapi/TopLevelWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <vector>

#if KORVEL_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace korvel::winapi {
namespace {

// Only visible windows count, and the first match in topLevelWidgets() order is returned.
QWidget* ownWindow(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

#if KORVEL_HAVE_XCB
xcb_connection_t* x11Connection() {
    // A build with XCB support may still run on Wayland or another platform; there the native path
    // stays off.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // only_if_exists is 0, so an unknown name is created rather than refused. XCB_ATOM_NONE comes
    // back only when the reply itself fails.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return result;
}

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    // Reads at most 4096 32-bit units (16 KiB) from offset 0. A missing property gives type NONE,
    // and a property of another type gives a reply with no value, so both yield an empty array.
    const auto cookie = xcb_get_property(c, 0, w, name, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QByteArray value;
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

// Only the first screen is searched. Its root is passed back because RequestClose must send its
// message there.
xcb_window_t findX11Window(xcb_connection_t* c, const QString& title, xcb_window_t& root) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return XCB_WINDOW_NONE;
    root = screens.data->root;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const QByteArray list = property(c, root, clientList, XCB_ATOM_WINDOW);
    const auto* windows = reinterpret_cast<const xcb_window_t*>(list.constData());
    // The property is a list of 32-bit window ids, so 12 bytes hold 3 windows.
    const qsizetype n = list.size() / static_cast<qsizetype>(sizeof(xcb_window_t));
    for (qsizetype i = 0; i < n; ++i) {
        QByteArray name = property(c, windows[i], wmName, utf8);
        // Falls back to the older WM_NAME when the window has no _NET_WM_NAME.
        if (name.isEmpty()) name = property(c, windows[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        if (QString::fromUtf8(name) == title) return windows[i];
    }
    return XCB_WINDOW_NONE;
}
#endif

} // namespace

bool TopLevelWindows::Exists(const QString& title) {
    // The process's own windows are checked first, so they are found without any X11 round trip.
    if (ownWindow(title)) return true;
#if KORVEL_HAVE_XCB
    if (xcb_connection_t* c = x11Connection()) {
        xcb_window_t root = XCB_WINDOW_NONE;
        return findX11Window(c, title, root) != XCB_WINDOW_NONE;
    }
#endif
    return false;
}

bool TopLevelWindows::RequestClose(const QString& title) {
    if (QWidget* w = ownWindow(title)) {
        // Queued, so the close runs later on the event loop and this call returns at once. The
        // window may still refuse in its closeEvent.
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
#if KORVEL_HAVE_XCB
    if (xcb_connection_t* c = x11Connection()) {
        xcb_window_t root = XCB_WINDOW_NONE;
        const xcb_window_t w = findX11Window(c, title, root);
        if (w == XCB_WINDOW_NONE) return false;
        // The window manager's close request, as a pager sends it.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom(c, "_NET_CLOSE_WINDOW");
        ev.data.data32[0] = XCB_CURRENT_TIME;
        ev.data.data32[1] = 2;
        // Sent to the root with the substructure masks that the window manager listens on. The
        // target window receives nothing directly.
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
        return true;
    }
#endif
    return false;
}

bool TopLevelWindows::KeepOutOfTaskbar(QWidget* window) {
#if KORVEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window) return false;
    // winId() creates the native window if there is none yet, which lets this run before the first
    // show.
    const auto w = static_cast<xcb_window_t>(window->winId());
    // Qt keeps the states it finds on the unmapped window when it maps it.
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const QByteArray states = property(c, w, state, XCB_ATOM_ATOM);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(states.constData());
    const qsizetype n = states.size() / static_cast<qsizetype>(sizeof(xcb_atom_t));
    // The state is already present, so no duplicate atom is appended.
    if (std::find(atoms, atoms + n, skip) != atoms + n) return true;
    // APPEND adds the one atom and keeps every state already set.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
    return true;
#else
    (void)window;
    return false;
#endif
}

bool TopLevelWindows::OfferNoWindowButtons(QWidget* window) {
#if KORVEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window) return false;
    // The Motif window manager hints most window managers read: flags, then
    // the functions allowed, the decorations drawn, the input mode and status.
    constexpr uint32_t kFunctionsGiven = 1;
    constexpr uint32_t kDecorationsGiven = 2;
    constexpr uint32_t kFunctionMove = 4;
    constexpr uint32_t kDecorBorder = 2;
    constexpr uint32_t kDecorTitle = 8;
    // Flags 1|2 = 3 mark the functions and decorations words as given. Functions 4 allows moving
    // alone. Decorations 2|8 = 10 draw only the border and title. Input mode and status are 0.
    const uint32_t hints[5] = {kFunctionsGiven | kDecorationsGiven, kFunctionMove,
                               kDecorBorder | kDecorTitle, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return false;
    // REPLACE overwrites earlier hints. The property's type is the hints atom itself, holding five
    // 32-bit words.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif,
                        motif, 32, 5, hints);
    xcb_flush(c);
    return true;
#else
    (void)window;
    return false;
#endif
}

QStringList TopLevelWindows::RequestedStates(QWidget* window) {
    QStringList names;
#if KORVEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    // internalWinId() never creates a native window, unlike winId(), so reading does not change
    // the window. A window without one gives an empty list.
    if (!c || !window || !window->internalWinId()) return names;
    const QByteArray states = property(c, static_cast<xcb_window_t>(window->internalWinId()),
                                       atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(states.constData());
    const qsizetype n = states.size() / static_cast<qsizetype>(sizeof(xcb_atom_t));
    for (qsizetype i = 0; i < n; ++i) {
        // One name lookup per atom; an atom whose lookup fails is left out.
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        if (reply)
            names << QString::fromLatin1(xcb_get_atom_name_name(reply),
                                         xcb_get_atom_name_name_length(reply));
        free(reply);
    }
#else
    (void)window;
#endif
    return names;
}

QList<quint32> TopLevelWindows::WindowButtonHints(QWidget* window) {
    QList<quint32> words;
#if KORVEL_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c || !window || !window->internalWinId()) return words;
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return words;
    const QByteArray hints =
        property(c, static_cast<xcb_window_t>(window->internalWinId()), motif, motif);
    const auto* values = reinterpret_cast<const uint32_t*>(hints.constData());
    // The words come back in stored order. After OfferNoWindowButtons they read {3, 4, 10, 0, 0}.
    for (qsizetype i = 0; i < hints.size() / static_cast<qsizetype>(sizeof(uint32_t)); ++i)
        words << values[i];
#else
    (void)window;
#endif
    return words;
}

} // namespace korvel::winapi
