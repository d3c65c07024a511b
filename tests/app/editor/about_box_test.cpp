/*
 * Tests the About box against registry values written as registry.ini in the settings folder. It
 * covers GetKeyValue reading each value type, and System Info starting the tool from either
 * registry value, through a recorded shell, or reporting it unavailable. It also checks the
 * controls' texts and pixel places, that Enter, Esc and OK unload the box, and that the editor's
 * Help About shows it modally.
 */
#include "EditorFixture.h"

#include "app/editor/frmAbout.h"
#include "platform/registry/Registry.h"
#include "platform/settings/Settings.h"
#include "support/ShellRecorder.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace korvel::test {
namespace {

using registry::HKEY_LOCAL_MACHINE;

// These are the two keys the box reads: PATH under MSINFO names the tool itself, and MSINFO under
// Shared Tools Location names a folder holding it. Each ends in a newline so values can follow.
const char kToolKey[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n";
const char kLocationKey[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n";

class AboutBoxTest : public EditorTest {
protected:
    // Replaces the whole store each time, so each case of a loop sees only its own keys.
    void writeStore(const QByteArray& text) {
        WriteFile(SettingsFolder() + QStringLiteral("/registry.ini"), text);
    }
    // about is a QPointer, so it reads null once the box is deleted; each call makes a new box.
    frmAbout* loadAbout() {
        about = new frmAbout();
        EXPECT_TRUE(about->Load());
        return about;
    }
    QPointer<frmAbout> about;
    // While the guard lives, shell->started records each program start, and shell->startSucceeds
    // chooses whether a start reports success.
    ShellRecorder::Guard shell;
};

TEST_F(AboutBoxTest, GetKeyValueByValueType) {
    // There is one value of each type: the escaped \0 ends the string at "before", dword 2a reads
    // as 42, and dword ffffffff reads as unsigned 4294967295.
    writeStore(QByteArray(kToolKey) + R"("Text"="/opt/info/sysinfo"
"Cut"="before\0after"
"Number"=dword:0000002a
"Big"=dword:ffffffff
"Binary"=hex:41,42
"Long"=")" + QByteArray(1024, 'x') +
               "\"\n");
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    const struct {
        const char* value;
        bool found;
        const char* result;
    } cases[] = {
        {"Text", true, "/opt/info/sysinfo"},
        {"Cut", true, "before"},
        {"Number", true, "42"},
        {"Big", true, "4294967295"},
        {"Binary", true, "as on entry"}, // another type leaves the text alone
        {"Missing", false, ""},
        {"Long", false, ""}, // longer than the 1024-character buffer
    };
    for (const auto& c : cases) {
        // result starts as "as on entry" in each case, so the table shows which reads leave it
        // untouched (another type) and which clear it (missing, too long).
        QString result = QStringLiteral("as on entry");
        EXPECT_EQ(
            frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, key, QString::fromLatin1(c.value), result),
            c.found)
            << c.value;
        EXPECT_EQ(result, QString::fromLatin1(c.result)) << c.value;
    }
    QString result = QStringLiteral("x");
    EXPECT_FALSE(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", "Text", result));
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(AboutBoxTest, WithoutTheRegistryValuesSystemInfoIsUnavailableAndTheBoxStays) {
    // With no store written neither key exists, so the click shows exactly one OK-only box with
    // the default title and starts nothing.
    loadAbout();
    QTest::mouseClick(about->cmdSysInfo(), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(shown[0].style, vbOKOnly);
    EXPECT_EQ(shown[0].title, MsgBoxDefaultTitle());
    EXPECT_TRUE(shell->started.empty());
    EXPECT_TRUE(about->IsLoaded());
}

TEST_F(AboutBoxTest, TheToolIsStartedFromEitherValueOrReportedUnavailable) {
    const QString folder = path(QStringLiteral("info tools"));
    WriteFile(folder + QStringLiteral("/MsInfo32"), "#!/bin/sh\n");
    WriteFile(path(QStringLiteral("empty/readme.txt")), "");
    // The tool's own name, in whatever case the folder holds it; a file that
    // only begins with the name is not the tool.
    const QString exeFolder = path(QStringLiteral("exe tools"));
    WriteFile(exeFolder + QStringLiteral("/msinfo32.Exe"), "MZ");
    WriteFile(path(QStringLiteral("near misses/MSINFO32.EXE.txt")), "");
    WriteFile(path(QStringLiteral("near misses/MSINFO32X")), "");
    // Each case gives the store, whether the start succeeds, the program expected and whether the
    // unavailable message follows. When both keys are set, PATH wins over the folder, and a start
    // that fails still records one start plus the message.
    const struct {
        const char* label;
        QByteArray store;
        bool startSucceeds;
        QString started; // empty: nothing started
        bool unavailable;
    } cases[] = {
        {"tool path", QByteArray(kToolKey) + "\"PATH\"=\"/opt/info/sysinfo\"\n", true,
         QStringLiteral("/opt/info/sysinfo"), false},
        {"tool path first",
         QByteArray(kToolKey) + "\"PATH\"=\"/opt/a\"\n" + kLocationKey + "\"MSINFO\"=\"" +
             folder.toUtf8() + "\"\n",
         true, QStringLiteral("/opt/a"), false},
        {"tool folder", QByteArray(kLocationKey) + "\"MSINFO\"=\"" + folder.toUtf8() + "\"\n", true,
         folder + QStringLiteral("/MsInfo32"), false},
        {"tool folder with the .EXE name",
         QByteArray(kLocationKey) + "\"MSINFO\"=\"" + exeFolder.toUtf8() + "\"\n", true,
         exeFolder + QStringLiteral("/msinfo32.Exe"), false},
        {"folder with names near the tool's",
         QByteArray(kLocationKey) + "\"MSINFO\"=\"" + path("near misses").toUtf8() + "\"\n",
         true,
         {},
         true},
        {"folder without the tool",
         QByteArray(kLocationKey) + "\"MSINFO\"=\"" + path("empty").toUtf8() + "\"\n",
         true,
         {},
         true},
        {"tool that does not start", QByteArray(kToolKey) + "\"PATH\"=\"/opt/info/sysinfo\"\n",
         false, QStringLiteral("/opt/info/sysinfo"), true},
    };
    loadAbout();
    // One box serves every case. The store is rewritten and the recorder and shown list cleared
    // each time, so no case sees an earlier one's start or message.
    for (const auto& c : cases) {
        writeStore(c.store);
        shell->started.clear();
        shell->startSucceeds = c.startSucceeds;
        shown.clear();
        about->cmdSysInfo_Click();
        if (c.started.isEmpty()) {
            EXPECT_TRUE(shell->started.empty()) << c.label;
        } else {
            ASSERT_EQ(shell->started.size(), 1u) << c.label;
            EXPECT_EQ(shell->started[0].program, c.started) << c.label;
            EXPECT_TRUE(shell->started[0].arguments.isEmpty()) << c.label;
        }
        EXPECT_EQ(shown.size(), c.unavailable ? 1u : 0u) << c.label;
        EXPECT_TRUE(about->IsLoaded()) << c.label;
    }
}

// At the 96 dpi the base fixture sets, 15 twips make one pixel, so an expected position of 8
// pixels is 120 twips.
TEST_F(AboutBoxTest, ControlsTextsAndPlaces) {
    loadAbout();
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Korvel"));
    EXPECT_EQ(about->lblTitle()->text(), QStringLiteral("KorvelV3"));
    EXPECT_EQ(about->lblVersion()->text(), QStringLiteral("Version 3.1.1"));
    EXPECT_TRUE(about->lblTitle()->font().bold());
    EXPECT_TRUE(about->lblVersion()->font().bold());
    EXPECT_EQ(about->cmdOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(about->cmdSysInfo()->text(), QStringLiteral("&System Info..."));
    EXPECT_EQ(about->cmdOK()->geometry(), QRect(64, 8, 98, 23));
    EXPECT_EQ(about->cmdSysInfo()->geometry(), QRect(168, 8, 97, 23));
    EXPECT_EQ(about->lblTitle()->pos(), QPoint(8, 56));
    EXPECT_EQ(about->lblVersion()->pos(), QPoint(8, 88));
    EXPECT_EQ(about->size(), QSize(326, 266));
    EXPECT_FALSE(about->Image1()->pixmap().isNull());
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(AboutBoxTest, EnterAndEscCloseTheBoxAsOkDoes) {
    // Each key gets a fresh box, shown and with focus moved to System Info, and must leave it
    // unloaded as the click on OK does below.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        loadAbout();
        about->show();
        about->cmdSysInfo()->setFocus();
        QTest::keyClick(about->cmdOK(), key);
        EXPECT_FALSE(about->IsLoaded()) << key;
    }
    loadAbout();
    QTest::mouseClick(about->cmdOK(), Qt::LeftButton);
    EXPECT_FALSE(about->IsLoaded());
}

TEST_F(AboutBoxTest, TheEditorsAboutShowsTheBoxModally) {
    openSample();
    bool wasModal = false;
    // The single shot runs inside the modal loop that trigger enters, and closes the active modal
    // box with OK. Shown without a modal loop, trigger would return before it ran and wasModal
    // would stay false.
    QTimer::singleShot(0, [&] {
        auto* shownBox = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (!shownBox) return;
        wasModal = true;
        shownBox->cmdOK_Click();
    });
    QAction* item = editor->findChild<QAction*>(QStringLiteral("mnuHelpAbout"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(wasModal);
}

} // namespace
} // namespace korvel::test
