/*
 * Opens a datasheet by passing sDatasheetPath, joined directly with the name, to the shell's
 * execute call.
 */
#include "app/core/ShellOpen.h"

#include "app/core/ModuleState.h"
#include "platform/shell/Shell.h"

namespace korvel {

void OpenDatasheet(const QString& name, QWidget* window) {
    const QString target = sDatasheetPath + name;
    if (target.isEmpty()) return;
    fnExecuteFile(target, shell::SW_SHOWNORMAL, window);
}

} // namespace korvel
