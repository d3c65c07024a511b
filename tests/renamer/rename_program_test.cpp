#include "platform/forms/EndProgram.h"
#include "platform/winapi/TopLevelWindows.h"
#include "renamer/frmRename.h"
#include "support/ControlsTestSupport.h"
#include "support/ProgramFolderFixture.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <optional>

namespace korvel {
namespace {

class RenameProgramTest : public test::ProgramFolderTest {
protected:
    // Presses OK, which ends the program in every case. The end is thrown
    // from the handler straight to the test, never through Qt's signal
    // delivery, which an exception may not cross.
    void pressOK() {
        nimbrel::frmRename window;
        window.Load();
        EXPECT_THROW(window.cmdOK_Click(), ProgramEnded);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList programs() const {
        return QDir(appPath()).entryList({"?imbrel", "?imbrel?ew"}, QDir::Files, QDir::Name);
    }
};

TEST_F(RenameProgramTest, TheNewCopyTakesTheOldOnesPlace) {
    struct Case {
        const char* name;
        bool oldPresent;
    };
    for (const Case c : {Case{"both present", true}, Case{"only the new copy", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("nimbrel"));
        if (c.oldPresent) test::WriteFile(path("nimbrel"), "old");
        test::WriteFile(path("NimbrelNew"), "new");
        shown.clear();
        pressOK();
        EXPECT_EQ(read("nimbrel"), "new");
        EXPECT_FALSE(QFileInfo::exists(path("NimbrelNew")));
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(RenameProgramTest, TheOldNameKeepsItsLetterCase) {
    test::WriteFile(path("Nimbrel"), "old");
    test::WriteFile(path("nimbrelnew"), "new");
    pressOK();
    EXPECT_EQ(programs(), QStringList{"Nimbrel"});
    EXPECT_EQ(read("Nimbrel"), "new");
}

TEST_F(RenameProgramTest, WithoutTheNewCopyNothingChangesAndTheFailureIsShown) {
    for (const bool oldPresent : {true, false}) {
        SCOPED_TRACE(oldPresent);
        QFile::remove(path("nimbrel"));
        if (oldPresent) test::WriteFile(path("nimbrel"), "old");
        shown.clear();
        pressOK();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].prompt, "Update is unsuccessfull!");
        EXPECT_EQ(shown[0].icon(), vbCritical);
        EXPECT_EQ(QFileInfo::exists(path("nimbrel")), oldPresent);
        if (oldPresent) {
            EXPECT_EQ(read("nimbrel"), "old");
        }
    }
}

TEST_F(RenameProgramTest, ASecondRunAfterASuccessfulOneShowsTheFailure) {
    test::WriteFile(path("nimbrel"), "old");
    test::WriteFile(path("NimbrelNew"), "new");
    pressOK();
    pressOK();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Update is unsuccessfull!");
    EXPECT_EQ(read("nimbrel"), "new");
}

TEST_F(RenameProgramTest, TheNewCopyTakesTheOldOnesPermissions) {
    using P = QFile::Permission;
    const QFile::Permissions plain = P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser;
    const QFile::Permissions runnable =
        plain | P::ExeOwner | P::ExeUser | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther;
    const QFile::Permissions ownerOnly = plain | P::ExeOwner | P::ExeUser;
    for (const auto& [old, expected] :
         std::vector<std::pair<std::optional<QFile::Permissions>, QFile::Permissions>>{
             {ownerOnly, ownerOnly}, {runnable, runnable}, {std::nullopt, runnable}}) {
        QFile::remove(path("nimbrel"));
        if (old) {
            test::WriteFile(path("nimbrel"), "old");
            QFile::setPermissions(path("nimbrel"), *old);
        }
        // Unpacked from an archive without Unix modes.
        test::WriteFile(path("NimbrelNew"), "new");
        QFile::setPermissions(path("NimbrelNew"), plain);
        pressOK();
        EXPECT_EQ(read("nimbrel"), "new");
        EXPECT_EQ(QFile::permissions(path("nimbrel")) & ~(P::ReadUser | P::WriteUser | P::ExeUser),
                  expected & ~(P::ReadUser | P::WriteUser | P::ExeUser));
    }
}

TEST_F(RenameProgramTest, AReplacementThatFailsIsShownAndKeepsTheNewCopy) {
    // A folder holds the old name: the new copy cannot take it.
    QDir().mkpath(path("nimbrel"));
    test::WriteFile(path("NimbrelNew"), "new");
    pressOK();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Update is unsuccessfull!");
    EXPECT_EQ(read("NimbrelNew"), "new");
    EXPECT_TRUE(QFileInfo(path("nimbrel")).isDir());
}

TEST_F(RenameProgramTest, TheWindowCannotBeClosedBeforeOK) {
    test::WriteFile(path("nimbrel"), "old");
    test::WriteFile(path("NimbrelNew"), "new");
    nimbrel::frmRename window;
    window.Show();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.IsLoaded());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(read("nimbrel"), "old");
    EXPECT_EQ(read("NimbrelNew"), "new");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

// Window managers draw close, minimise and maximise buttons unless the
// window's Motif hints leave them out; only OK may end the rename. The test
// runs itself again on a private X display, where the hints are what the
// window leaves on its native window.
TEST_F(RenameProgramTest, AsksTheWindowManagerForNoWindowButtonsOnAnX11Display) {
    if (qEnvironmentVariableIsEmpty("KORVEL_RENAME_ON_DISPLAY")) {
        test::VirtualDisplay display;
        if (display.name().isEmpty()) GTEST_SKIP() << "no X server to open the window on";
        const test::RunOnDisplay run = test::RunSelfOnDisplay(
            display.name(), QStringLiteral("KORVEL_RENAME_ON_DISPLAY"),
            QStringLiteral(
                "RenameProgramTest.AsksTheWindowManagerForNoWindowButtonsOnAnX11Display"),
            60000);
        EXPECT_TRUE(run.passed()) << run.output.constData();
        return;
    }

    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    nimbrel::frmRename window;
    window.Load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QApplication::processEvents();
    const QList<quint32> hints = winapi::TopLevelWindows::WindowButtonHints(&window);
    ASSERT_EQ(hints.size(), 5);
    // Flags: the functions and the decorations are both given.
    EXPECT_EQ(hints[0] & 3u, 3u);
    // Functions: moving only (no "all", resize, minimise, maximise or close).
    EXPECT_EQ(hints[1], 4u);
    // Decorations: border and title only (no "all", menu, minimise or maximise).
    EXPECT_EQ(hints[2], 2u | 8u);
    window.hide();
}

} // namespace
} // namespace korvel
