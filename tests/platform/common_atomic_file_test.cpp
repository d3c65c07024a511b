#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/xml/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QStringList entries(const QString& folder = {}) const {
        return QDir(folder.isEmpty() ? dir.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    QTemporaryDir dir;
};

TEST_F(AtomicFileTest, AReadOnlyFileIsRefusedAndLeftAlone) {
    write(QStringLiteral("spec.kv3Doc"), "old");
    QFile::setPermissions(path(QStringLiteral("spec.kv3Doc")),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    try {
        WriteFileAtomically(path(QStringLiteral("spec.kv3Doc")), "new");
        FAIL() << "a read-only file was overwritten";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("read-only"))) << e.what();
    }
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), "old");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("spec.kv3Doc")});
}

// The write in two steps: the target changes only on commit; one left
// without it leaves the target and the folder as they were; a failure comes
// from commit, as WriteFileAtomically raises it.
TEST_F(AtomicFileTest, AWriteInTwoStepsReplacesTheTargetOnlyOnCommit) {
    write(QStringLiteral("spec.kv3Doc"), "old");
    const QByteArray big(4 << 20, 'n');
    { AtomicFileWrite left(path(QStringLiteral("spec.kv3Doc")), big); }
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), "old");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("spec.kv3Doc")}) << "no copy left";

    AtomicFileWrite write(path(QStringLiteral("spec.kv3Doc")), big);
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), "old") << "not before commit";
    write.commit();
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), big);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("spec.kv3Doc")});

    QFile::setPermissions(path(QStringLiteral("spec.kv3Doc")),
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    AtomicFileWrite refused(path(QStringLiteral("spec.kv3Doc")), "new");
    try {
        refused.commit();
        FAIL() << "a read-only file was overwritten";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("read-only"))) << e.what();
    }
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), big);
    EXPECT_THROW(AtomicFileWrite(path(QStringLiteral("missing/x.kv3Doc")), "x").commit(), Error);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("spec.kv3Doc")});
}

TEST_F(AtomicFileTest, ALinkIsSavedThroughToItsTarget) {
    // The link's target lies in another folder; the copy is made there, next
    // to the target, and the link stays a link.
    QDir().mkpath(path(QStringLiteral("store")));
    QDir().mkpath(path(QStringLiteral("work")));
    write(QStringLiteral("store/real.kv3Doc"), "old");
    QFile::setPermissions(path(QStringLiteral("store/real.kv3Doc")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFile::link(QStringLiteral("../store/real.kv3Doc"),
                            path(QStringLiteral("work/link.kv3Doc"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("store/later.kv3Doc")),
                            path(QStringLiteral("work/dangling.kv3Doc"))));

    WriteFileAtomically(path(QStringLiteral("work/link.kv3Doc")), "new");
    WriteFileAtomically(path(QStringLiteral("work/dangling.kv3Doc")), "made");

    const QFileInfo link(path(QStringLiteral("work/link.kv3Doc")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(read(QStringLiteral("store/real.kv3Doc")), "new");
    EXPECT_EQ(QFileInfo(path(QStringLiteral("store/real.kv3Doc"))).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser)
        << "the target keeps its permissions";
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("work/dangling.kv3Doc"))).isSymLink());
    EXPECT_EQ(read(QStringLiteral("store/later.kv3Doc")), "made");
    EXPECT_EQ(entries(path(QStringLiteral("work"))),
              (QStringList{QStringLiteral("dangling.kv3Doc"), QStringLiteral("link.kv3Doc")}));
    EXPECT_EQ(entries(path(QStringLiteral("store"))),
              (QStringList{QStringLiteral("later.kv3Doc"), QStringLiteral("real.kv3Doc")}));
}

TEST_F(AtomicFileTest, ACopyLeftByAKilledWriterIsSweptByTheNextSave) {
    write(QStringLiteral("spec.kv3Doc"), "old");
    // A writer that no longer runs, and one that still does (this process).
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }();
    const QString stale = QStringLiteral(".spec.kv3Doc.korvel-save-%1-abc").arg(gone);
    const QString live = QStringLiteral(".spec.kv3Doc.korvel-save-%1-def").arg(::getpid());
    const QString other = QStringLiteral(".other.kv3Doc.korvel-save-%1-abc").arg(gone);
    for (const QString& name : {stale, live, other})
        write(name, "partial");
    WriteFileAtomically(path(QStringLiteral("spec.kv3Doc")), "new");
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), "new");
    EXPECT_EQ(entries(), (QStringList{other, live, QStringLiteral("spec.kv3Doc")}));
}

