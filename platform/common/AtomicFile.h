#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

// Writes a whole file or nothing: the bytes go to a new temporary file in the
// target's folder, which then replaces the target in one rename. A failure at
// any point leaves the old file as it was and no temporary file behind; a copy
// that a killed writer left is removed by the next save of the same file.
// A symbolic link is saved through to the file it names; a read-only file is
// refused. Raises an Error (75, path/file access error) with the reason.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// WriteFileAtomically in two steps: the copy is written and brought to the
// disk on a thread of its own while the caller does other work (the check of
// the bytes it writes, for one), and replaces the target only on commit().
// Leaving without commit() leaves the target as it was and no copy behind.
// commit() raises what WriteFileAtomically would have raised.
class AtomicFileWrite {
public:
    AtomicFileWrite(const QString& path, const QByteArray& bytes);
    ~AtomicFileWrite();
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;
    void commit();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Tests interrupt a write after the temporary file is complete and before it
// replaces the target; the hook gets the temporary file's path and may throw.
using AtomicWriteHook = std::function<void(const QString& temporaryPath)>;
void SetAtomicWriteHook(AtomicWriteHook hook);

} // namespace korvel
