#include "platform/common/AtomicFile.h"

#include "platform/common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace korvel {
namespace {
AtomicWriteHook g_hook;

// Temporary copies are named ".<target>.korvel-save-<pid>-<random>" in the
// target's folder, so that a later save can tell a copy left by a writer that
// was killed from one that another process is still writing.
const QString kTempMarker = QStringLiteral(".korvel-save-");

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw Error(75,
                QStringLiteral("Path/File access error: ") + path + QStringLiteral(" (") + why +
                    QStringLiteral(")"),
                QStringLiteral("WriteFileAtomically"));
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The file a save of path replaces: a symbolic link is saved through to the
// file it names (also when that file does not exist yet), so that the link
// stays a link.
QString finalTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink()) return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(native(current).constData(), buffer, sizeof(buffer) - 1);
        if (length < 0) fail(path, systemReason(errno));
        const QString linked = QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
        current = QDir::cleanPath(QDir(info.absolutePath()).absoluteFilePath(linked));
    }
    fail(path, QStringLiteral("too many levels of symbolic links"));
}

// Read-only means no write permission for the user, also for the superuser,
// whom the operating system would let write.
bool isReadOnly(const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return false;
}

bool processIsGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes temporary copies of this target that writers killed before their
// rename left behind. A copy of a process still running is its business.
void sweepStaleCopies(const QString& folder, const QString& fileName) {
    const QString prefix = QLatin1Char('.') + fileName + kTempMarker;
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(prefix)) continue;
        const QString rest = name.mid(prefix.size());
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(rest.section(QLatin1Char('-'), 0, 0).toLong(&ok));
        if (ok && processIsGone(pid))
            ::unlink(native(folder + QLatin1Char('/') + name).constData());
    }
    ::closedir(dir);
}

QString temporaryName(const QString& folder, const QString& fileName) {
    static std::mt19937_64 random{std::random_device{}()};
    return folder + QStringLiteral("/.") + fileName + kTempMarker + QString::number(::getpid()) +
           QLatin1Char('-') + QString::number(random() & 0xFFFFFFFFu, 36);
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// An open file descriptor that closes, and a name that goes away unless kept.
struct Scratch {
    int fd = -1;
    QString name;
    bool keep = false;
    ~Scratch() {
        if (fd >= 0) ::close(fd);
        if (!name.isEmpty() && !keep) ::unlink(native(name).constData());
    }
};

} // namespace

void SetAtomicWriteHook(AtomicWriteHook hook) {
    g_hook = std::move(hook);
}

namespace {

// What the first step of a whole-file write leaves for the second: the copy,
// complete and on the disk, without the name of the file it replaces.
struct WrittenCopy {
    QString targetPath;
    QString folder;
    QString fileName;
    Scratch scratch;
    bool unnamed = true;
};

void writeCopy(const QString& path, const QByteArray& bytes, WrittenCopy& copy) {
    copy.targetPath = finalTarget(path);
    const QFileInfo target(copy.targetPath);
    copy.folder = target.absolutePath();
    copy.fileName = target.fileName();
    const QString& folder = copy.folder;
    const QString& targetPath = copy.targetPath;
    if (target.isDir()) fail(path, QStringLiteral("a folder of that name is in the way"));
    if (!QFileInfo(folder).isDir()) fail(path, QStringLiteral("the folder does not exist"));

    struct stat existing {};
    const bool exists = ::stat(native(targetPath).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        fail(path, QStringLiteral("it is not an ordinary file"));
    if (exists && (isReadOnly(existing) || ::access(native(targetPath).constData(), W_OK) != 0))
        fail(path, QStringLiteral("the file is read-only"));
    // A replaced file keeps the permissions it had.
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;

    sweepStaleCopies(folder, copy.fileName);

    // The copy has no name while it is written (where the file system allows
    // it), so a writer killed meanwhile leaves nothing; it gets its name only
    // for the moment before the rename.
    Scratch& scratch = copy.scratch;
    copy.unnamed = true;
    scratch.fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (scratch.fd < 0) {
        copy.unnamed = false;
        scratch.name = temporaryName(folder, copy.fileName);
        scratch.fd =
            ::open(native(scratch.name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (scratch.fd < 0) {
            const int error = errno;
            scratch.name.clear();
            fail(path, systemReason(error));
        }
    }
    if (!writeAll(scratch.fd, bytes) || ::fchmod(scratch.fd, mode) != 0 || ::fsync(scratch.fd) != 0)
        fail(path, systemReason(errno));
}

void replaceTarget(const QString& path, WrittenCopy& copy) {
    Scratch& scratch = copy.scratch;
    if (copy.unnamed) {
        const QString name = temporaryName(copy.folder, copy.fileName);
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(scratch.fd);
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, native(name).constData(),
                     AT_SYMLINK_FOLLOW) != 0 &&
            ::linkat(scratch.fd, "", AT_FDCWD, native(name).constData(), AT_EMPTY_PATH) != 0)
            fail(path, systemReason(errno));
        scratch.name = name;
    }
    if (g_hook) g_hook(scratch.name);
    if (::rename(native(scratch.name).constData(), native(copy.targetPath).constData()) != 0)
        fail(path, systemReason(errno));
    scratch.keep = true;
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(native(copy.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    WrittenCopy copy;
    writeCopy(path, bytes, copy);
    replaceTarget(path, copy);
}

struct AtomicFileWrite::State {
    QString path;
    QByteArray bytes;
    WrittenCopy copy;
    std::exception_ptr failure;
    std::thread writer;
};

AtomicFileWrite::AtomicFileWrite(const QString& path, const QByteArray& bytes)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.path = path;
    state.bytes = bytes;
    state.writer = std::thread([&state] {
        try {
            writeCopy(state.path, state.bytes, state.copy);
        } catch (...) {
            state.failure = std::current_exception();
        }
    });
}

AtomicFileWrite::~AtomicFileWrite() {
    // A write not committed leaves the target as it was: the copy goes.
    if (m_state->writer.joinable()) m_state->writer.join();
}

void AtomicFileWrite::commit() {
    State& state = *m_state;
    if (state.writer.joinable()) state.writer.join();
    if (state.failure) std::rethrow_exception(std::exchange(state.failure, nullptr));
    replaceTarget(state.path, state.copy);
}

} // namespace korvel
