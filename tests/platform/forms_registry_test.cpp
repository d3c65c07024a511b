/*
 * Tests the form registry and the Form lifecycle: loading, listing, showing, unloading and
 * deletion. TestForm appends each Load, Activate and Unload event to g_events as "name:event", and
 * its fields make it refuse unloads, unload itself during Load or Unload, or run a callback in
 * Load. FormsTest registers a factory for three names before each test, then resets the registry
 * and flushes deferred deletes after it. The tests check that load order sets the order of
 * Forms(), that a cancelled Unload keeps the window, that a modal Show returns once the window is
 * hidden or unloaded, and that the main loop ends when the last loaded form goes.
 */
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// What the test windows saw, in order, as "name:event".
std::vector<QString> g_events;

class TestForm : public Form {
public:
    explicit TestForm(const QString& name) : Form(name) {}

    // Each refused Unload event decrements this, so a value of 1 refuses once and lets the next
    // unload through.
    int cancelUnloads = 0; // how many Unload events refuse
    bool unloadSelfInLoad = false;
    bool unloadSelfInUnload = false;
    std::function<void()> onLoad;

protected:
    void Form_Load() override {
        g_events.push_back(Name() + ":Load");
        if (onLoad) onLoad();
        // The registry must then report the load as failed and keep the form out of Forms().
        if (unloadSelfInLoad) Unload();
    }
    void Form_Activate() override { g_events.push_back(Name() + ":Activate"); }
    void Form_Unload(int& cancel) override {
        g_events.push_back(Name() + ":Unload");
        // A nested Unload while the Unload event is running must return false and must not raise
        // the event again.
        if (unloadSelfInUnload) {
            EXPECT_FALSE(Unload());
        }
        if (cancelUnloads > 0) {
            --cancelUnloads;
            // A nonzero cancel makes Unload return false and leaves the form loaded and visible.
            cancel = 1;
        }
    }
};

// Names in the order Forms() returns them, which the tests compare against load order.
std::vector<QString> openNames() {
    std::vector<QString> names;
    for (Form* f : Forms())
        names.push_back(f->Name());
    return names;
}

// Handles posted DeferredDelete events without running the event loop, so windows whose deletion
// was posted are destroyed now.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // g_events is shared by every test, so it is emptied before each one.
        g_events.clear();
        // Each factory captures its own copy of the name, so it builds a TestForm with that name.
        for (const char* name : {"frmFirst", "frmMain", "frmWiz"})
            FormRegistry::Register(QString::fromLatin1(name),
                                   [n = QString::fromLatin1(name)] { return new TestForm(n); });
    }
    void TearDown() override {
        FormRegistry::Reset();
        // Destroys windows whose deletion is still pending so none carry over into the next test.
        flushDeletes();
    }
};

TEST_F(FormsTest, LoadsOnFirstUseInLoadOrderAndRunsLoadOnce) {
    Form* main = FormRegistry::Load(QStringLiteral("frmMain"));
    Form* first = FormRegistry::Load(QStringLiteral("frmFirst"));
    ASSERT_TRUE(main && first);
    // A second Load of a loaded name returns the same object without raising Load again; g_events
    // holds one frmMain:Load.
    EXPECT_EQ(FormRegistry::Load(QStringLiteral("frmMain")), main);
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmMain", "frmFirst"}));
    EXPECT_EQ(g_events, (std::vector<QString>{"frmMain:Load", "frmFirst:Load"}));
    EXPECT_TRUE(main->IsLoaded());
    EXPECT_FALSE(main->isVisible()) << "loading does not show";
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("frmWiz")), nullptr) << "Find never loads";
    EXPECT_EQ(FormRegistry::Load(QStringLiteral("frmUnknown")), nullptr);
}

TEST_F(FormsTest, AFormMadeDirectlyJoinsTheListWhenShown) {
    // Made with new rather than through the registry, it joins Forms() only when shown, and Show
    // raises Load first.
    auto* browser = new TestForm(QStringLiteral("frmBrowser"));
    EXPECT_TRUE(Forms().empty());
    browser->Show();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmBrowser"}));
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "frmBrowser:Load") << "Load runs before the window shows";
}

TEST_F(FormsTest, UnloadEventMayCancelThenTheNextLoadMakesAFreshWindow) {
    auto* main = FormRegistry::Load<TestForm>(QStringLiteral("frmMain"));
    ASSERT_NE(main, nullptr);
    main->Show();
    main->cancelUnloads = 1;
    EXPECT_FALSE(main->Unload());
    EXPECT_TRUE(main->IsLoaded());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmMain"}));

    // QPointer becomes null when its object is destroyed, so deletion can be checked without
    // touching a freed pointer.
    QPointer<Form> old(main);
    EXPECT_TRUE(main->Unload());
    EXPECT_TRUE(Forms().empty());
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("frmMain")), nullptr);
    flushDeletes();
    EXPECT_TRUE(old.isNull()) << "an unloaded window is deleted from the event loop";

    // The new window raises Load again; g_events shows two Unload events, one refused and one
    // accepted.
    Form* again = FormRegistry::Load(QStringLiteral("frmMain"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(g_events, (std::vector<QString>{"frmMain:Load", "frmMain:Unload", "frmMain:Unload",
                                              "frmMain:Load"}));
}

TEST_F(FormsTest, CloseBoxUnloadsAndACancelledUnloadKeepsTheWindowShown) {
    auto* main = FormRegistry::Load<TestForm>(QStringLiteral("frmMain"));
    main->Show();
    main->cancelUnloads = 1;
    // The close box goes through Unload: the refused close keeps the window shown, and the second
    // close unloads and hides it.
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->IsLoaded());
    main->close();
    EXPECT_FALSE(main->IsLoaded());
    EXPECT_FALSE(main->isVisible());
}

