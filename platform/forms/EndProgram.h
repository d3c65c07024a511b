#pragma once

#include <functional>

namespace korvel {

// Ends the program at once: no further window event or unload handling runs and
// nothing is saved. Tests install a handler instead, which must not return into
// the code that ended the program; the default handler leaves the process.
[[noreturn]] void EndProgram();

// The handler a test installs throws ProgramEnded, so the end is observable and
// the test process survives.
struct ProgramEnded {};
using EndHandler = std::function<void()>;
void SetEndHandler(EndHandler handler);
void ClearEndHandler();

} // namespace korvel
