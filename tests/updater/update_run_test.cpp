/*
 * Drives whole update runs of the updater window through the NimbrelTest fixture and checks what
 * each run leaves behind: the Status column for each package, the status line and button caption,
 * the files in the program folder, the versions saved in NimbrelLocal.xml and the programs the
 * fake shell started. Each test writes a local manifest with writeLocal and serves packages over
 * the fixture's HTTP server. It then runs the update with run, or with check followed by a click
 * on cmdUpdate. The last test calls the static fnInetStateText directly, without a window.
 */
#include "NimbrelFixture.h"

#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/controls/FlexGrid.h"
#include "platform/forms/EndProgram.h"
#include "support/TruncatingHttpServer.h"
#include "support/ZipBuilder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace korvel {
namespace {

using test::Group;
using test::MakeZip;
using test::Package;

using UpdateRunTest = test::NimbrelTest;

// Package p is offered with optional "0", so nothing is downloaded; the run still completes and
// leaves both the grid and the button enabled for another try.
TEST_F(UpdateRunTest, WithNothingTickedNoRequestIsMade) {
    writeLocal({});
    Package p{"LocaleUSA", "2027"};
    p.optional = "0";
    run({p});
    EXPECT_EQ(server.requestCount(), 2); // the manifest and its listing only
    EXPECT_EQ(status(), "Update is completed.");
    EXPECT_EQ(caption(), "Exit");
    EXPECT_EQ(statusOf("LocaleUSA"), "Ready to download");
    EXPECT_TRUE(window->fg->isEnabled());
    EXPECT_TRUE(window->cmdUpdate->isEnabled());
}

// usa.zip carries its own Locales/USA path and has no pathToInstall, while uk.zip holds a bare
// file that pathToInstall "\Locales\VARDEN_UK", backslashes and all, places below the program
// folder.
TEST_F(UpdateRunTest, AnUnpackedPackageIsInstalledAndItsVersionRecorded) {
    writeLocal({{"LocaleUSA", "2026.1"}});
    servePackage("usa.zip", MakeZip({{"Locales/USA/KorvelUSA.xml", "<new/>"}}));
    servePackage("uk.zip", MakeZip({{"KorvelVardenUK.xml", "<uk/>"}}));
    Package usa{"LocaleUSA", "2027.1"};
    usa.fileName = "usa.zip";
    Package uk{"LocaleVARDEN_UK", "2027.2"};
    uk.fileName = "uk.zip";
    uk.pathToInstall = "\\Locales\\VARDEN_UK";
    run({usa, uk});

    EXPECT_EQ(statusOf("LocaleUSA"), "File is updated successfully.");
    EXPECT_EQ(statusOf("LocaleVARDEN_UK"), "File is updated successfully.");
    EXPECT_EQ(read("Locales/USA/KorvelUSA.xml"), "<new/>");
    EXPECT_EQ(read("Locales/VARDEN_UK/KorvelVardenUK.xml"), "<uk/>");
    // Once unpacked, each downloaded zip is removed from the program folder.
    EXPECT_FALSE(exists("usa.zip"));
    EXPECT_FALSE(exists("uk.zip"));
    EXPECT_EQ(savedVersion("LocaleUSA"), "2027.1");
    // The entry the local manifest lacked is added and found by its ID.
    EXPECT_EQ(savedVersion("LocaleVARDEN_UK"), "2027.2");
    EXPECT_FALSE(window->pbar->isVisible());
    EXPECT_EQ(status(), "Update is completed.");

    // The next check lists nothing.
    check();
    EXPECT_EQ(status(), "No new updates!  :)");
}

// A pathToInstall that is already a full path, here a temporary folder, is used as it is: the file
// lands there and not in the program folder.
TEST_F(UpdateRunTest, AFullPathIsTheTargetFolderUnchanged) {
    QTemporaryDir elsewhere;
    writeLocal({});
    servePackage("pkg.zip", MakeZip({{"a.txt", "A"}}));
    Package p{"Extra", "1"};
    p.pathToInstall = elsewhere.path();
    run({p});
    EXPECT_EQ(statusOf("Extra"), "File is updated successfully.");
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("a.txt")));
    EXPECT_FALSE(exists("a.txt"));
    // Finished, the unpacking there leaves no note for the next start.
    EXPECT_FALSE(exists("NimbrelUnpack.pending"));
}

