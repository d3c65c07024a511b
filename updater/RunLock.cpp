#include "updater/RunLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvel::nimbrel {

RunLock::RunLock(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kRunLockFile);
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0) return;
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
    m_heldByAnother = errno == EWOULDBLOCK;
    ::close(m_fd);
    m_fd = -1;
}

RunLock::~RunLock() {
    // The file stays: removing it would let a copy that opened it before the
    // removal and one that makes it anew both hold a lock.
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace korvel::nimbrel
