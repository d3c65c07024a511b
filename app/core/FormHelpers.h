#pragma once

namespace korvel {

// Shows the guide window "frmWiz" at the step in sWizardStep, loading it first
// when it is not open. Whether it becomes visible is the guide's own decision.
void ShowWizard();

// Unloads every open window but the first loaded, each through its own Unload
// event, from the last loaded down, then ends the program at once.
[[noreturn]] void UnloadAllFormsAndEnd();

} // namespace korvel