TEST_F(UpdateRunTest, DownloadsAreStoredWholeWhateverTheirLength) {
    writeLocal({});
    std::vector<Package> packages;
    std::vector<QByteArray> bodies;
    // Lengths sit at and on either side of 512 and 1024, with 1 and 70000 bytes at the extremes;
    // each byte is (i * 31 + length) & 0xFF, so for length 511 the byte at index 1 is 542 & 0xFF =
    // 30.
    for (const int length : {1, 511, 512, 1000, 1024, 1500, 70000}) {
        QByteArray body(length, '\0');
        for (int i = 0; i < length; ++i)
            body[i] = static_cast<char>((i * 31 + length) & 0xFF);
        const QString name = QStringLiteral("setup%1.run").arg(length);
        servePackage(name, body);
        Package p{QStringLiteral("R%1").arg(length), "1"};
        p.fileName = name;
        p.action = "R";
        packages.push_back(p);
        bodies.push_back(body);
    }
    run(packages);
    for (size_t i = 0; i < packages.size(); ++i) {
        SCOPED_TRACE(packages[i].fileName.toStdString());
        // SCOPED_TRACE names the file in any failure, since one loop checks all seven.
        EXPECT_EQ(read(packages[i].fileName), bodies[i]);
        EXPECT_EQ(statusOf(packages[i].id), "File is updated successfully.");
    }
    // "R" opens each package with the desktop and keeps it.
    EXPECT_EQ(shell->opened.size() + shell->openWith.size(), packages.size());
}

// Four downloads fail in different ways: gone.zip is listed but answered 404, zero.zip is
// announced with size "0", the same file again with the non-numeric size "big", and a name that
// climbs out of the program folder with "../".
TEST_F(UpdateRunTest, FailedDownloadsLeaveNoFileAndTheManifestAsItWas) {
    writeLocal({});
    const QByteArray before = read("NimbrelLocal.xml");
    // An earlier copy of gone.zip is written first, so the test can see that a failed download
    // leaves it untouched.
    test::WriteFile(path("gone.zip"), "earlier download");
    Package missing{"Missing", "1"};
    missing.fileName = "gone.zip"; // listed, but the server answers 404
    listOnly("gone.zip", "the new package");
    Package zeroSize{"Zero", "1"};
    zeroSize.fileName = "zero.zip";
    zeroSize.size = "0";
    servePackage("zero.zip", MakeZip({{"z.txt", "z"}}));
    Package badSize{"BadSize", "1"};
    badSize.fileName = "zero.zip";
    badSize.size = "big";
    // A name reaching out of the program folder must not delete what lies there.
    const QString victimName = QFileInfo(appPath()).fileName() + "-victim.zip";
    const QString victim = QFileInfo(appPath()).path() + "/" + victimName;
    test::WriteFile(victim, "not ours");
    Package escape{"Escape", "1"};
    escape.fileName = "../" + victimName;
    run({missing, zeroSize, badSize, escape});
    EXPECT_TRUE(QFileInfo::exists(victim));
    QFile::remove(victim);

    for (const char* id : {"Missing", "Zero", "BadSize", "Escape"})
        EXPECT_EQ(statusOf(id), "Download is unsuccessfull") << id;
    // The earlier download is replaced only by a complete, checked one.
    EXPECT_EQ(read("gone.zip"), "earlier download");
    // Although zero.zip was served, the failed size check leaves no copy of it.
    EXPECT_FALSE(exists("zero.zip"));
    EXPECT_EQ(read("NimbrelLocal.xml"), before);
    const auto p = prompts();
    // Four packages fail but only three prompts appear, so one failure shows only in its Status
    // cell; the first prompt comes from RetrieveFile and the other two from fnDownload, one of
    // them a type mismatch.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(p[0].endsWith(" in RetrieveFile"));
    EXPECT_EQ(p[1], "Type mismatch in fnDownload");
    EXPECT_TRUE(p[2].endsWith(" in fnDownload"));
}

