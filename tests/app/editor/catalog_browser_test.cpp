#include "EditorFixture.h"

#include "app/editor/frmBrowser.h"
#include "platform/browser/WebBrowser.h"
#include "platform/winapi/TopLevelWindows.h"
#include "support/TinyHttpServer.h"
#include "support/VirtualDisplay.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <QWindow>

namespace korvel::test {
namespace {

QByteArray page(const char* title) {
    return QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>") + title +
           "</title></head><body><p>" + title + "</p></body></html>";
}

class CatalogBrowserTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        server.serve("/a", page("Page A"));
        server.serve("/b", page("Page B"));
        server.serve("/c", page("Page C"));
        server.silence("/slow");
        // A page with a section further down, for navigations inside it.
        server.serve("/long", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Long "
                              "Page</title></head><body>"
                              "<p style=\"height:4000px\">top</p><p id=\"end\">end</p>"
                              "</body></html>");
        server.serve("/two%20words", page("Two Words"));
    }
    void TearDown() override {
        for (const QPointer<frmBrowser>& b : opened)
            if (b) b->Unload();
        // Pages go before the web engine's profile does, at the end of the run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorTest::TearDown();
    }
    frmBrowser* openBrowser(const QString& address) {
        auto* b = new frmBrowser();
        b->StartingAddress = address;
        b->Show();
        opened.push_back(b);
        return b;
    }
    // Waits until the window is done with its page: caption set, not busy.
    static bool settled(frmBrowser* b, const QString& caption) {
        return QTest::qWaitFor(
            [&] {
                return !b->brwWebBrowser()->Busy() && !b->timTimer()->isActive() &&
                       b->windowTitle() == caption;
            },
            20000);
    }
    static QStringList list(frmBrowser* b) {
        QStringList entries;
        for (int i = 0; i < b->cboAddress()->count(); ++i)
            entries << b->cboAddress()->itemText(i);
        return entries;
    }
    // Types the address and presses Enter (or keypad Enter) as the user does:
    // the key goes to the widget that has the focus in the active window.
    static void go(frmBrowser* b, const QString& address, bool keypad = false) {
        b->activateWindow();
        b->cboAddress()->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(b));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_TRUE(focused == b->cboAddress() || b->cboAddress()->isAncestorOf(focused));
        b->cboAddress()->setEditText(address);
        if (keypad)
            QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(focused, Qt::Key_Return);
    }

    TinyHttpServer server;
    std::vector<QPointer<frmBrowser>> opened;
};

