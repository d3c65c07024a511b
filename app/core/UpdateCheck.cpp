#include "app/core/UpdateCheck.h"

namespace korvel {

// Placeholders until the update check lands.
bool fnIsUpdateAvailable() {
    return false;
}
bool fnRunUpdateUtility() {
    return false;
}

} // namespace korvel