// A document of a few megabytes whose every byte tells which version it is.
xml::Document bigDocument(char version) {
    xml::Document doc = xml::Document::New();
    EXPECT_TRUE(doc.loadXML(QStringLiteral("<Spec/>")));
    xml::Node root = doc.documentElement();
    const QString text = QString(200, QLatin1Char(version));
    for (int i = 0; i < 15000; ++i) {
        xml::Node p = doc.createElement(QStringLiteral("Paragraph"));
        p.setText(text);
        root.appendChild(p);
    }
    root.setAttribute(QStringLiteral("Version"), QString(QLatin1Char(version)));
    return doc;
}

// Kills a writer that saves the two versions in turn, over a fixed number of
// kills: every third one while the writer holds a complete copy it has not yet
// renamed (the worst moment, reached through the write hook), the others at a
// random moment within about one save of its start, measured on this machine.
// After every kill the target is one version whole, and anything else in the
// folder is a save's copy; the next save leaves none.
TEST_F(AtomicFileTest, KillingTheWriterAtAnyMomentLeavesTheOldOrTheNewDocument) {
    const QString target = path(QStringLiteral("spec.kv3Doc"));
    xml::Document first = bigDocument('a');
    xml::Document second = bigDocument('b');
    first.save(target);
    const QByteArray versionA = read(QStringLiteral("spec.kv3Doc"));
    const auto saveStarted = std::chrono::steady_clock::now();
    second.save(target);
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - saveStarted);
    const QByteArray versionB = read(QStringLiteral("spec.kv3Doc"));
    ASSERT_GT(versionA.size(), 3000000);
    ASSERT_NE(versionA, versionB);

    constexpr int kKills = 60;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<long long> moment(0, oneSave.count() * 3 / 2);
    for (int kill = 0; kill < kKills; ++kill) {
        const bool beforeRename = kill % 3 == 0;
        int signal[2];
        ASSERT_EQ(::pipe(signal), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(signal[0]);
            // 's' as each save starts; 'r' from inside a save whose copy is
            // complete, where the writer then waits to be killed.
            if (beforeRename)
                SetAtomicWriteHook([&](const QString&) {
                    (void)::write(signal[1], "r", 1);
                    for (;;)
                        ::pause();
                });
            for (int round = 0;; ++round) {
                (void)::write(signal[1], "s", 1);
                try {
                    (round % 2 ? second : first).save(target);
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        ::close(signal[1]);
        // A second save's start before the awaited mark: no save went through a
        // copy.
        char seen = 0;
        const char awaited = beforeRename ? 'r' : 's';
        for (int starts = 0; seen != awaited && starts < 2;) {
            if (::read(signal[0], &seen, 1) != 1) break;
            if (seen == 's') ++starts;
        }
        ::close(signal[0]);
        if (seen == awaited && !beforeRename) ::usleep(static_cast<useconds_t>(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed instead of saving";
        ASSERT_EQ(seen, awaited) << "no save reached the moment of kill " << kill;

        const QByteArray now = read(QStringLiteral("spec.kv3Doc"));
        ASSERT_TRUE(now == versionA || now == versionB)
            << "after kill " << kill << " the target holds " << now.size() << " other bytes";
        int copies = 0;
        for (const QString& name : entries()) {
            if (name == QStringLiteral("spec.kv3Doc")) continue;
            ASSERT_TRUE(name.startsWith(QStringLiteral(".spec.kv3Doc.korvel-save-")))
                << name.toStdString();
            ++copies;
        }
        if (beforeRename) {
            EXPECT_GE(copies, 1) << "kill " << kill << " came after the copy was renamed";
        }
    }
    // Whatever a kill left right before a rename, the next save removes it.
    first.save(target);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("spec.kv3Doc")});
    EXPECT_EQ(read(QStringLiteral("spec.kv3Doc")), versionA);
}

} // namespace
} // namespace korvel
