#include "platform/common/AtomicFile.h"

#include "platform/common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace korvel {
namespace {
AtomicWriteHook g_hook;

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw Error(75,
                QStringLiteral("Path/File access error: ") + path + QStringLiteral(" (") + why +
                    QStringLiteral(")"),
                QStringLiteral("WriteFileAtomically"));
}
} // namespace

void SetAtomicWriteHook(AtomicWriteHook hook) {
    g_hook = std::move(hook);
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (target.isDir()) fail(path, QStringLiteral("a folder of that name is in the way"));
    if (!target.dir().exists()) fail(path, QStringLiteral("the folder does not exist"));
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) fail(path, temp.errorString());
    if (temp.write(bytes) != bytes.size() || !temp.flush()) fail(path, temp.errorString());
    ::fsync(temp.handle());
    // A replaced file keeps the permissions it had.
    if (target.exists())
        temp.setPermissions(QFile(path).permissions());
    else
        temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (g_hook) g_hook(temp.fileName());
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
}

} // namespace korvel
