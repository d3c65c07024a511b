#include "app/core/Startup.h"

namespace korvel {

bool Main() { return false; }

} // namespace korvel
