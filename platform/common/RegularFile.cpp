#include "platform/common/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

std::optional<QByteArray> refused(QString* reason, const QString& why) {
    if (reason) *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, QString* reason) {
    const QByteArray native = QFile::encodeName(path);
    // Not blocking on the open itself: that is where a FIFO would wait.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refused(reason, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(reason, QStringLiteral("it is not a regular file"));
    }
    // A regular file reads the same either way; the flag goes for clarity.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(reason, file.errorString());
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return refused(reason, file.errorString());
    return bytes;
}

} // namespace korvel
