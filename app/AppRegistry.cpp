#include "app/AppRegistry.h"

namespace korvel {

void RegisterApplicationWindows() {}

} // namespace korvel
