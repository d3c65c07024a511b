#pragma once

namespace korvel {

// Makes the main program's windows known to the forms registry, so that the
// core's start-up and shared helpers can reach them by name.
void RegisterApplicationWindows();

} // namespace korvel
