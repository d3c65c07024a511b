#include "NimbrelFixture.h"

#include "platform/common/AppPath.h"
#include "platform/controls/FlexGrid.h"
#include "platform/forms/EndProgram.h"
#include "platform/zip/ZipArchive.h"
#include "support/ZipBuilder.h"
#include "updater/InterruptedWork.h"
#include "updater/RunLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace korvel {
namespace {

using test::MakeZip;
using test::Package;

using UpdateInterruptedTest = test::NimbrelTest;

// A template of many small files: the first ones replace files the program
// folder holds, the rest are new, in a folder of their own that the install
// makes.
constexpr int kFiles = 3000;
constexpr int kReplaced = 2000;

QString member(int i) {
    return QStringLiteral("%1f%2.txt")
        .arg(i < kReplaced ? QString() : QStringLiteral("more/"))
        .arg(i, 4, 10, QLatin1Char('0'));
}
QByteArray oldContent(int i) {
    return "old " + QByteArray::number(i);
}
QByteArray newContent(int i) {
    return "new " + QByteArray::number(i);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList stagingFolders(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next().section(QLatin1Char('/'), -1).startsWith(QLatin1String(".unpack-")))
            found << it.filePath();
    return found;
}

// A copy of the program folder and the package's archive, in a temporary
// folder of their own. The kills hit the same steps on any file system; one
// in memory, where there is one, keeps the thousands of writes quick on a
// busy machine.
struct KillFolders {
    std::unique_ptr<QTemporaryDir> outside;
    QString archivePath;
    QString folder;
};

KillFolders makeKillFolders(const QString& programFolder) {
    KillFolders made;
    const QString memory = QStringLiteral("/dev/shm");
    made.outside = std::make_unique<QTemporaryDir>(QFileInfo(memory).isWritable()
                                                       ? memory + "/korvel-kill-XXXXXX"
                                                       : QDir::tempPath() + "/korvel-kill-XXXXXX");
    if (!made.outside->isValid()) return made;
    std::vector<test::ZipMember> members;
    for (int i = 0; i < kFiles; ++i)
        members.push_back({member(i), newContent(i)});
    made.archivePath = made.outside->filePath("BIG.zip");
    test::WriteFile(made.archivePath, MakeZip(members));
    made.folder = made.outside->filePath("program");
    test::CopyTree(programFolder, made.folder);
    SetAppPath(made.folder);
    return made;
}

// Run by the test below in a child process: installs the template through the
// update window against a server of its own, and is killed (SIGKILL) when
// the unpacking reaches the step it was told.
TEST_F(UpdateInterruptedTest, ChildInstallsUntilKilled) {
    const QString folder = qEnvironmentVariable("KORVEL_KILL_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "started by the kill test";
    SetAppPath(folder);
    const QByteArray killStep = qgetenv("KORVEL_KILL_STEP");
    const int killCount = qEnvironmentVariableIntValue("KORVEL_KILL_COUNT");
    const bool blockMove = qEnvironmentVariableIsSet("KORVEL_KILL_BLOCK");
    std::map<QByteArray, int> seen;
    zip::ZipArchive::SetStepHook([&](const char* step) {
        const int n = ++seen[step];
        // A folder in the way of a new file makes its move fail, so the
        // install is undone.
        if (blockMove && qstrcmp(step, "moved") == 0 && n == kFiles - 500)
            QDir().mkpath(folder + "/Locales/BIG/" + member(kFiles - 500) + "/blocker");
        if (killStep == step && n == killCount) ::kill(::getpid(), SIGKILL);
    });
    QFile archive(qEnvironmentVariable("KORVEL_KILL_ARCHIVE"));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    test::WriteFile(folder + "/NimbrelLocal.xml", test::LocalManifest(manifestUrl(), {}));
    servePackage("BIG.zip", bytes);
    Package big{"BIG", "1"};
    big.fileName = "BIG.zip";
    big.size = QString::number(bytes.size() / 1024 + 1);
    big.pathToInstall = qEnvironmentVariableIsSet("KORVEL_KILL_TARGET")
                            ? qEnvironmentVariable("KORVEL_KILL_TARGET")
                            : QStringLiteral("\\Locales\\BIG");
    run({big});
    zip::ZipArchive::SetStepHook(nullptr);
}

// Killed before, during and after the moves, and while a failed install is
// being undone: each file is always whole and none is missing, and the next
// start leaves every old file or every new one, and no staging folder.
TEST_F(UpdateInterruptedTest, AnInstallKilledAtAnyPointIsCompletedOrUndoneAtTheNextStart) {
    const KillFolders kill = makeKillFolders(appPath());
    ASSERT_TRUE(kill.outside->isValid());
    const QTemporaryDir& outside = *kill.outside;
    const QString& archivePath = kill.archivePath;
    const QString& folder = kill.folder;
    const QString big = folder + "/Locales/BIG";

    struct Point {
        const char* step;
        int count;
        bool expectNew;
        bool block = false;
    };
    const std::vector<Point> points = {
        {"staged", 1, false},
        {"staged", kFiles / 2, false},
        {"kept", kReplaced / 2, false},
        {"journal", 1, true},
        {"moved", 1, true},
        {"moved", kReplaced / 2, true},
        {"moved", kFiles - 1, true},
        {"finished", 1, true},
        {"undone", 1, false, true},
        {"undone", kFiles / 3, false, true},
    };
    for (const Point& point : points) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(point.step).arg(point.count).toStdString());
        QDir(big).removeRecursively();
        for (int i = 0; i < kReplaced; ++i)
            test::WriteFile(big + "/" + member(i), oldContent(i));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVEL_KILL_FOLDER", folder);
        env.insert("KORVEL_KILL_ARCHIVE", archivePath);
        // What the killed child leaves of its own temporary folders goes with ours.
        QDir().mkpath(outside.filePath("tmp"));
        env.insert("TMPDIR", outside.filePath("tmp"));
        env.insert("KORVEL_KILL_STEP", point.step);
        env.insert("KORVEL_KILL_COUNT", QString::number(point.count));
        if (point.block) env.insert("KORVEL_KILL_BLOCK", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=UpdateInterruptedTest.ChildInstallsUntilKilled"});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << child.readAllStandardOutput().constData();

        // Killed: every file there is whole, old or new, and none is missing.
        for (int i = 0; i < kReplaced; ++i) {
            const QByteArray content = readAll(big + "/" + member(i));
            ASSERT_TRUE(content == oldContent(i) || content == newContent(i))
                << member(i).toStdString() << ": " << content.constData();
        }
        for (int i = kReplaced; i < kFiles; ++i) {
            const QString file = big + "/" + member(i);
            if (QFileInfo(file).isFile()) {
                ASSERT_EQ(readAll(file), newContent(i));
            }
        }

        // The next start.
        EXPECT_EQ(nimbrel::FinishInterruptedWork(), QStringList{});
        EXPECT_EQ(stagingFolders(folder), QStringList{});
        int oldFiles = 0;
        int newFiles = 0;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray content = readAll(big + "/" + member(i));
            oldFiles += content == oldContent(i);
            newFiles += content == newContent(i);
        }
        if (point.expectNew) {
            EXPECT_EQ(newFiles, kFiles);
        } else {
            EXPECT_EQ(oldFiles, kReplaced);
            EXPECT_EQ(newFiles, 0);
            const QStringList more = QDir(big + "/more").entryList(QDir::Files);
            EXPECT_TRUE(more.isEmpty()) << more.size();
            if (!point.block) {
                EXPECT_FALSE(QFileInfo::exists(big + "/more"));
            }
        }
    }
}