TEST_F(CatalogBrowserTest, EachVisitedAddressIsListedOnceWithTheCurrentOneOnTop) {
    auto* b = new frmBrowser();
    opened.push_back(b);
    QSignalSpy navigations(b->brwWebBrowser()->View(), &QWebEngineView::loadStarted);
    b->StartingAddress = server.url("/a");
    b->Show();
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    EXPECT_EQ(list(b), QStringList{server.url("/a")});

    go(b, server.url("/b"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page B")));
    go(b, server.url("/a"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    EXPECT_EQ(list(b), (QStringList{server.url("/a"), server.url("/b")}));
    EXPECT_EQ(b->cboAddress()->currentIndex(), 0);
    EXPECT_FALSE(b->bSuppressNavigate);
    // Rewriting the list started no navigation of its own.
    EXPECT_EQ(navigations.size(), 3);

    // Choosing an entry of the list goes there.
    b->cboAddress()->setCurrentIndex(1);
    emit b->cboAddress()->activated(1);
    ASSERT_TRUE(settled(b, QStringLiteral("Page B")));
    EXPECT_EQ(list(b), (QStringList{server.url("/b"), server.url("/a")}));
    EXPECT_EQ(navigations.size(), 4);
}

TEST_F(CatalogBrowserTest, BackAndForwardWalkTheHistoryAndErrorsAreSwallowed) {
    frmBrowser* b = openBrowser(server.url("/a"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    // Nothing to go back to: the window keeps its state.
    b->tbToolBar_ButtonClick(QStringLiteral("Back"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));

    go(b, server.url("/b"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page B")));
    b->tbToolBar()->findChild<QAction*>(QStringLiteral("Back"))->trigger();
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    EXPECT_EQ(b->brwWebBrowser()->LocationURL(), server.url("/a"));
    b->tbToolBar()->findChild<QAction*>(QStringLiteral("Forward"))->trigger();
    ASSERT_TRUE(settled(b, QStringLiteral("Page B")));
    EXPECT_EQ(list(b), (QStringList{server.url("/b"), server.url("/a")}));

    b->brwWebBrowser()->HomePage = server.url("/c");
    b->tbToolBar_ButtonClick(QStringLiteral("Home"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page C")));
    b->tbToolBar_ButtonClick(QStringLiteral("Refresh"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page C")));
}

TEST_F(CatalogBrowserTest, WorkingWhileLoadingAndStopShowsTheLocationAtOnce) {
    frmBrowser* b = openBrowser(server.url("/a"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));

    QSignalSpy started(b->brwWebBrowser()->View(), &QWebEngineView::loadStarted);
    go(b, server.url("/slow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->windowTitle() == "Working..."; }, 5000));
    EXPECT_TRUE(b->brwWebBrowser()->Busy());
    // Stopped once the page is loading, so that the stop has a load to end.
    ASSERT_TRUE(!started.isEmpty() || started.wait(10000));

    QStringList captions;
    QObject::connect(b, &QWidget::windowTitleChanged, [&](const QString& t) { captions << t; });
    // The stopped navigation ends with the page's last report; after it the
    // page has nothing more to say.
    QSignalSpy ended(b->brwWebBrowser(), &WebBrowser::DownloadComplete);
    b->tbToolBar()->findChild<QAction*>(QStringLiteral("Stop"))->trigger();
    EXPECT_FALSE(b->timTimer()->isActive());
    EXPECT_EQ(b->windowTitle(), b->brwWebBrowser()->LocationName());
    EXPECT_NE(b->windowTitle(), QStringLiteral("Working..."));
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(10000));
    QApplication::processEvents();
    // The caption did not go back to Working... by itself.
    EXPECT_FALSE(captions.contains(QStringLiteral("Working...")))
        << captions.join('|').toStdString();
    EXPECT_FALSE(b->brwWebBrowser()->Busy());
    EXPECT_FALSE(b->timTimer()->isActive());
    EXPECT_EQ(list(b), QStringList{server.url("/a")});
}

TEST_F(CatalogBrowserTest, EnterAndKeypadEnterInTheAddressFieldGoToTheTypedAddress) {
    frmBrowser* b = openBrowser(server.url("/a"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    QSignalSpy navigations(b->brwWebBrowser()->View(), &QWebEngineView::loadStarted);
    go(b, server.url("/b"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page B")));
    go(b, server.url("/c"), true);
    ASSERT_TRUE(settled(b, QStringLiteral("Page C")));
    // An address already in the list: one navigation, not a second one for
    // the list's own choice of the entry.
    go(b, server.url("/a"));
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    EXPECT_EQ(navigations.size(), 3);
    EXPECT_EQ(list(b), (QStringList{server.url("/a"), server.url("/c"), server.url("/b")}));
}

TEST_F(CatalogBrowserTest, NavigationsInsideThePageEndBusy) {
    // Going to a section of the page loads nothing: the window is busy only
    // until the address has changed.
    frmBrowser* b = openBrowser(server.url("/long"));
    ASSERT_TRUE(settled(b, QStringLiteral("Long Page")));
    go(b, server.url("/long#end"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return b->brwWebBrowser()->LocationURL() == server.url("/long#end"); }, 20000));
    ASSERT_TRUE(settled(b, QStringLiteral("Long Page")));
    for (const char* key : {"Back", "Forward", "Back"}) {
        SCOPED_TRACE(key);
        b->tbToolBar()->findChild<QAction*>(QString::fromLatin1(key))->trigger();
        ASSERT_TRUE(settled(b, QStringLiteral("Long Page")));
    }
    EXPECT_EQ(b->brwWebBrowser()->LocationURL(), server.url("/long"));
}

TEST_F(CatalogBrowserTest, AddressesAreListedInOneEncodedForm) {
    // However the start address is written, it is listed once, in the form the
    // page's address takes.
    const QString encoded = server.url("/two%20words");
    for (const QString& start : {server.url("/two words"), encoded}) {
        SCOPED_TRACE(start.toStdString());
        frmBrowser* b = openBrowser(start);
        ASSERT_TRUE(settled(b, QStringLiteral("Two Words")));
        EXPECT_EQ(b->brwWebBrowser()->LocationURL(), encoded);
        EXPECT_EQ(list(b), QStringList{encoded});
        go(b, server.url("/a"));
        ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
        go(b, server.url("/two words"));
        ASSERT_TRUE(settled(b, QStringLiteral("Two Words")));
        EXPECT_EQ(list(b), (QStringList{encoded, server.url("/a")}));
    }
}

TEST_F(CatalogBrowserTest, WindowControlsAndLayout) {
    frmBrowser* b = openBrowser(QString());
    EXPECT_TRUE(b->windowState() & Qt::WindowMaximized);
    QStringList keys;
    for (QAction* a : b->tbToolBar()->actions())
        keys << a->objectName();
    EXPECT_EQ(keys, (QStringList{"Back", "Forward", "Stop", "Refresh", "Home", "Search"}));
    for (QAction* a : b->tbToolBar()->actions())
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    EXPECT_EQ(b->lblAddress()->text(), QStringLiteral("&Address:"));
    EXPECT_EQ(b->timTimer()->interval(), 5);
    EXPECT_FALSE(b->timTimer()->isActive());
    EXPECT_EQ(b->cboAddress()->count(), 0);

    b->resize(800, 600);
    QApplication::processEvents();
    const QWidget* client = b->centralWidget();
    EXPECT_EQ(b->cboAddress()->x(), Twips::ToPixelsX(50));
    EXPECT_EQ(b->cboAddress()->width(), client->width() - Twips::ToPixelsX(100));
    EXPECT_EQ(b->cboAddress()->y(), b->lblAddress()->geometry().bottom() + 1 + 1);
    EXPECT_GE(b->picAddress()->height(), b->cboAddress()->geometry().bottom() + 1);
    EXPECT_EQ(b->brwWebBrowser()->x(), Twips::ToPixelsX(50));
    EXPECT_EQ(b->brwWebBrowser()->width(), client->width() - Twips::ToPixelsX(100));
    // Nothing of the page lies outside the window.
    EXPECT_LE(b->brwWebBrowser()->geometry().bottom(), client->height() - 1);

    // Too small for the controls: the window keeps working.
    b->resize(20, 20);
    QApplication::processEvents();
    EXPECT_TRUE(b->IsLoaded());
}

// By keyboard alone: Tab walks the toolbar's buttons in their order, then
// the address field; Space on a button runs it.
TEST_F(CatalogBrowserTest, TabReachesTheToolbarButtonsAndTheAddressField) {
    frmBrowser* b = openBrowser(QString());
    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    std::vector<QWidget*> order;
    for (QAction* a : b->tbToolBar()->actions())
        order.push_back(b->tbToolBar()->widgetForAction(a));
    order.push_back(b->cboAddress());
    order.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == order[i] || order[i]->isAncestorOf(focused))
            << "after " << order[i - 1]->objectName().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order[order.size() - 2]);
    // Refresh by keyboard starts the timer, as its click does.
    QWidget* refresh = order[3];
    refresh->setFocus(Qt::TabFocusReason);
    QTest::keyClick(refresh, Qt::Key_Space);
    EXPECT_TRUE(b->timTimer()->isActive());
}

TEST_F(CatalogBrowserTest, TheEditorOpensANewIndependentWindowForEveryClick) {
    const QString before = ProductCatalogURL;
    ProductCatalogURL = server.url("/c");
    openSample();
    QAction* item = editor->findChild<QAction*>(QStringLiteral("mnuOnlineProductCatalog"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    item->trigger();
    ProductCatalogURL = before;
    std::vector<frmBrowser*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<frmBrowser*>(w); b && b->IsLoaded()) windows.push_back(b);
    ASSERT_EQ(windows.size(), 2u);
    for (frmBrowser* b : windows) {
        opened.push_back(b);
        EXPECT_EQ(b->StartingAddress, server.url("/c"));
        EXPECT_TRUE(b->isVisible());
        EXPECT_FALSE(b->isModal());
        EXPECT_EQ(b->parentWidget(), nullptr);
        EXPECT_TRUE(settled(b, QStringLiteral("Page C")));
    }
}

// The native windows a widget is given, in turn.
class NativeWindows : public QObject {
public:
    explicit NativeWindows(QWidget* watched) { watched->installEventFilter(this); }
    std::vector<WId> ids;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange)
            if (const WId id = static_cast<QWidget*>(watched)->internalWinId()) ids.push_back(id);
        return false;
    }
};

// On a real X display the web view makes the window native anew as it is
// shown. The new native window asks to be maximised before it is mapped, as
// the first one did: the test runs itself again on a private display with no
// window manager, where the request is what the window leaves on its native
// window.
TEST_F(CatalogBrowserTest, OpensMaximisedOnAnX11DisplayInItsRemadeNativeWindow) {
    if (qEnvironmentVariableIsEmpty("KORVEL_BROWSER_ON_DISPLAY")) {
        VirtualDisplay display;
        if (display.name().isEmpty()) GTEST_SKIP() << "no X server to open the window on";
        const RunOnDisplay run = RunSelfOnDisplay(
            display.name(), QStringLiteral("KORVEL_BROWSER_ON_DISPLAY"),
            QStringLiteral(
                "CatalogBrowserTest.OpensMaximisedOnAnX11DisplayInItsRemadeNativeWindow"),
            90000);
        EXPECT_TRUE(run.passed()) << run.output.constData();
        return;
    }

    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto* b = new frmBrowser();
    opened.push_back(b);
    NativeWindows natives(b);
    b->StartingAddress = server.url("/a");
    b->Show();
    ASSERT_TRUE(settled(b, QStringLiteral("Page A")));
    // The window was given a second native window, and it is the one shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return natives.ids.size() >= 2; }, 30000))
        << natives.ids.size();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b, 30000));
    QApplication::processEvents();
    ASSERT_EQ(b->internalWinId(), natives.ids.back());

    EXPECT_TRUE(b->windowState() & Qt::WindowMaximized);
    ASSERT_NE(b->windowHandle(), nullptr);
    EXPECT_TRUE(b->windowHandle()->windowStates() & Qt::WindowMaximized)
        << b->windowHandle()->windowStates().toInt();
    const QStringList states = winapi::TopLevelWindows::RequestedStates(b);
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")))
        << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")))
        << states.join(' ').toStdString();
    // Still kept out of the task bar on its new native window.
    EXPECT_TRUE(states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
        << states.join(' ').toStdString();
}

} // namespace
} // namespace korvel::test
