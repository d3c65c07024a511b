/*
 * Checks what the updater refuses to offer, download or install: listings that are missing, signed
 * by an unknown key, made for another manifest, expired or unreadable; oversized manifests;
 * package names that would overwrite the program's own files; downloads that differ from their
 * listing; install folders outside or not below the program folder; and program names in other
 * letter case. Each test follows the same shape as the run tests: writeLocal, serve, then run or
 * check. It then inspects the Status column, the prompts, the status line and the files left on
 * disk. FinishInterruptedWork and MsgBox are each called directly in one test.
 */
#include "NimbrelFixture.h"
#include "updater/InterruptedWork.h"

#include "platform/controls/FlexGrid.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/EndProgram.h"
#include "support/ZipBuilder.h"
#include "updater/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace korvel {
namespace {

using test::Group;
using test::MakeZip;
using test::Package;

using UpdateSafetyTest = test::NimbrelTest;

// The manifest is served unchanged each round while the listing varies: absent with a 404, signed
// by a stranger's key, signed by the fixture's signer but over "<x/>", expired, or a header line
// followed by garbage.
TEST_F(UpdateSafetyTest, AListingThatIsMissingOrNotTrustedOffersNothing) {
    writeLocal({});
    const QByteArray manifest =
        test::ServerManifest({{"Updates", "", {Package{"LocaleUSA", "9"}}}});
    test::ListingSigner stranger;
    struct Case {
        const char* name;
        QByteArray listing;
        const char* message;
        int status = 200;
    };
    // Each message says what is wrong with the listing, in a sentence of its own.
    const std::vector<Case> cases = {
        {"missing", "not found",
         "The update server's listing could not be fetched. The server answered with status 404 "
         "instead of sending the file.",
         404},
        {"signed by an untrusted key",
         stranger.signedListing(test::ListingSigner::body(manifest, {})),
         "The update server's listing is not signed by a trusted key."},
        {"for another manifest", signer.signedListing(test::ListingSigner::body("<x/>", {})),
         "The update server's listing is for another manifest than the one the server sent."},
        {"expired", signer.signedListing(test::ListingSigner::body(manifest, {}, "2020-01-01")),
         "The update server's listing expired on 2020-01-01."},
        {"unreadable", "nimbrel-sums-v1\ngarbage\n", "The update server's listing is not signed."},
    };
    // shown is cleared each round so that prompts() holds only this case's message; rows() giving
    // a single all-empty row shows that the grid lists no package.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/updates/NimbrelServer.xml", manifest);
        serveListing(c.listing, c.status);
        shown.clear();
        check();
        EXPECT_EQ(prompts(),
                  std::vector<QString>{QString::fromUtf8(c.message) + " Nothing was offered."});
        EXPECT_EQ(status(), "Unable to access to remote server! :(");
        EXPECT_EQ(caption(), "Retry");
        EXPECT_EQ(rows(), QStringList{"||||||"});
    }
}