TEST_F(UpdateRunTest, ATransferThatBreaksOffIsNotStored) {
    // The broken server is given only the first 300 bytes of a zip, so no complete archive can
    // arrive from it.
    test::TruncatingHttpServer broken(MakeZip({{"a.txt", QByteArray(4000, 'a')}}).left(300), 5000);
    const QString url = broken.url("/updates/NimbrelServer.xml");
    serveManifest({{"Updates", "", {Package{"Cut", "1"}}}});
    // The manifest comes from the good server, the package from the broken one.
    test::WriteFile(path("NimbrelLocal.xml"), test::LocalManifest(manifestUrl(), {}));
    check();
    QString base = broken.url("/updates/");
    // Point the base address at the broken server for the download.
    test::WriteFile(path("NimbrelLocal.xml"), test::LocalManifest(url, {}));
    // Rewriting NimbrelLocal.xml and reloading it moves sBaseURL to the broken server after check
    // has already listed Cut from the good one.
    ASSERT_TRUE(window->fnLoadNimbrelLocalXMLDoc(path("NimbrelLocal.xml")));
    ASSERT_EQ(window->sBaseURL(), base);
    window->cmdUpdate->click();
    EXPECT_EQ(statusOf("Cut"), "Download is unsuccessfull");
    // pkg.zip is the name other tests serve for a Package given no fileName; nothing of the cut
    // transfer may remain under it.
    EXPECT_FALSE(exists("pkg.zip"));
}

// Three installs fail after their download: lower.zip has action "e", slip.zip holds a member
// named ../../outside.txt aimed two folders up, and junk.zip is no archive at all.
TEST_F(UpdateRunTest, UnpackingFailuresKeepThePackageAndTheLocalVersion) {
    writeLocal({{"Lower", "1"}});
    const QByteArray before = read("NimbrelLocal.xml");
    servePackage("lower.zip", MakeZip({{"l.txt", "l"}}));
    servePackage("slip.zip", MakeZip({{"ok.txt", "x"}, {"../../outside.txt", "x"}}));
    servePackage("junk.zip", "this is no archive");
    Package lower{"Lower", "2"};
    lower.fileName = "lower.zip";
    lower.action = "e";
    Package slip{"Slip", "1"};
    slip.fileName = "slip.zip";
    Package junk{"Junk", "1"};
    junk.fileName = "junk.zip";
    run({lower, slip, junk});

    for (const char* id : {"Lower", "Slip", "Junk"})
        EXPECT_EQ(statusOf(id), "Update is unsuccessfull") << id;
    // Failed packages keep their zip and unpack none of their members, not even the harmless
    // ok.txt beside the escaping one.
    for (const char* file : {"lower.zip", "slip.zip", "junk.zip"})
        EXPECT_TRUE(exists(file)) << file;
    EXPECT_FALSE(exists("l.txt"));
    EXPECT_FALSE(exists("ok.txt"));
    // up is the folder two levels above the program folder, where ../../outside.txt would have
    // been written.
    QDir up(appPath());
    up.cdUp();
    up.cdUp();
    EXPECT_FALSE(QFileInfo::exists(up.filePath("outside.txt")));
    EXPECT_EQ(read("NimbrelLocal.xml"), before);
    // The summary counts failures against all packages run: here 3 of 3.
    EXPECT_EQ(status(), "3 of 3 updates failed: see the Status column.");
}

TEST_F(UpdateRunTest, AFailedManifestWriteKeepsTheOldFileWholeAndTheUnpackingText) {
    writeLocal({{"LocaleUSA", "2026.1"}});
    const QByteArray before = read("NimbrelLocal.xml");
    servePackage("pkg.zip", MakeZip({{"new.txt", "n"}}));
    // The hook runs for the temporary file of each atomic write; throwing error 75 only for
    // NimbrelLocal makes the manifest save fail while the package itself unpacks.
    SetAtomicWriteHook([](const QString& temporary) {
        if (temporary.contains("NimbrelLocal"))
            throw Error(75, QStringLiteral("Disk full"), QStringLiteral("test"));
    });
    run({Package{"LocaleUSA", "2027"}});
    // When the manifest save fails, the status keeps the unpacking text and the progress bar is
    // not hidden.
    EXPECT_EQ(statusOf("LocaleUSA"), "File successfully extracted!");
    EXPECT_TRUE(window->pbar->isVisibleTo(window));
    EXPECT_EQ(read("NimbrelLocal.xml"), before);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().prompt.endsWith(" in fnUpdateNimbrelLocalXML"));
    // The aborted write leaves no temporary or hidden NimbrelLocal file behind.
    EXPECT_EQ(QDir(appPath()).entryList({"*.tmp*", ".*NimbrelLocal*"}, QDir::Files | QDir::Hidden),
              QStringList{});
}

