#pragma once

namespace korvel {

// True when the update server offers a newer version of an installed entry.
bool fnIsUpdateAvailable();
// Starts the update utility from the program folder; true when it was started.
bool fnRunUpdateUtility();

} // namespace korvel
