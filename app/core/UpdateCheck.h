#pragma once

#include <QString>

namespace korvel {

// True when the update server offers a newer version of an installed entry.
// Sets sLocalManifestPath first, whatever follows; silent but for the parser's
// report of a malformed local manifest.
bool fnIsUpdateAvailable();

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
