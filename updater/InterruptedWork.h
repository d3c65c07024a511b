#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace korvel::nimbrel {

// The record an "X" install leaves beside the new copy of the update utility
// until the rename program has put it in place: the entry's ID, its version
// and the SHA-256 of the new copy.
inline const QString kReplacementRecord = QStringLiteral("NimbrelNew.pending");

// Raises an Error when the record cannot be written.
void WriteReplacementRecord(const QString& id, const QString& version, const QString& newCopy);

// The folders outside the program folder that an unpacking is at work in,
// one full path a line, so that the next start finds one cut off there too.
inline const QString kOutsideUnpackingRecord = QStringLiteral("NimbrelUnpack.pending");
// Notes the folder before an unpacking into it when it lies outside the
// program folder (Error when the note cannot be written), and forgets it
// once the unpacking left nothing there to finish.
void NoteUnpackingIn(const QString& folder);
void ForgetUnpackingIn(const QString& folder);

// What an earlier run left unfinished in the program folder, finished before
// the update utility does anything else:
// - every install cut off below the program folder, or in a folder outside it
//   that was noted, is completed or undone and its staging folder removed;
// - a self-replacement is recorded in the local manifest once the rename
//   program has put the new copy in place; one that did not finish leaves
//   the version as it was, loses its new copy and record, and so is offered
//   again by the check.
// Gives a plain sentence for each thing that could not be finished.
QStringList FinishInterruptedWork();

class RunLock;

// What the update utility does before it shows its window: it takes the
// program folder's run lock and, holding it, finishes what an earlier run
// left, showing each problem. When another copy runs in the folder it says so
// and gives false, and this copy touches nothing. From here on a write past
// the process's file size limit fails rather than ending the program.
bool PrepareStart(std::unique_ptr<RunLock>& lock);

} // namespace korvel::nimbrel