// An install into a folder outside the program folder (a full path) that is
// killed half-way through its moves is completed at the next start, too.
TEST_F(UpdateInterruptedTest, AnInstallOutsideTheProgramFolderKilledMidWayIsCompleted) {
    const KillFolders kill = makeKillFolders(appPath());
    ASSERT_TRUE(kill.outside->isValid());
    const QTemporaryDir& outside = *kill.outside;
    const QString& archivePath = kill.archivePath;
    const QString& folder = kill.folder;
    const QString elsewhere = outside.filePath("elsewhere/BIG");
    for (int i = 0; i < kReplaced; ++i)
        test::WriteFile(elsewhere + "/" + member(i), oldContent(i));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVEL_KILL_FOLDER", folder);
    env.insert("KORVEL_KILL_ARCHIVE", archivePath);
    QDir().mkpath(outside.filePath("tmp"));
    env.insert("TMPDIR", outside.filePath("tmp"));
    env.insert("KORVEL_KILL_STEP", "moved");
    env.insert("KORVEL_KILL_COUNT", QString::number(kReplaced / 2));
    env.insert("KORVEL_KILL_TARGET", elsewhere);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=UpdateInterruptedTest.ChildInstallsUntilKilled"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().constData();

    // The next start.
    EXPECT_EQ(nimbrel::FinishInterruptedWork(), QStringList{});
    EXPECT_EQ(stagingFolders(elsewhere), QStringList{});
    int newFiles = 0;
    for (int i = 0; i < kFiles; ++i)
        newFiles += readAll(elsewhere + "/" + member(i)) == newContent(i);
    EXPECT_EQ(newFiles, kFiles);
    // Nothing of the install's bookkeeping stays in the program folder.
    EXPECT_EQ(QDir(folder).entryList({"*.pending"}, QDir::Files | QDir::Hidden), QStringList{});
}

