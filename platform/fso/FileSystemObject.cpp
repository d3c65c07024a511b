/*
 * Answers folder and drive queries from the local file system. A folder listing walks a directory
 * with std::filesystem and turns failures into the file-system object's error numbers. Drives
 * turns each Volume into a Drive, taking the volumes from SystemVolumes or from a source set by
 * SetVolumeSource, and DriveTypeOf sorts them by file-system type, device name and mount path.
 */
#include "platform/fso/FileSystemObject.h"

#include "platform/common/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <filesystem>
#include <system_error>

namespace korvel::fso {
namespace {

// Empty by default, so Drives reads SystemVolumes; a source set here serves every later call until
// ClearVolumeSource.
FileSystemObject::VolumeSource g_volumeSource;

constexpr long kPermissionDenied = 70;

// Only the device's file name is matched, so "/dev/sr0" gives "sr0" and counts.
bool isOpticalDevice(const QString& device) {
    const QString name = QFileInfo(device).fileName();
    return name.startsWith(QStringLiteral("sr")) || name.startsWith(QStringLiteral("scd")) ||
           name.startsWith(QStringLiteral("cdrom")) || name.startsWith(QStringLiteral("dvd"));
}

// Both conversions use QFile's file-name encoding, so a name read from a directory maps back to
// the same bytes.
std::filesystem::path toPath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString fromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

std::vector<FileSystemObject::Folder> FileSystemObject::Folder::SubFolders() const {
    std::error_code ec;
    std::filesystem::directory_iterator it(toPath(Path), ec);
    // A missing path, or a file where a folder was expected, is error 76; any other failure to
    // open, such as no read access, is 70.
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
            throw Error(errors::PathNotFound, QStringLiteral("Path not found"),
                        QStringLiteral("Scripting.FileSystemObject"));
        throw Error(kPermissionDenied, QStringLiteral("Permission denied"),
                    QStringLiteral("Scripting.FileSystemObject"));
    }
    std::vector<Folder> folders;
    // The directory's own order: no sorting.
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        // An entry whose type cannot be read is skipped and does not end the listing; a symbolic
        // link to a folder counts as a folder.
        if (!it->is_directory(typeError)) continue;
        const QString name = fromPath(it->path().filename());
        folders.push_back({
            name,
            QDir(Path).filePath(name),
        });
    }
    // A failure while stepping through entries drops what was gathered and raises 70, so a caller
    // never gets a partial listing.
    if (ec)
        throw Error(kPermissionDenied, QStringLiteral("Permission denied"),
                    QStringLiteral("Scripting.FileSystemObject"));
    return folders;
}

FileSystemObject::Folder FileSystemObject::GetFolder(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        throw Error(errors::PathNotFound, QStringLiteral("Path not found"),
                    QStringLiteral("Scripting.FileSystemObject"));
    // Relative parts are resolved against the working directory: "a/../b/" from "/home/u" gives
    // Path "/home/u/b" and Name "b".
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    return {QFileInfo(clean).fileName(), clean};
}

int FileSystemObject::DriveTypeOf(const Volume& volume) {
    const QString type = volume.fileSystemType.toLower();
    // The checks run in order and the first match wins: a tmpfs under "/media/" is a RAM disk, and
    // a disc-less drive (empty type, device "/dev/sr0") is a CD-ROM, not unknown.
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf") ||
        isOpticalDevice(volume.device))
        return CDRom;
    if (type.startsWith(QLatin1String("nfs")) || type == QLatin1String("cifs") ||
        type.startsWith(QLatin1String("smb")) || type.contains(QLatin1String("sshfs")) ||
        type == QLatin1String("9p") || type.startsWith(QLatin1String("afs")))
        return Remote;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")) return RamDisk;
    if (volume.rootPath.startsWith(QLatin1String("/media/")) ||
        volume.rootPath.startsWith(QLatin1String("/run/media/")))
        return Removable;
    if (type.isEmpty()) return UnknownType;
    return Fixed;
}

std::vector<FileSystemObject::Drive> FileSystemObject::Drives() {
    std::vector<Drive> drives;
    for (const Volume& volume : g_volumeSource ? g_volumeSource() : SystemVolumes()) {
        Drive drive;
        drive.DriveType = DriveTypeOf(volume);
        // A volume without a root path stands for a drive with no disc, so it is not ready
        // whatever its flag says.
        drive.IsReady = volume.ready && !volume.rootPath.isEmpty();
        if (!volume.rootPath.isEmpty()) {
            drive.Path = volume.rootPath;
            // "/mnt/data" becomes "/mnt/data/", while "/" stays as it is.
            if (!drive.Path.endsWith(QLatin1Char('/'))) drive.Path += QLatin1Char('/');
        }
        drive.DriveLetter =
            volume.device.isEmpty() ? volume.rootPath : QFileInfo(volume.device).fileName();
        drives.push_back(drive);
    }
    return drives;
}

std::vector<Volume> FileSystemObject::SystemVolumes() {
    std::vector<Volume> volumes;
    QStringList mountedDevices;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        Volume v;
        v.rootPath = info.rootPath();
        v.fileSystemType = QString::fromUtf8(info.fileSystemType());
        v.device = QString::fromUtf8(info.device());
        v.ready = info.isValid() && info.isReady() && QFileInfo(v.rootPath).isReadable();
        // Devices are kept by canonical path, so a link such as "/dev/cdrom" and its target are
        // known as one device.
        mountedDevices << QFileInfo(v.device).canonicalFilePath();
        volumes.push_back(v);
    }
    // An optical drive without a disc has no mounted file system, yet it is a
    // drive of the computer: listed, not ready.
    const QDir block(QStringLiteral("/sys/block"));
    for (const QString& name :
         block.entryList({QStringLiteral("sr*")}, QDir::Dirs | QDir::System, QDir::Name)) {
        const QString device = QStringLiteral("/dev/") + name;
        if (mountedDevices.contains(QFileInfo(device).canonicalFilePath())) continue;
        volumes.push_back({QString(), QString(), device, false});
    }
    return volumes;
}

void FileSystemObject::SetVolumeSource(VolumeSource source) {
    g_volumeSource = std::move(source);
}
void FileSystemObject::ClearVolumeSource() {
    g_volumeSource = nullptr;
}

} // namespace korvel::fso
