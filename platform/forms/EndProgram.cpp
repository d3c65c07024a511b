#include "platform/forms/EndProgram.h"

#include <cstdlib>

namespace korvel {
namespace {
EndHandler g_endHandler;
}

void SetEndHandler(EndHandler handler) {
    g_endHandler = std::move(handler);
}
void ClearEndHandler() {
    g_endHandler = nullptr;
}

void EndProgram() {
    if (g_endHandler) g_endHandler();
    // A handler that returned still ends: nothing after an end may run.
    std::_Exit(0);
}

} // namespace korvel