// Run by the test below in a child process: started as the update utility
// starts, it installs a package larger than the process may write.
TEST_F(UpdateInterruptedTest, ChildInstallsUnderAFileSizeLimit) {
    const QString folder = qEnvironmentVariable("KORVEL_LIMIT_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "started by the file size test";
    SetAppPath(folder);
    std::unique_ptr<nimbrel::RunLock> lock;
    ASSERT_TRUE(nimbrel::PrepareStart(lock));
    test::WriteFile(folder + "/NimbrelLocal.xml", test::LocalManifest(manifestUrl(), {}));
    // The package fits; what it unpacks to does not.
    servePackage("BIG.zip", MakeZip({{"big.bin", QByteArray(300000, 'b')}}));
    Package big{"BIG", "1"};
    big.fileName = "BIG.zip";
    const rlimit limited{100000, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    run({big});
    std::printf("status: %s\n", qPrintable(statusOf("BIG")));
}

// A file size limit (as a disk that fills up) fails the install with a
// message; it does not end the utility half-way.
TEST_F(UpdateInterruptedTest, AFileSizeLimitFailsTheInstallWithoutEndingTheUtility) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVEL_LIMIT_FOLDER", appPath());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=UpdateInterruptedTest.ChildInstallsUnderAFileSizeLimit"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("status: Update is unsuccessfull")) << out.constData();
    EXPECT_FALSE(exists("big.bin"));
    EXPECT_EQ(stagingFolders(appPath()), QStringList{});
}

// Run by the test below in a child process: downloads a package of many
// chunks and is killed (SIGKILL) while it writes them to the disk.
TEST_F(UpdateInterruptedTest, ChildDownloadsUntilKilled) {
    const QString folder = qEnvironmentVariable("KORVEL_KILL_DOWNLOAD");
    if (folder.isEmpty()) GTEST_SKIP() << "started by the kill test";
    SetAppPath(folder);
    // Bytes that do not compress, so the package is as large as its file.
    QByteArray content(400000, '\0');
    quint32 seed = 1;
    for (char& c : content)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const QByteArray bytes = MakeZip({{"big.bin", content}});
    test::WriteFile(folder + "/NimbrelLocal.xml", test::LocalManifest(manifestUrl(), {}));
    servePackage("BIG.zip", bytes);
    Package big{"BIG", "1"};
    big.fileName = "BIG.zip";
    big.size = QString::number(bytes.size() / 1024 + 1);
    serveManifest({{"Updates", "", {big}}});
    check();
    ASSERT_EQ(caption(), "Update");
    // The bar moves with each chunk written: half-way is mid-file.
    QObject::connect(window->pbar, &QProgressBar::valueChanged, [&](int value) {
        if (window->fg->TextMatrix(rowOf("BIG"), 5) == "Downloading..." && value > bytes.size() / 2)
            ::kill(::getpid(), SIGKILL);
    });
    window->cmdUpdate->click();
}

