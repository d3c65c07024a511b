#include "platform/zip/ZipArchive.h"
#include "support/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::MakeZip;
using test::ZipMember;

// An archive in a temporary folder, unpacked into its sub-folder "out", with
// every event it raised.
class ZipArchiveTest : public ::testing::Test {
protected:
    void unpack(const std::vector<ZipMember>& members) {
        const QString path = dir.filePath(QStringLiteral("pkg.zip"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MakeZip(members));
        f.close();
        zip::ZipArchive archive;
        QObject::connect(&archive, &zip::ZipArchive::ProcessStart, [this] { events << "start"; });
        QObject::connect(&archive, &zip::ZipArchive::ProcessEnded, [this] { events << "end"; });
        QObject::connect(&archive, &zip::ZipArchive::ErrorOccurred,
                         [this](int, const QString&) { events << "error"; });
        QObject::connect(&archive, &zip::ZipArchive::FileStatus,
                         [this](const QString& name, int, int, double, double percent, bool&) {
                             if (percent == 100.0) events << "file " + name;
                         });
        archive.setArchivePath(path);
        archive.Open();
        events.clear(); // only the extraction's events count below
        archive.setFileMask(QStringLiteral("*"));
        archive.setDestination(out());
        archive.Extract();
    }
    QString out() const { return dir.filePath(QStringLiteral("box/out")); }
    QByteArray read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QStringList events;
};

TEST_F(ZipArchiveTest, UnpacksEveryFileWithItsFoldersAndRunPermission) {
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
    const std::vector<std::vector<ZipMember>> archives = {
        {{"ok.txt", "a"}, {"../escaped.txt", "x"}},
        {{"ok.txt", "a"}, {"sub/../../escaped.txt", "x"}},
        {{"ok.txt", "a"}, {"..\\escaped.txt", "x"}},
        {{"ok.txt", "a"}, {QDir(dir.path()).filePath("box/escaped.txt"), "x"}},
        {{"ok.txt", "a"}, {"link", "../", true, 0777}},
    };
    for (const auto& members : archives) {
        SCOPED_TRACE(members[1].name.toStdString());
        events.clear();
        unpack(members);
        EXPECT_TRUE(events.contains("error"));
        EXPECT_FALSE(events.contains("end"));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("box/escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.txt")));
        EXPECT_FALSE(QFileInfo::exists(out() + "/ok.txt"));
        EXPECT_FALSE(QFileInfo::exists(out() + "/link"));
    }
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
    EXPECT_EQ(seen, QStringList{"error"});
    EXPECT_FALSE(archive.IsOpen());
}

} // namespace
} // namespace korvel
