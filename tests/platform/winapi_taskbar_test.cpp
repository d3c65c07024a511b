/*
 * Checks on an X11 display that TopLevelWindows::KeepOutOfTaskbar makes the window manager see
 * _NET_WM_STATE_SKIP_TASKBAR exactly once, even after two calls, and that the mark sits beside a
 * maximized state. netWmState reads the window's _NET_WM_STATE property from the X server through
 * xcb and turns each atom into its name, so the test sees what the server holds. The test is
 * compiled only where the xcb headers are available.
 */
#include "platform/winapi/TopLevelWindows.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#if __has_include(<xcb/xcb.h>)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace korvel::winapi {
namespace {

// The atoms of the window's _NET_WM_STATE, by name.
QStringList netWmState(QWidget& window) {
    // The X11 native interface is only available on the xcb platform, so the test skips before it
    // reaches this call anywhere else.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    // The 0 is only_if_exists set to false, so a name the server lacks is created rather than
    // refused. A failed reply gives XCB_ATOM_NONE.
    const auto atomOf = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        // free on a null reply does nothing, so the failed case needs no branch of its own.
        free(r);
        return a;
    };
    // The length 64 counts 4-byte units, so at most 64 atoms are read. The 0 before the window id
    // leaves the property in place after reading.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()),
                                                atomOf("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr);
    QStringList names;
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the atom count: for example, 8
        // bytes hold 2 atoms.
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i) {
            xcb_get_atom_name_reply_t* name =
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            // An atom whose name lookup fails is left out rather than listed as an empty name.
            if (name)
                names << QString::fromLatin1(xcb_get_atom_name_name(name),
                                             xcb_get_atom_name_name_length(name));
            free(name);
        }
        free(reply);
    }
    return names;
}

// Runs on an X11 display only (xvfb-run with QT_QPA_PLATFORM=xcb).
TEST(WinapiTaskbar, AMarkedWindowIsShownOutOfTheTaskbarOnce) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X11 display";
    QWidget window;
    // The call is made twice so that the count of 1 below shows a repeated call does not add the
    // atom a second time.
    ASSERT_TRUE(TopLevelWindows::KeepOutOfTaskbar(&window));
    ASSERT_TRUE(TopLevelWindows::KeepOutOfTaskbar(&window));
    // The window is maximized before it is shown, so the skip-taskbar atom has to share the
    // property with other states.
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    // The test waits for exposure so that the state read below belongs to the shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QStringList states = netWmState(window);
    EXPECT_EQ(states.count(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), 1)
        << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")));
}

} // namespace
} // namespace korvel::winapi
#endif