// A download cut off while its bytes go to the disk leaves nothing in the
// program folder after the next start: no package, and no part of one.
TEST_F(UpdateInterruptedTest, ADownloadKilledMidFileLeavesNothingAfterTheNextStart) {
    const QStringList before =
        QDir(appPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVEL_KILL_DOWNLOAD", appPath());
    // What the killed child leaves of its own temporary folders goes with ours.
    QTemporaryDir scratch;
    env.insert("TMPDIR", scratch.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=UpdateInterruptedTest.ChildDownloadsUntilKilled"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().constData();

    EXPECT_EQ(nimbrel::FinishInterruptedWork(), QStringList{});
    QStringList after =
        QDir(appPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    after.removeAll("NimbrelLocal.xml");
    QStringList expected = before;
    expected.removeAll("NimbrelLocal.xml");
    EXPECT_EQ(after, expected);
}

// The version of a self-replacement is recorded once the rename program has
// put the new copy in place; one that did not finish is offered again.
TEST_F(UpdateInterruptedTest, ASelfReplacementIsRecordedOnceFinishedAndOfferedAgainOtherwise) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> renameProgram;
        bool finished;
    };
    const std::vector<Case> cases = {
        {"the rename program put the new copy in place",
         [](const QString& folder) {
             QFile::remove(folder + "/nimbrel");
             QFile::rename(folder + "/NimbrelNew", folder + "/nimbrel");
         },
         true},
        {"the rename program was killed before OK", [](const QString&) {}, false},
        {"the rename program removed the old copy but could not rename",
         [](const QString& folder) { QFile::remove(folder + "/nimbrel"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLocal({{"Nimbrel", "1.4"}});
        test::WriteFile(path("nimbrel"), "old program");
        const Package self = serveSelfReplacement();
        serveManifest({{"Updates", "", {self}}});
        check();
        EXPECT_THROW(window->cmdUpdate_Click(), ProgramEnded);
        EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
        c.renameProgram(appPath());

        // The next start.
        EXPECT_EQ(nimbrel::FinishInterruptedWork(), QStringList{});
        EXPECT_FALSE(exists("NimbrelNew.pending"));
        EXPECT_FALSE(exists("NimbrelNew"));
        check();
        if (c.finished) {
            EXPECT_EQ(savedVersion("Nimbrel"), "1.5");
            EXPECT_EQ(status(), "No new updates!  :)");
        } else {
            EXPECT_EQ(savedVersion("Nimbrel"), "1.4");
            EXPECT_NE(rowOf("Nimbrel"), -1);
            EXPECT_EQ(caption(), "Update");
        }
    }
}

// A second copy started while one runs in the folder says so and touches
// nothing of the first one's work; once the first has ended, the next start
// finishes that work as usual.
TEST_F(UpdateInterruptedTest, ASecondUtilityStartedWhileOneRunsLeavesItsWorkAlone) {
    writeLocal({{"Nimbrel", "1.4"}});
    test::WriteFile(path("nimbrel"), "old program");
    const Package self = serveSelfReplacement();
    serveManifest({{"Updates", "", {self}}});
    check();
    EXPECT_THROW(window->cmdUpdate_Click(), ProgramEnded);
    // The rename program put the new copy in place; the first copy is still
    // at work as far as the folder can tell.
    QFile::remove(path("nimbrel"));
    QFile::rename(path("NimbrelNew"), path("nimbrel"));
    const QByteArray record = read("NimbrelNew.pending");
    ASSERT_FALSE(record.isEmpty());

    auto first = std::make_unique<nimbrel::RunLock>(appPath());
    ASSERT_FALSE(first->HeldByAnother());
    // A program the first copy starts does not keep the folder held.
    QProcess started;
    started.start("sleep", {"5"});
    ASSERT_TRUE(started.waitForStarted());

    shown.clear();
    std::unique_ptr<nimbrel::RunLock> second;
    EXPECT_FALSE(nimbrel::PrepareStart(second));
    ASSERT_EQ(prompts(), std::vector<QString>{"The update utility is already running. Finish the "
                                              "update in its window, then start it again if "
                                              "need be."});
    EXPECT_EQ(read("NimbrelNew.pending"), record);
    EXPECT_EQ(savedVersion("Nimbrel"), "1.4");

    first.reset();
    shown.clear();
    EXPECT_TRUE(nimbrel::PrepareStart(second));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(exists("NimbrelNew.pending"));
    EXPECT_EQ(savedVersion("Nimbrel"), "1.5");
    // Held now by this start, against a third.
    std::unique_ptr<nimbrel::RunLock> third;
    EXPECT_FALSE(nimbrel::PrepareStart(third));
    started.kill();
    started.waitForFinished();
}

} // namespace
} // namespace korvel
