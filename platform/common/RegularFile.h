#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvel {

// The whole content of a regular file (or of one a symbolic link names).
// Anything else, a FIFO, a device, a socket or a folder, is refused without
// waiting on it: opening a FIFO for reading would block until a writer came.
// The check and the read are on the same open file, so the path cannot be
// swapped between them. Nothing, with the reason in reason, when the file
// cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString& path, QString* reason = nullptr);

} // namespace korvel
