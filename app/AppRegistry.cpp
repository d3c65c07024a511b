#include "app/AppRegistry.h"

#include "app/editor/EditorDialogs.h"
#include "app/editor/frmMain.h"
#include "app/wordout/WordOutput.h"
#include "platform/forms/FormRegistry.h"

namespace korvel {

void RegisterApplicationWindows() {
    FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
    RegisterEditorDialogs();
    RegisterWordOutput();
}

} // namespace korvel
