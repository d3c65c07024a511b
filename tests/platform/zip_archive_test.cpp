/*
 * Tests the zip unpacker end to end: each test writes a zip to a temporary folder, runs Open and
 * then Extract, and records the signals it raises. The fixture turns ProcessStart, ProcessEnded,
 * ErrorOccurred and completed FileStatus reports into a list of event words that the tests
 * compare. The tests check that a refused or failed unpacking leaves the target folder exactly as
 * it was, and that no staging folder remains after success. They also check that names or links
 * cannot reach outside the target, and that recovery settles staging folders left by interrupted
 * runs.
 */
#include "platform/zip/ZipArchive.h"
#include "support/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace korvel {
namespace {

using test::MakeZip;
using test::ZipMember;

// An archive in a temporary folder, unpacked into its sub-folder "out", with
// every event it raised.
class ZipArchiveTest : public ::testing::Test {
protected:
    // Builds the archive bytes from member descriptions, so tests that need hand-damaged bytes can
    // call unpackBytes directly.
    void unpack(const std::vector<ZipMember>& members) { unpackBytes(MakeZip(members)); }
    // The archive is always written to the same pkg.zip in the temporary folder, and each call
    // creates a new ZipArchive. An ASSERT failing here returns only from this helper, not from the
    // calling test.
    void unpackBytes(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("pkg.zip"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        zip::ZipArchive archive;
        // A cap of zero, the default, leaves the unpacker's own limit in place; only a positive
        // cap is passed on.
        if (cap > 0) archive.setMaximumTotalSize(cap);
        QObject::connect(&archive, &zip::ZipArchive::ProcessStart, [this] { events << "start"; });
        QObject::connect(&archive, &zip::ZipArchive::ProcessEnded, [this] { events << "end"; });
        QObject::connect(&archive, &zip::ZipArchive::ErrorOccurred,
                         [this](int, const QString& description) {
                             events << "error";
                             errors << description;
                         });
        QObject::connect(&archive, &zip::ZipArchive::FileStatus,
                         [this](const QString& name, int, int, double, double percent, bool&) {
                             // FileStatus is reported while a file is in progress, so only the
                             // report at exactly 100 percent counts as a finished file.
                             if (percent == 100.0) events << "file " + name;
                         });
        archive.setArchivePath(path);
        archive.Open();
        events.clear(); // only the extraction's events count below
        errors.clear();
        // The mask "*" selects every member.
        archive.setFileMask(QStringLiteral("*"));
        archive.setDestination(out());
        archive.Extract();
    }
    // Two levels below the temporary folder, so an escape of one level lands in "box" and an
    // escape of two lands in the temporary folder itself. The tests check both places.
    QString out() const { return dir.filePath(QStringLiteral("box/out")); }
    QByteArray read(const QString& path) const {
        QFile f(path);
        // A missing or unreadable file reads as an empty array, so a comparison with expected
        // content fails instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QStringList events;
    QStringList errors;
    // Read by unpackBytes on every call, so a test that sets it must reset it for the next case.
    qint64 cap = 0;
};

// Overwrites a 4-byte field of the n-th member's local and central headers.
QByteArray patchMember(QByteArray zip, int member, int localOffset, int centralOffset,
                       quint32 value) {
    // Each pass patches one header kind. Local and central headers place the same field at
    // different distances from their signatures, which is why two offsets are passed.
    for (const auto& [signature, offset] :
         {std::pair{QByteArray("PK\x03\x04", 4), localOffset},
          std::pair{QByteArray("PK\x01\x02", 4), centralOffset}}) {
        qsizetype at = -1;
        // Starting from -1, the first search begins at byte 0, and each later search starts just
        // past the previous hit. For member 1, the second hit is the second member's header.
        for (int i = 0; i <= member; ++i)
            at = zip.indexOf(signature, at + 1);
        // The value is stored little-endian, low byte first, as the zip format requires:
        // 0x12345678 becomes 78 56 34 12.
        for (int b = 0; b < 4; ++b)
            zip[at + offset + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
    }
    return zip;
}
QByteArray withBadCrc(const QByteArray& zip, int member) {
    // Overwrites the stored checksum with a fixed value, so the extracted data no longer matches
    // it.
    return patchMember(zip, member, 14, 16, 0x12345678);
}
QByteArray withDeclaredSize(const QByteArray& zip, int member, quint32 size) {
    // Overwrites the declared uncompressed size, so the member holds a different amount than its
    // headers claim.
    return patchMember(zip, member, 22, 24, size);
}

TEST_F(ZipArchiveTest, UnpacksEveryFileWithItsFoldersAndRunPermission) {
    // The third member carries mode 0755, which the test checks comes through as an executable
    // file.
    unpack({{"readme.txt", "hello"},
            {"Locales/USA/KorvelUSA.xml", "<x/>"},
            {"NimbrelNew", "#!/bin/sh\n", false, 0755}});
    EXPECT_EQ(read(out() + "/readme.txt"), "hello");
    EXPECT_EQ(read(out() + "/Locales/USA/KorvelUSA.xml"), "<x/>");
    EXPECT_TRUE(QFileInfo(out() + "/NimbrelNew").isExecutable());
    EXPECT_EQ(events.first(), "start");
    EXPECT_EQ(events.last(), "end");
    EXPECT_FALSE(events.contains("error"));
    EXPECT_TRUE(events.contains("file Locales/USA/KorvelUSA.xml"));
}

// Each archive also holds a harmless file: a refused archive writes nothing.
TEST_F(ZipArchiveTest, RefusesArchivesWhoseMembersWouldLandOutsideTheFolder) {
    // Each archive's second member tries a different route out: parent steps, parent steps hidden
    // after a folder, a backslash separator, an absolute path into "box", and a member named link
    // whose content is "../".
    const std::vector<std::vector<ZipMember>> archives = {
        {{"ok.txt", "a"}, {"../escaped.txt", "x"}},
        {{"ok.txt", "a"}, {"sub/../../escaped.txt", "x"}},
        {{"ok.txt", "a"}, {"..\\escaped.txt", "x"}},
        {{"ok.txt", "a"}, {QDir(dir.path()).filePath("box/escaped.txt"), "x"}},
        {{"ok.txt", "a"}, {"link", "../", true, 0777}},
    };
    for (const auto& members : archives) {
        SCOPED_TRACE(members[1].name.toStdString());
        // An unpacking that fails in Open would leave earlier events in place, so the list is
        // cleared for each case.
        events.clear();
        unpack(members);
        EXPECT_TRUE(events.contains("error"));
        EXPECT_FALSE(events.contains("end"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("box/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.txt")));
        // The harmless ok.txt must be missing too: the whole archive is refused, not just the bad
        // member.
        EXPECT_FALSE(QFileInfo::exists(out() + "/ok.txt"));
        EXPECT_FALSE(QFileInfo::exists(out() + "/link"));
    }
}

// A failure anywhere leaves the folder exactly as it was: the first member,
// which would replace a file, never takes its place.
TEST_F(ZipArchiveTest, AnyFailureInstallsNothing) {
    // Total content is 3 plus 5000 bytes, so the cap of 4000 in the third case is exceeded only
    // once the second member is counted.
    const QByteArray pair = MakeZip({{"keep.txt", "new"}, {"two.txt", QByteArray(5000, 't')}});
    struct Case {
        const char* name;
        QByteArray archive;
        // The first character picks the kind and the text after "x:" is the name; "f:f" puts a
        // file named f where the archive needs a folder f.
        const char* blocker = nullptr; // a file ("f:") or folder ("d:") there before
        qint64 cap = 0;
    };
    const std::vector<Case> cases = {
        {"a bad checksum in the second member", withBadCrc(pair, 1)},
        {"a member holding more than it declares", withDeclaredSize(pair, 1, 100)},
        {"more in all than the cap", pair, nullptr, 4000},
        {"a folder where a file is", MakeZip({{"keep.txt", "new"}, {"f/two.txt", "t"}}), "f:f"},
        {"a file where a folder is", MakeZip({{"keep.txt", "new"}, {"d", "t"}}), "d:d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a folder that holds only keep.txt with content "old", plus its
        // blocker if it has one.
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QFile keep(out() + "/keep.txt");
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("old");
        keep.close();
        QStringList before{"keep.txt"};
        if (c.blocker) {
            const QString name = QString(c.blocker).mid(2);
            if (c.blocker[0] == 'd') {
                QDir().mkpath(out() + "/" + name);
            } else {
                QFile blocker(out() + "/" + name);
                ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            }
            before << name;
            // Sorted to match the entryList below, which sorts by name; both "d" and "f" sort
            // ahead of "keep.txt".
            before.sort();
        }
        cap = c.cap;
        events.clear();
        unpackBytes(c.archive);
        EXPECT_TRUE(events.contains("error"));
        EXPECT_EQ(read(out() + "/keep.txt"), "old");
        // The listing includes hidden entries, so a staging folder left behind would make this
        // comparison fail.
        EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                        QDir::Name),
                  before);
    }
}

// Writes that stop part-way, as on a disk that fills up: the process may
// write no file longer than the limit (and is told so rather than killed).
TEST_F(ZipArchiveTest, ADiskThatFillsDuringTheUnpackingInstallsNothing) {
    // 300000 bytes, three times the file-size limit set below, so writing big.bin is bound to stop
    // part-way.
    QByteArray big(300000, '\0');
    quint32 seed = 7;
    for (char& c : big)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    QDir().mkpath(out());
    QFile keep(out() + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old");
    keep.close();
    // The archive file is written before the limit is lowered, so only the unpacking runs under
    // it.
    const QByteArray archive = MakeZip({{"keep.txt", "new"}, {"sub/big.bin", big}});

    const QString path = dir.filePath(QStringLiteral("pkg.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(archive);
    f.close();

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write beyond RLIMIT_FSIZE fails with an error instead of ending the
    // process, as POSIX specifies.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    zip::ZipArchive unpacker;
    QStringList failures;
    bool ended = false;
    QObject::connect(&unpacker, &zip::ZipArchive::ErrorOccurred,
                     [&](int, const QString& description) { failures << description; });
    QObject::connect(&unpacker, &zip::ZipArchive::ProcessEnded, [&] { ended = true; });
    unpacker.setArchivePath(path);
    unpacker.Open();
    unpacker.setDestination(out());
    unpacker.Extract();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    // A write cut short is reported exactly once, and ProcessEnded still fires, unlike the
    // refusals checked above.
    ASSERT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
    EXPECT_TRUE(failures[0].startsWith("Cannot write ")) << failures[0].toStdString();
    EXPECT_TRUE(ended);
    EXPECT_EQ(read(out() + "/keep.txt"), "old");
    EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"keep.txt"});
}

TEST_F(ZipArchiveTest, ASuccessfulExtractionReplacesFilesAndLeavesNoStagingBehind) {
    QDir().mkpath(out());
    QFile keep(out() + "/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old");
    keep.close();
    // "sub/" is a bare folder entry, and "sub/two.txt" then goes into that same folder.
    unpack({{"keep.txt", "new"}, {"sub/", ""}, {"sub/two.txt", "2"}});
    EXPECT_FALSE(events.contains("error"));
    EXPECT_EQ(read(out() + "/keep.txt"), "new");
    EXPECT_EQ(read(out() + "/sub/two.txt"), "2");
    // Only the two installed entries are listed, hidden ones included, so no staging folder may
    // remain.
    EXPECT_EQ(
        QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
        (QStringList{"keep.txt", "sub"}));
}

// A name that Qt would read as a resource is refused on purpose, with its own
// message, wherever it stands in the path; a colon inside a name is an
// ordinary character. Names that would reach outside stay refused as such.
TEST_F(ZipArchiveTest, NamesBeginningWithAColonAreRefusedAndOtherColonsKept) {
    const QDir cwd = QDir::current();
    const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // Recorded first, so that a name read relative to the working folder would show up as a new
    // entry there.
    const QStringList cwdBefore = cwd.entryList(all, QDir::Name);
    struct Case {
        const char* name;
        const char* refusal; // empty: unpacked
    };
    const std::vector<Case> cases = {
        {":escaped.txt", "no name in an archive may begin with \":\""},
        {":/escaped.txt", "no name in an archive may begin with \":\""},
        {"::/escaped.txt", "no name in an archive may begin with \":\""},
        {"sub/:inner.txt", "no name in an archive may begin with \":\""},
        {"C:escaped.txt", "would be written outside"},
        {"sub/:/../../escaped.txt", "would be written outside"},
        {".unpack-1-abcdef/journal", "are kept for unpacking"},
        {"sub/.unpack-x", "are kept for unpacking"},
        {"ab:c.txt", ""},
        {"sub/c:d/e.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case so that files from the previous case cannot satisfy or spoil
        // this one's checks.
        QDir(out()).removeRecursively();
        unpack({{"ok.txt", "a"}, {c.name, "x"}});
        EXPECT_EQ(cwd.entryList(all, QDir::Name), cwdBefore);
        // Checks whether the case carries refusal text; cases that carry none must unpack both
        // members.
        if (*c.refusal) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(c.refusal)) << errors[0].toStdString();
            EXPECT_FALSE(QFileInfo::exists(out() + "/ok.txt"));
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
            EXPECT_EQ(read(out() + "/" + c.name), "x");
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.txt")));
    }
}

// A staging folder left by an earlier version kept the only copy of a file
// it was replacing: recovery puts it back. One of a process still at work is
// left alone; one with nothing to undo is removed.
TEST_F(ZipArchiveTest, RecoveryRestoresEarlierBackupsAndSparesLiveUnpackings) {
    const auto write = [](const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    // This staging folder's name carries no process number. Its ".replaced" folder holds the file
    // that a move had displaced.
    const QString earlier = out() + "/sub/.unpack-Ab12Cd";
    write(earlier + "/.replaced/a.txt", "old a");
    // b.txt was staged but never moved into place, so recovery throws it away instead of
    // installing it.
    write(earlier + "/b.txt", "new b, never moved");
    write(out() + "/sub/c.txt", "new c");
    // Process 1 never ends.
    const QString live = out() + "/.unpack-1-XyZ123";
    write(live + "/files/d.txt", "d");
    const QString idle = out() + "/.unpack-999999999-XyZ123";
    write(idle + "/files/e.txt", "e");

    // No failures are reported: a.txt is put back, b.txt and both finished staging folders are
    // removed, and c.txt is left alone.
    EXPECT_EQ(zip::ZipArchive::RecoverInterrupted(out()), QStringList{});
    EXPECT_EQ(read(out() + "/sub/a.txt"), "old a");
    EXPECT_FALSE(QFileInfo::exists(out() + "/sub/b.txt"));
    EXPECT_EQ(read(out() + "/sub/c.txt"), "new c");
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_FALSE(QFileInfo::exists(idle));
    EXPECT_EQ(read(live + "/files/d.txt"), "d");
}

// A folder outside the program folder is not walked at start-up: an unpacking
// into it finishes one that was cut off there before it starts its own.
TEST_F(ZipArchiveTest, AnUnpackingFinishesOneCutOffInItsFolderFirst) {
    const QString left = out() + "/.unpack-999999999-AbCdEf";
    QDir().mkpath(left + "/files/sub");
    QFile staged(left + "/files/sub/earlier.txt");
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.write("earlier");
    staged.close();
    QFile journal(left + "/journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // The journal names folder sub and the file sub/earlier.txt, with the slash encoded as %2F.
    // The test expects that file to be installed, not discarded.
    journal.write("nimbrel-unpack-journal 1\nD sub\nN sub%2Fearlier.txt\nend\n");
    journal.close();
    unpack({{"now.txt", "now"}});
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(read(out() + "/sub/earlier.txt"), "earlier");
    EXPECT_EQ(read(out() + "/now.txt"), "now");
    EXPECT_EQ(
        QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
        (QStringList{"now.txt", "sub"}));
}

TEST_F(ZipArchiveTest, ALinkInTheFolderIsNotFollowed) {
    QDir().mkpath(out());
    QDir().mkpath(dir.filePath("elsewhere"));
    // A symbolic link inside the target points at a folder outside it.
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), out() + "/link"));
    // The member's path runs through that link, so writing it would put x.txt into "elsewhere".
    unpack({{"link/x.txt", "x"}});
    EXPECT_TRUE(events.contains("error"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere/x.txt")));
}

// A destination that is no full path would be taken relative to the working
// folder, or by Qt as a resource.
TEST_F(ZipArchiveTest, ADestinationThatIsNoFullPathIsRefused) {
    const QString path = dir.filePath(QStringLiteral("pkg.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MakeZip({{"a.txt", "a"}}));
    f.close();
    const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList cwdBefore = QDir::current().entryList(all, QDir::Name);
    // None of these is absolute on POSIX: one is relative, one would name a Qt resource, and one
    // has a drive prefix.
    for (const char* destination : {"relative/out", ":res", "C:/out"}) {
        SCOPED_TRACE(destination);
        zip::ZipArchive archive;
        QStringList seen;
        QObject::connect(&archive, &zip::ZipArchive::ErrorOccurred,
                         [&](int, const QString& description) { seen << description; });
        archive.setArchivePath(path);
        archive.Open();
        archive.setDestination(destination);
        archive.Extract();
        // Exactly one error per destination, and nothing is created in the working folder, which
        // is checked after the loop.
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen[0].startsWith("The folder to unpack to is not a full path"))
            << seen[0].toStdString();
    }
    EXPECT_EQ(QDir::current().entryList(all, QDir::Name), cwdBefore);
}

TEST_F(ZipArchiveTest, AnArchiveThatIsNoZipFailsToOpenWithoutAnEnd) {
    const QString path = dir.filePath(QStringLiteral("pkg.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip at all");
    f.close();
    zip::ZipArchive archive;
    QStringList seen;
    QObject::connect(&archive, &zip::ZipArchive::ProcessEnded, [&] { seen << "end"; });
    QObject::connect(&archive, &zip::ZipArchive::ErrorOccurred,
                     [&](int, const QString&) { seen << "error"; });
    archive.setArchivePath(path);
    archive.Open();
    // Open raises only an error for bytes that are not a zip, with no ProcessEnded, and leaves the
    // archive closed.
    EXPECT_EQ(seen, QStringList{"error"});
    EXPECT_FALSE(archive.IsOpen());
}

} // namespace
} // namespace korvel
