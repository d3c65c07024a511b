#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace korvel::fso {

// Drive types, numbered as the file-system object numbers them.
enum DriveTypeConst : int {
    UnknownType = 0,
    Removable = 1,
    Fixed = 2,
    Remote = 3,
    CDRom = 4,
    RamDisk = 5,
};

// One storage volume as the operating system reports it: a mounted file system, or an
// optical drive without a disc (no root path, not ready).
struct Volume {
    QString rootPath;
    QString fileSystemType;
    QString device;
    bool ready = false;
};

// Folder and drive queries of the file-system object.
class FileSystemObject {
public:
    struct Folder {
        QString Name;
        QString Path;
        // The sub-folders in the order the file system gives them, hidden ones
        // included. Raises error 76 when the folder is gone, 70 when it cannot be
        // read.
        std::vector<Folder> SubFolders() const;
    };

    struct Drive {
        int DriveType = UnknownType;
        bool IsReady = false;
        // The volume's root with a closing "/", so that a file name put directly
        // after it names a file on the drive; empty for a drive without a disc.
        QString Path;
        // The short name a message shows for the drive ("sr0", "cdrom").
        QString DriveLetter;
    };

    // Raises error 76 when no folder exists at the path.
    static Folder GetFolder(const QString& path);

    // Every drive of the computer in the order the operating system lists them.
    static std::vector<Drive> Drives();

    // Optical media (iso9660, udf, or a CD/DVD device) count as CD-ROM.
    static int DriveTypeOf(const Volume& volume);

    // Tests replace what the operating system reports.
    using VolumeSource = std::function<std::vector<Volume>()>;
    static void SetVolumeSource(VolumeSource source);
    static void ClearVolumeSource();
    static std::vector<Volume> SystemVolumes();
};

} // namespace korvel::fso
