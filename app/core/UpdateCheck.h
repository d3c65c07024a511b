#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace korvel {

// True when the update server offers a newer version of an installed entry.
// Sets sLocalManifestPath first, whatever follows; silent but for the parser's
// report of a malformed local manifest.
bool fnIsUpdateAvailable();

// The same check, without holding up the window thread while the server
// answers: the local manifest is read at once (a malformed one shows its
// report), and done gets the result later on context's thread, once the
// server manifest has come or failed. done is dropped when context goes first.
void StartUpdateCheck(QObject* context, std::function<void(bool available)> done);

// Starts the update utility "nimbrel" of the program folder (its name looked up
// without regard to case) with two arguments, the main program's name and
// "-weburl=" followed by sLocalManifestPath, which the update utility uses
// unchanged to start the main program again. True when it was started; a
// missing update utility shows its message and gives false; one that exists but
// does not start raises an Error.
bool fnRunUpdateUtility();

// Versions as the main program compares them: as texts, character by character
// by character code; a text that is a leading part of the other is the smaller.
bool VersionTextIsGreater(const QString& candidate, const QString& installed);

} // namespace korvel
