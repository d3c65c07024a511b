/*
 * Fills a FileStamp from stat() on the path, which follows symbolic links.
 */
#include "platform/common/FileStamp.h"

#include <QFile>
#include <sys/stat.h>

namespace korvel {

FileStamp FileStamp::Of(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    // An empty path or any stat failure, not only a missing file, gives the empty stamp.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    // The nanoseconds tell apart two writes within one second.
    stamp.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    return stamp;
}

} // namespace korvel
