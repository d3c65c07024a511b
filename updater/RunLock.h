#pragma once

#include <QString>

namespace korvel::nimbrel {

// Held while the update utility runs in a program folder, so that a copy
// started meanwhile neither undoes the first one's work as if it had been cut
// off nor writes the same packages and local manifest beside it. The system
// releases it when the process ends, however it ends; programs started by
// the holder do not inherit it.
class RunLock {
public:
    explicit RunLock(const QString& folder);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // True when another running copy holds the folder. A folder where no lock
    // can be kept at all (one that cannot be written) counts as free: the
    // install there fails on its own.
    bool HeldByAnother() const { return m_heldByAnother; }

private:
    int m_fd = -1;
    bool m_heldByAnother = false;
};

// The lock's file in the program folder.
inline const QString kRunLockFile = QStringLiteral(".nimbrel.lock");

} // namespace korvel::nimbrel
