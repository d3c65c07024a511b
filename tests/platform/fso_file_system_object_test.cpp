/*
 * Tests FileSystemObject's folder and drive listings. readdirFolders reads a directory with POSIX
 * readdir and gives the reference order that SubFolders must match, with files excluded and a
 * symlink to a folder counted. GetFolder must throw PathNotFound for a missing or empty path, and
 * SubFolders must throw if the folder disappears after it was opened. Drives reads from an
 * injectable volume source, which the FsoDrives fixture clears after each test. The tests then
 * check how file system types and devices map to drive types, readiness, paths and DriveLetter.
 */
#include "platform/common/Error.h"
#include "platform/fso/FileSystemObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <gtest/gtest.h>

namespace korvel::fso {
namespace {

// The folder's entries as the operating system itself lists them.
QStringList readdirFolders(const QString& path) {
    QStringList names;
    // encodeName converts the path to the local 8-bit file name encoding the OS expects.
    DIR* dir = opendir(QFile::encodeName(path).constData());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        // Skips the "." and ".." entries; QFileInfo::isDir follows symlinks, so a link to a folder
        // counts as a folder.
        if (name != "." && name != ".." && QFileInfo(path + "/" + name).isDir()) names << name;
    }
    closedir(dir);
    return names;
}

TEST(FsoFolders, SubFoldersComeInTheFileSystemsOrderWithoutFiles) {
    QTemporaryDir tmp;
    QDir root(tmp.path());
    // The names mix case, a leading dot and a space; SubFolders must return each one in readdir's
    // order.
    for (const char* name : {"VARDEN", "alpha", "Zulu", ".hidden", "m m", "b"})
        ASSERT_TRUE(root.mkdir(QString::fromLatin1(name)));
    QFile file(root.filePath("KorvelFile.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A symlink to alpha, which counts as a folder: six made plus this link gives the expected 7.
    ASSERT_TRUE(QFile::link(root.filePath("alpha"), root.filePath("linked")));

    const auto folder = FileSystemObject::GetFolder(tmp.path());
    QStringList names;
    for (const auto& sub : folder.SubFolders()) {
        names << sub.Name;
        // Each Path is the parent folder joined with Name.
        EXPECT_EQ(sub.Path, root.filePath(sub.Name));
    }
    EXPECT_EQ(names, readdirFolders(tmp.path()));
    EXPECT_EQ(names.size(), 7);
    EXPECT_FALSE(names.contains("KorvelFile.xml"));
}

TEST(FsoFolders, AMissingFolderIsPathNotFound) {
    QTemporaryDir tmp;
    // A missing path and an empty QString both fail; ADD_FAILURE lets the loop go on to the next
    // path.
    for (const QString& path : {tmp.filePath("gone"), QString()}) {
        try {
            FileSystemObject::GetFolder(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::PathNotFound);
        }
    }
    // The folder vanishes between the two calls.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("late"));
    const auto folder = FileSystemObject::GetFolder(tmp.filePath("late"));
    ASSERT_TRUE(QDir(tmp.filePath("late")).removeRecursively());
    // GetFolder succeeded while the folder existed, so SubFolders must read the disk again on each
    // call.
    EXPECT_THROW(folder.SubFolders(), Error);
}

class FsoDrives : public ::testing::Test {
protected:
    // The volume source is global; clearing it makes Drives read the system's own list again,
    // which the root-folder test relies on.
    void TearDown() override { FileSystemObject::ClearVolumeSource(); }
};

TEST_F(FsoDrives, TypesReadyFlagAndPathInTheSystemsOrder) {
    // Each entry gives a mount point, a file system type, a device and a flag that becomes
    // IsReady.
    FileSystemObject::SetVolumeSource([] {
        return std::vector<Volume>{
            {"/", "ext4", "/dev/sda1", true},
            {"/media/user/REFCD", "iso9660", "/dev/sr0", true},
            {"/mnt/dvd", "udf", "/dev/loop3", true},
            {"", "", "/dev/sr1", false},
            {"/srv/share", "nfs4", "server:/share", true},
            {"/media/user/STICK", "vfat", "/dev/sdb1", true},
            {"/tmp", "tmpfs", "tmpfs", true},
        };
    });
    const auto drives = FileSystemObject::Drives();
    ASSERT_EQ(drives.size(), 7u);
    const struct {
        int type;
        bool ready;
        const char* path;
    } expected[] = {
        {Fixed, true, "/"},
        {CDRom, true, "/media/user/REFCD/"},
        {CDRom, true, "/mnt/dvd/"},
        {CDRom, false, ""},
        {Remote, true, "/srv/share/"},
        {Removable, true, "/media/user/STICK/"},
        {RamDisk, true, "/tmp/"},
    };
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].DriveType, expected[i].type) << i;
        EXPECT_EQ(drives[i].IsReady, expected[i].ready) << i;
        // Mounted paths gain a trailing slash ("/srv/share" becomes "/srv/share/"), "/" stays "/",
        // and an unmounted volume keeps an empty path.
        EXPECT_EQ(drives[i].Path, QString::fromLatin1(expected[i].path)) << i;
    }
    // DriveLetter is the last part of the device path, so "/dev/sr0" gives "sr0".
    EXPECT_EQ(drives[1].DriveLetter, "sr0");
    EXPECT_EQ(drives[3].DriveLetter, "sr1");
    // A name put directly after the path names a file on the disc.
    EXPECT_EQ(drives[1].Path + "sheet.pdf", "/media/user/REFCD/sheet.pdf");
}

TEST_F(FsoDrives, TheSystemsOwnListHasTheRootFolder) {
    bool root = false;
    // With no volume source set, this reads the real system, which must list a ready "/".
    for (const auto& d : FileSystemObject::Drives())
        root = root || (d.Path == "/" && d.IsReady);
    EXPECT_TRUE(root);
}

} // namespace
} // namespace korvel::fso
