/*
 * Registers one factory per dialog name with the forms registry; each factory builds a new dialog
 * whenever the registry asks for one.
 */
#include "app/editor/EditorDialogs.h"

#include "app/editor/FormatsDialog.h"
#include "app/editor/frmHeaderFooter.h"
#include "platform/forms/FormRegistry.h"

namespace korvel {

void RegisterEditorDialogs() {
    FormRegistry::Register(QStringLiteral("frmHeaderFooter"), [] { return new frmHeaderFooter(); });
    FormRegistry::Register(QStringLiteral("FormatsDialog"), [] { return new FormatsDialog(); });
}

} // namespace korvel