TEST_F(UpdateSafetyTest, AManifestOfManyMegabytesIsNotReadAtAll) {
    writeLocal({});
    QByteArray manifest = test::ServerManifest({{"Updates", "", {Package{"LocaleUSA", "9"}}}});
    // 8 << 20 is 8388608 dashes, about 8 MiB, placed inside an XML comment so that the manifest
    // stays well formed and only its length is wrong.
    manifest.replace("<NimbrelServer>", "<NimbrelServer><!--" + QByteArray(8 << 20, '-') + "-->");
    serveManifestText(manifest);
    check();
    EXPECT_EQ(status(), "Unable to access to remote server! :(");
    EXPECT_EQ(rows(), QStringList{"||||||"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith("The server's answer was longer than allowed.\r\n"))
        << shown[0].prompt.toStdString();
}

// Each of the ten names matches, in some letter case, a file or folder the updater owns: its two
// manifests, the three programs, the Locales and Documents folders, and the pending and lock
// names.
TEST_F(UpdateSafetyTest, ThePackageNamesOfTheProgramsOwnFilesAreRefused) {
    writeLocal({});
    // The program files are written with known content, so the test can see that none is replaced.
    for (const char* name : {"KorvelV3", "nimbrel", "NimbrelRename"})
        test::WriteFile(path(name), "program");
    const QByteArray local = read("NimbrelLocal.xml");
    const QByteArray appInfo = read("KorvelAppInfo.xml");
    std::vector<Package> packages;
    int n = 0;
    for (const char* name :
         {"nimbrellocal.xml", "KORVELAPPINFO.XML", "KorvelV3", "Nimbrel", "NIMBRELRENAME",
          "locales", "Documents", "nimbrelnew.PENDING", ".Nimbrel.Lock", "NimbrelUnpack.pending"}) {
        Package p{QStringLiteral("P%1").arg(++n), "1"};
        p.fileName = name;
        p.action = "R";
        servePackage(name, "hostile");
        packages.push_back(p);
    }
    run(packages);
    for (const Package& p : packages)
        EXPECT_EQ(statusOf(p.id), "Download is unsuccessfull") << p.fileName.toStdString();
    // Only the manifest and its listing are requested, so each name is refused before any download
    // starts.
    EXPECT_EQ(server.requestCount(), 2); // no package was asked for
    EXPECT_EQ(read("NimbrelLocal.xml"), local);
    EXPECT_EQ(read("KorvelAppInfo.xml"), appInfo);
    for (const char* name : {"KorvelV3", "nimbrel", "NimbrelRename"})
        EXPECT_EQ(read(name), "program") << name;
    // Locales and Documents are still folders, not replaced by a downloaded file.
    EXPECT_TRUE(QFileInfo(path("Locales")).isDir());
    EXPECT_TRUE(QFileInfo(path("documents")).isDir());
    EXPECT_EQ(status(), "10 of 10 updates failed: see the Status column.");
}

// Whatever goes wrong with a download, the package stored before stays whole.
TEST_F(UpdateSafetyTest, OnlyACompleteDownloadMatchingTheListingIsStored) {
    writeLocal({});
    test::TinyHttpServer other;
    other.serve("/updates/moved.run", "package");
    struct Case {
        const char* name;
        QByteArray listed;
        QByteArray served;
        int status = 200;
        QByteArray headers;
    };
    // Against the listed "package": one letter changed, 1 MiB where 7 bytes are listed, only 4
    // bytes, a 500 answer carrying the right body, a gzip header on a plain body, and a 302 to the
    // other server's port.
    const std::vector<Case> cases = {
        {"changed on the server", "package", "pockage"},
        {"longer than listed", "package", QByteArray(1 << 20, 'p')},
        {"shorter than listed", "package", "pack"},
        {"a server error with the body", "package", "package", 500},
        {"a body that fails to inflate", "package", "package", 200, "Content-Encoding: gzip\r\n"},
        {"redirected to another port", "package", "", 302,
         "Location: " + other.url("/updates/moved.run").toUtf8() + "\r\n"},
    };
    std::vector<Package> packages;
    int n = 0;
    for (const Case& c : cases) {
        Package p{QStringLiteral("P%1").arg(++n), "1"};
        p.fileName = QStringLiteral("pkg%1.run").arg(n);
        p.action = "R";
        // Each target file holds "earlier" beforehand, so any failed case that touched it would
        // show up.
        test::WriteFile(path(p.fileName), "earlier");
        server.serve("/updates/" + p.fileName, c.served, c.status, c.headers);
        listOnly(p.fileName, c.listed);
        packages.push_back(p);
    }
    // A redirect on the same server is followed.
    Package moved{"Moved", "1"};
    moved.fileName = "moved.run";
    moved.action = "R";
    // moved.run answers with a 302 to real.run on the same server, whose body matches the listing.
    server.serve("/updates/moved.run", "", 302,
                 "Location: " + server.url("/updates/real.run").toUtf8() + "\r\n");
    server.serve("/updates/real.run", "package");
    listOnly("moved.run", "package");
    packages.push_back(moved);
    run(packages);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(statusOf(packages[i].id), "Download is unsuccessfull");
        EXPECT_EQ(read(packages[i].fileName), "earlier");
    }
    EXPECT_EQ(statusOf("Moved"), "File is updated successfully.");
    EXPECT_EQ(read("moved.run"), "package");
    // The six cases fail and the same-server redirect succeeds, giving 6 of 7.
    EXPECT_EQ(status(), "6 of 7 updates failed: see the Status column.");
    // No file named like a target with a further suffix remains, so no partial download is left
    // behind.
    EXPECT_TRUE(QDir(appPath()).entryList({"pkg*.run.*", "moved.run.*"}, QDir::Files).isEmpty());
}