// Action "S" registers a library after unpacking: Comp.zip brings Comp.dll, registered with
// regsvr32 /s on its full path under components, while Other.zip brings none, so it fails and
// keeps its zip.
TEST_F(UpdateRunTest, ARegisteredComponentNeedsItsLibraryAfterUnpacking) {
    writeLocal({});
    servePackage("Comp.zip", MakeZip({{"Comp.dll", "dll"}}));
    servePackage("Other.zip", MakeZip({{"readme.txt", "r"}}));
    Package comp{"Comp", "1"};
    comp.fileName = "Comp.zip";
    comp.action = "S";
    comp.pathToInstall = "\\components";
    Package other{"Other", "1"};
    other.fileName = "Other.zip";
    other.action = "S";
    run({comp, other});

    EXPECT_EQ(statusOf("Comp"), "File is updated successfully.");
    EXPECT_EQ(statusOf("Other"), "Update is unsuccessfull");
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].program, "regsvr32");
    EXPECT_EQ(shell->started[0].arguments, (QStringList{"/s", path("components/Comp.dll")}));
    EXPECT_FALSE(exists("Comp.zip"));
    EXPECT_TRUE(exists("Other.zip"));
}

// serveSelfReplacement yields the package that replaces the updater itself; check gets KorvelV3
// and -weburl=x as the command line, and the click throws ProgramEnded instead of returning.
TEST_F(UpdateRunTest, ASelfReplacementStartsTheRenameProgramAndEndsAtOnce) {
    writeLocal({{"Nimbrel", "1.4"}});
    const Package self = serveSelfReplacement();
    Package later{"LocaleUSA", "2027"};
    servePackage("pkg.zip", MakeZip({{"later.txt", "l"}}));
    serveManifest({{"Updates", "", {self, later}}});
    check({"KorvelV3", "-weburl=x"});
    EXPECT_THROW(window->cmdUpdate_Click(), ProgramEnded);

    EXPECT_EQ(read("NimbrelNew"), "new copy");
    // Recorded only once the rename program has done its part.
    EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
    ASSERT_EQ(shell->started.size(), 1u); // the rename program, not the caller
    EXPECT_EQ(shell->started[0].program, path("NimbrelRename"));
    EXPECT_TRUE(shell->started[0].arguments.isEmpty());
    // The run ends at the self-replacement, so the later LocaleUSA package is never installed, and
    // the self-replacement zip stays in place.
    EXPECT_FALSE(exists("later.txt"));
    EXPECT_EQ(statusOf("LocaleUSA"), "Ready to download");
    EXPECT_TRUE(exists("nimbrel.zip"));
}

// The zip holds only readme.txt and no new program copy, so the install fails before any rename
// program is started.
TEST_F(UpdateRunTest, ASelfReplacementWithoutTheNewCopyFailsAndStartsNothing) {
    writeLocal({{"Nimbrel", "1.4"}});
    servePackage("nimbrel.zip", MakeZip({{"readme.txt", "no program"}}));
    Package self{"Nimbrel", "1.5"};
    self.fileName = "nimbrel.zip";
    self.action = "X";
    run({self});
    EXPECT_EQ(statusOf("Nimbrel"), "Update is unsuccessfull");
    EXPECT_TRUE(shell->started.empty());
    EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
}