TEST_F(FormsTest, WindowThatUnloadsItselfInItsLoadEventIsNotLoaded) {
    // Registering a name again replaces the factory SetUp installed for it.
    FormRegistry::Register(QStringLiteral("frmWiz"), [] {
        auto* f = new TestForm(QStringLiteral("frmWiz"));
        f->unloadSelfInLoad = true;
        return f;
    });
    EXPECT_EQ(FormRegistry::Load(QStringLiteral("frmWiz")), nullptr);
    EXPECT_TRUE(Forms().empty());
    flushDeletes();
}

TEST_F(FormsTest, UnloadFromInsideTheUnloadEventDoesNotRunItTwice) {
    auto* main = FormRegistry::Load<TestForm>(QStringLiteral("frmMain"));
    main->unloadSelfInUnload = true;
    // The outer Unload succeeds even though the nested call returned false, and only one Unload
    // event is recorded.
    EXPECT_TRUE(main->Unload());
    EXPECT_EQ(g_events, (std::vector<QString>{"frmMain:Load", "frmMain:Unload"}));
}

TEST_F(FormsTest, ModalShowReturnsOnceTheWindowIsHiddenOrUnloaded) {
    auto* dialog = FormRegistry::Load<TestForm>(QStringLiteral("frmMain"));
    // Show(vbModal) blocks, so the zero-delay timer fires inside it; dialog as context drops the
    // timer if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog] {
        EXPECT_TRUE(dialog->isModal());
        dialog->Hide();
    });
    // Hiding ends the modal Show, which leaves the form loaded and no longer modal.
    dialog->Show(vbModal);
    EXPECT_TRUE(dialog->IsLoaded());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());

    QPointer<Form> guard(dialog);
    // Unloading during a modal Show also ends it and takes the form out of Forms().
    QTimer::singleShot(0, dialog, [dialog] { dialog->Unload(); });
    dialog->Show(vbModal);
    EXPECT_TRUE(Forms().empty());
}

TEST_F(FormsTest, WindowStateGoesBackToNormal) {
    Form* wiz = FormRegistry::Load(QStringLiteral("frmWiz"));
    wiz->SetWindowState(vbMinimized);
    EXPECT_EQ(wiz->WindowState(), vbMinimized);
    wiz->SetWindowState(vbNormal);
    EXPECT_EQ(wiz->WindowState(), vbNormal);
    EXPECT_FALSE(wiz->isVisible()) << "a state change does not show a hidden window";
}

TEST_F(FormsTest, LoadEventMayLoadOtherWindowsWhichFollowInTheList) {
    // frmFirst is listed before frmWiz, so a form is already in Forms() while its Load event runs.
    FormRegistry::Register(QStringLiteral("frmFirst"), [] {
        auto* f = new TestForm(QStringLiteral("frmFirst"));
        f->onLoad = [] { FormRegistry::Load(QStringLiteral("frmWiz")); };
        return f;
    });
    FormRegistry::Load(QStringLiteral("frmFirst"));
    EXPECT_EQ(openNames(), (std::vector<QString>{"frmFirst", "frmWiz"}));
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// The timer unloads the shown form first, and the hidden frmWiz then stays loaded 20 ms longer;
// exec must return only after that second unload.
TEST_F(FormsTest, TheMainLoopEndsOnceTheLastLoadedWindowIsUnloaded) {
    Form* first = FormRegistry::Load(QStringLiteral("frmFirst"));
    Form* wiz = FormRegistry::Load(QStringLiteral("frmWiz"));
    first->Show();
    bool timedOut = false;
    // A hidden but loaded window keeps the program running.
    QTimer::singleShot(0, [first, wiz] {
        first->Unload();
        QTimer::singleShot(20, [wiz] {
            EXPECT_TRUE(wiz->IsLoaded());
            wiz->Unload();
        });
    });
    // If the loop never ends, this quits it after ten seconds and marks the test failed instead of
    // letting it hang.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    safety.start(10000);
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(Forms().empty());
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

TEST_F(FormsTest, ShowingActivatesTheWindowAndShowingModallyAVisibleWindowWorks) {
    auto* first = FormRegistry::Load<TestForm>(QStringLiteral("frmFirst"));
    first->Show();
    // Activation arrives as an event, so pending events are processed before checking for it.
    QCoreApplication::processEvents();
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "frmFirst:Activate"), g_events.end());

    // The form is already visible, and Show(vbModal) must still make it modal and block until
    // Hide.
    QTimer::singleShot(0, first, [first] {
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(first->isModal());
        first->Hide();
    });
    first->Show(vbModal);
    EXPECT_FALSE(first->isVisible());
}

} // namespace
} // namespace korvel