TEST_F(UpdateSafetyTest, AFolderMeantBelowTheProgramFolderStaysBelowIt) {
    writeLocal({});
    // outside names a sibling of the program folder, one ".." away from it; it must never be
    // created.
    const QString outside = QFileInfo(appPath()).fileName() + "-outside";
    const QString outsidePath = QFileInfo(appPath()).path() + "/" + outside;
    struct Case {
        const char* pathToInstall;
        const char* where; // empty: refused
    };
    // "\..\OUT" climbs straight out; "\sub\..\..\OUT" dips into sub and then climbs two levels,
    // also ending outside; "\sub\..\inside" resolves to inside below the program folder and
    // installs.
    const std::vector<Case> cases = {
        {"\\..\\OUT", ""},
        {"\\sub\\..\\..\\OUT", ""},
        {"\\sub\\..\\inside", "inside"},
    };
    std::vector<Package> packages;
    int n = 0;
    for (const Case& c : cases) {
        Package p{QStringLiteral("P%1").arg(++n), "1"};
        p.fileName = QStringLiteral("pkg%1.zip").arg(n);
        p.pathToInstall = QString(c.pathToInstall).replace("OUT", outside);
        servePackage(p.fileName, MakeZip({{"a.txt", "A"}}));
        packages.push_back(p);
    }
    run(packages);
    EXPECT_FALSE(QFileInfo::exists(outsidePath));
    // The sibling folder is removed in case the expectation above failed, so that it cannot affect
    // later runs.
    QDir(outsidePath).removeRecursively();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].pathToInstall);
        if (*cases[i].where) {
            EXPECT_EQ(statusOf(packages[i].id), "File is updated successfully.");
            EXPECT_EQ(read(QString(cases[i].where) + "/a.txt"), "A");
        } else {
            EXPECT_EQ(statusOf(packages[i].id), "Update is unsuccessfull");
            EXPECT_TRUE(exists(packages[i].fileName));
        }
    }
}

// Anything but empty, "\\..." or a full path would be taken relative to the
// folder the utility was started in, or as a Qt resource.
TEST_F(UpdateSafetyTest, AnInstallFolderThatIsNoFullPathIsRefused) {
    writeLocal({});
    // Both listings include hidden entries, so any file the run created in the working folder or
    // the program folder shows up.
    const QDir cwd = QDir::current();
    const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList cwdBefore = cwd.entryList(all, QDir::Name);
    const QStringList folderBefore = QDir(appPath()).entryList(all, QDir::Name);
    std::vector<Package> packages;
    int n = 0;
    // Five forms are tried: a relative path with backslashes, a ":res" resource name, a
    // drive-letter path and two plain relative folders; each must be refused.
    for (const char* where : {"Locales\\USA", ":res", "D:\\Apps", "sub", "./sub"}) {
        Package p{QStringLiteral("P%1").arg(++n), "1"};
        p.fileName = QStringLiteral("pkg%1.zip").arg(n);
        p.pathToInstall = where;
        servePackage(p.fileName, MakeZip({{"a.txt", "A"}}));
        packages.push_back(p);
    }
    run(packages);
    ASSERT_EQ(shown.size(), packages.size());
    for (size_t i = 0; i < packages.size(); ++i) {
        SCOPED_TRACE(packages[i].pathToInstall.toStdString());
        EXPECT_EQ(statusOf(packages[i].id), "Update is unsuccessfull");
        // The prompt quotes the folder exactly as given and ends with " in fnUpdate".
        EXPECT_EQ(shown[i].prompt, "The folder to install in, " + packages[i].pathToInstall +
                                       ", is neither a full path nor a folder below the program "
                                       "folder beginning with \"\\\". in fnUpdate");
        EXPECT_TRUE(exists(packages[i].fileName));
    }
    EXPECT_EQ(cwd.entryList(all, QDir::Name), cwdBefore);
    QStringList folderAfter = QDir(appPath()).entryList(all, QDir::Name);
    // The downloaded zips are kept on failure, so they are taken out before the program folder is
    // compared with its earlier listing.
    for (const Package& p : packages)
        folderAfter.removeAll(p.fileName);
    EXPECT_EQ(folderAfter, folderBefore);
}