// Prompts come in package order: Tool's own message with the information icon, then one close
// request with no icon for each applicationToClose, even for a title no window bears; the window
// titled Fire Panel Monitor ends up hidden.
TEST_F(UpdateRunTest, MessagesAndTheWindowToCloseComeBeforeTheInstall) {
    writeLocal({});
    servePackage("pkg.zip", MakeZip({{"a.txt", "a"}}));
    QWidget other;
    other.setWindowTitle("Fire Panel Monitor");
    other.show();
    // processEvents lets the other window actually show before the run looks for it.
    QApplication::processEvents();
    Package p{"Tool", "1"};
    p.message = "The monitor will be updated.";
    p.applicationToClose = "Fire Panel Monitor";
    Package q{"Tool2", "1"};
    q.applicationToClose = "Not Open Anywhere";
    run({p, q});
    QApplication::processEvents();

    const auto texts = prompts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "The monitor will be updated.");
    EXPECT_EQ(shown[0].icon(), vbInformation);
    EXPECT_EQ(texts[1], "Before starting the update process,\nMake sure you closed Fire Panel "
                        "Monitor\nthen click on OK to continue!");
    EXPECT_EQ(shown[1].icon(), 0);
    EXPECT_EQ(texts[2], "Before starting the update process,\nMake sure you closed Not Open "
                        "Anywhere\nthen click on OK to continue!");
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(statusOf("Tool"), "File is updated successfully.");
}

// check takes the caller's command line, program first; after a run with nothing to do the button
// reads Exit, and clicking it restarts path("KorvelV3") with only the remaining argument and
// unloads the window.
TEST_F(UpdateRunTest, ExitStartsTheCallerAgainWithItsArgumentsUnchanged) {
    writeLocal({});
    serveManifest({});
    const QString weburl = "-weburl=" + path("NimbrelLocal.xml");
    check({"KorvelV3", weburl});
    ASSERT_EQ(caption(), "Exit");
    window->cmdUpdate->click();
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].program, path("KorvelV3"));
    EXPECT_EQ(shell->started[0].arguments, QStringList{weburl});
    EXPECT_FALSE(window->IsLoaded());
}

// An argument holding blanks, a semicolon and equals signs reaches the restarted caller as one
// unchanged string; closing the window triggers the restart just as Exit does.
TEST_F(UpdateRunTest, ClosingTheWindowStartsTheCallerAndAnEmptyCommandLineNothing) {
    writeLocal({});
    serveManifest({});
    check({"KorvelV3", "-weburl=/some path/with blanks;and=signs"});
    window->close();
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_EQ(shell->started[0].arguments, QStringList{"-weburl=/some path/with blanks;and=signs"});

    shell->started.clear();
    // With an empty command line there is no caller to restart, so Exit starts nothing and shows
    // no message.
    check({});
    window->cmdUpdate->click();
    EXPECT_TRUE(shell->started.empty());
    EXPECT_TRUE(shown.empty());
}

// startSucceeds = false makes the fake shell fail the restart; the error surfaces as one prompt
// naming Form_Unload, and the window unloads regardless.
TEST_F(UpdateRunTest, ACallerThatCannotStartIsReported) {
    writeLocal({});
    serveManifest({});
    shell->startSucceeds = false;
    check({"KorvelV3"});
    window->cmdUpdate->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, "Permission denied in Form_Unload");
    EXPECT_FALSE(window->IsLoaded());
}

// States 0, 8, 11 and 12 each have their own sentence, while 13 and -1 fall outside the named ones
// and come back as "Unknown state: " followed by the number.
TEST(InetStateText, NamesEveryStateAndAnUnknownOneByNumber) {
    using nimbrel::frmMain;
    EXPECT_EQ(frmMain::fnInetStateText(0), "No state information is available.");
    EXPECT_EQ(frmMain::fnInetStateText(8),
              "The response was received successfully from the remote server.");
    EXPECT_EQ(frmMain::fnInetStateText(11),
              "An error has occurred while communicating with the remote server.");
    EXPECT_EQ(frmMain::fnInetStateText(12),
              "The request was completed, all data has been received.");
    EXPECT_EQ(frmMain::fnInetStateText(13), "Unknown state: 13");
    EXPECT_EQ(frmMain::fnInetStateText(-1), "Unknown state: -1");
}

} // namespace
} // namespace korvel
