#pragma once

namespace korvel {

// Makes the editor's header-and-footer and numbering-format dialogs known to
// the forms registry ("frmHeaderFooter", "FormatsDialog").
void RegisterEditorDialogs();

} // namespace korvel