// An "X" package brings its own new copy: any other is removed before
// unpacking, in whatever letter case.
TEST_F(UpdateSafetyTest, ASelfReplacementTakesOnlyTheCopyItBrings) {
    // The same steps run twice, once with a package lacking NimbrelNew and once with one that
    // brings it; both rounds start from stale NimbrelNew and nimbrelnew files.
    for (const bool brings : {false, true}) {
        SCOPED_TRACE(brings ? "the package brings NimbrelNew" : "the package brings none");
        writeLocal({{"Nimbrel", "1.4"}});
        test::WriteFile(path("NimbrelNew"), "stale");
        // On a file system that ignores letter case this write overwrites the first, and on one
        // that does not it adds a second file; the checks below hold either way.
        test::WriteFile(path("nimbrelnew"), "stale lower case");
        shell->started.clear();
        Package self = serveSelfReplacement();
        if (!brings) servePackage("nimbrel.zip", MakeZip({{"readme.txt", "no program"}}));
        serveManifest({{"Updates", "", {self}}});
        check();
        if (brings) {
            EXPECT_THROW(window->cmdUpdate_Click(), ProgramEnded);
            // QDir name filters ignore letter case unless QDir::CaseSensitive is set, so this
            // lists every spelling of nimbrelnew, and only the package's NimbrelNew may remain.
            EXPECT_EQ(QDir(appPath()).entryList({"nimbrelnew"}, QDir::Files),
                      QStringList{"NimbrelNew"});
            EXPECT_EQ(read("NimbrelNew"), "new copy");
            EXPECT_EQ(shell->started.size(), 1u);
        } else {
            window->cmdUpdate_Click();
            EXPECT_EQ(statusOf("Nimbrel"), "Update is unsuccessfull");
            EXPECT_TRUE(QDir(appPath()).entryList({"nimbrelnew"}, QDir::Files).isEmpty());
            EXPECT_TRUE(shell->started.empty());
            EXPECT_FALSE(exists("NimbrelNew.pending"));
        }
        EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
    }
}

// Beside the programs, a name differing only in letter case would be taken
// for one of them; under their own names, or in another folder, they install.
TEST_F(UpdateSafetyTest, ProgramNamesInOtherLetterCaseAreRefusedInTheProgramFolder) {
    writeLocal({});
    for (const char* name : {"KorvelV3", "nimbrel", "NimbrelRename"})
        test::WriteFile(path(name), "program");
    struct Case {
        const char* member;
        const char* action;
        const char* pathToInstall;
        const char* refusedAs; // empty: installed
    };
    // refusedAs is the program that a member's top entry collides with, so
    // NimbrelRENAME/readme.txt counts as NimbrelRename; the exact name KorvelV3 installs as a
    // program update, and korvelv3 under \sub is not beside the programs.
    const std::vector<Case> cases = {
        {"korvelv3", "E", "", "KorvelV3"},
        {"NIMBREL", "E", "", "nimbrel"},
        {"nimbrelrename", "E", "", "NimbrelRename"},
        {"nimbrelnew", "E", "", "NimbrelNew"},
        {"NimbrelRENAME/readme.txt", "E", "", "NimbrelRename"},
        {"Nimbrel", "S", "", "nimbrel"},
        {"KORVELV3", "X", "", "KorvelV3"},
        {"KorvelV3", "E", "", ""},
        {"korvelv3", "E", "\\sub", ""},
    };
    std::vector<Package> packages;
    int n = 0;
    for (const Case& c : cases) {
        Package p{QStringLiteral("P%1").arg(++n), "1"};
        p.fileName = QStringLiteral("pkg%1.zip").arg(n);
        p.action = c.action;
        p.pathToInstall = c.pathToInstall;
        std::vector<test::ZipMember> members{{c.member, "hostile"}};
        // An "S" package also gets pkgN.dll, so its registration has a library and only the name
        // clash can fail it.
        if (p.action == "S") members.push_back({QStringLiteral("pkg%1.dll").arg(n), "dll"});
        servePackage(p.fileName, MakeZip(members));
        packages.push_back(p);
    }
    run(packages);
    // message walks through shown in step with the refused cases, since only they prompt; the
    // check after the loop makes sure no other prompt appeared.
    size_t message = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].member);
        const QString top = QString(cases[i].member).section('/', 0, 0);
        if (*cases[i].refusedAs) {
            EXPECT_EQ(statusOf(packages[i].id), "Update is unsuccessfull");
            ASSERT_LT(message, shown.size());
            EXPECT_EQ(shown[message++].prompt, "The package is refused: it holds " + top +
                                                   ", the program " + cases[i].refusedAs +
                                                   " in other letter case. in fnUpdate");
            EXPECT_TRUE(exists(packages[i].fileName));
        } else {
            EXPECT_EQ(statusOf(packages[i].id), "File is updated successfully.");
        }
    }
    EXPECT_EQ(message, shown.size());
    QStringList programs = QDir(appPath()).entryList(
        {"korvelv3", "nimbrel", "nimbrelrename", "nimbrelnew"}, QDir::AllEntries);
    programs.sort();
    // Sorted by code point, upper-case letters come first: KorvelV3, NimbrelRename, then nimbrel;
    // no NimbrelNew was created by any case.
    EXPECT_EQ(programs, (QStringList{"KorvelV3", "NimbrelRename", "nimbrel"}));
    EXPECT_EQ(read("KorvelV3"), "hostile"); // its own name: a program update
    EXPECT_EQ(read("nimbrel"), "program");
    // The member installed below \sub keeps its lower-case name.
    EXPECT_EQ(read("sub/korvelv3"), "hostile");
}

