#include "app/AppRegistry.h"

#include "app/editor/frmMain.h"
#include "platform/forms/FormRegistry.h"

namespace korvel {

void RegisterApplicationWindows() {
    FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
}

} // namespace korvel
