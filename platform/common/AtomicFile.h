#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace korvel {

// Writes a whole file or nothing: the bytes go to a new temporary file in the
// target's folder, which then replaces the target in one rename. A failure at
// any point leaves the old file as it was and no temporary file behind; a copy
// that a killed writer left is removed by the next save of the same file.
// A symbolic link is saved through to the file it names; a read-only file is
// refused. Raises an Error (75, path/file access error) with the reason.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Tests interrupt a write after the temporary file is complete and before it
// replaces the target; the hook gets the temporary file's path and may throw.
using AtomicWriteHook = std::function<void(const QString& temporaryPath)>;
void SetAtomicWriteHook(AtomicWriteHook hook);

} // namespace korvel