TEST_F(UpdateSafetyTest, ASelfReplacementWhoseRenameProgramCannotStartIsReported) {
    writeLocal({{"Nimbrel", "1.4"}});
    const Package self = serveSelfReplacement();
    // The fake shell fails to start the rename program, and the run reports this instead of ending
    // the program.
    shell->startSucceeds = false;
    EXPECT_NO_THROW(run({self}));
    EXPECT_EQ(statusOf("Nimbrel"), "Update is unsuccessfull");
    // Not recorded, so the replacement is offered again.
    EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.endsWith(" in fnUpdate")) << shown[0].prompt.toStdString();
    EXPECT_TRUE(shown[0].prompt.contains("NimbrelRename"));
    // Nothing is left for a rename program started later by hand to put in
    // place unrecorded.
    EXPECT_FALSE(exists("NimbrelNew"));
    EXPECT_FALSE(exists("NimbrelNew.pending"));
}

// A self-replacement cut off after its unpacking, before its record was
// written, leaves a new copy that no record vouches for: the next start
// removes it, and the check offers the replacement again.
TEST_F(UpdateSafetyTest, ANewCopyWithoutItsRecordGoesAtTheNextStart) {
    // NimbrelNew exists while the saved version is still 1.4, as after a cut-off self-replacement;
    // FinishInterruptedWork removes it and returns an empty list.
    writeLocal({{"Nimbrel", "1.4"}});
    test::WriteFile(path("NimbrelNew"), "new copy");
    EXPECT_EQ(nimbrel::FinishInterruptedWork(), QStringList{});
    EXPECT_FALSE(exists("NimbrelNew"));
    EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
}

TEST_F(UpdateSafetyTest, ARegistrationThatCannotStartFailsTheInstall) {
    writeLocal({});
    servePackage("Comp.zip", MakeZip({{"Comp.dll", "dll"}}));
    Package comp{"Comp", "1"};
    comp.fileName = "Comp.zip";
    comp.action = "S";
    // The regsvr32 start fails in the fake shell, so Comp.zip is kept and savedVersion gives an
    // empty string, meaning nothing was recorded.
    shell->startSucceeds = false;
    run({comp});
    EXPECT_EQ(statusOf("Comp"), "Update is unsuccessfull");
    EXPECT_TRUE(exists("Comp.zip"));
    EXPECT_EQ(savedVersion("Comp"), "");
}

TEST_F(UpdateSafetyTest, ServerTextsAreShownAsPlainText) {
    writeLocal({});
    servePackage("pkg.zip", MakeZip({{"a.txt", "a"}}));
    Package p{"Tool", "1"};
    // The message carries HTML tags that must reach the user as literal text.
    p.message = "<b>Bold</b> <img src=x>";
    serveManifest({{"Updates", "", {p}}});
    check();
    EXPECT_EQ(window->lblstatus->textFormat(), Qt::PlainText);
    // The message box itself, as the user would see it.
    ClearMsgBoxResponder();
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        text = box->text();
        box->accept();
    });
    MsgBox(p.message, vbInformation);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(text, p.message);
}

} // namespace
} // namespace korvel
