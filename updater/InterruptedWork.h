#pragma once

#include <QString>
#include <QStringList>

namespace korvel::nimbrel {

// The record an "X" install leaves beside the new copy of the update utility
// until the rename program has put it in place: the entry's ID, its version
// and the SHA-256 of the new copy.
inline const QString kReplacementRecord = QStringLiteral("NimbrelNew.pending");

// Raises an Error when the record cannot be written.
void WriteReplacementRecord(const QString& id, const QString& version, const QString& newCopy);

// What an earlier run left unfinished in the program folder, finished before
// the update utility does anything else:
// - every install cut off below the program folder is completed or undone and
//   its staging folder removed;
// - a self-replacement is recorded in the local manifest once the rename
//   program has put the new copy in place; one that did not finish leaves
//   the version as it was, loses its new copy and record, and so is offered
//   again by the check.
// Gives a plain sentence for each thing that could not be finished.
QStringList FinishInterruptedWork();

} // namespace korvel::nimbrel
