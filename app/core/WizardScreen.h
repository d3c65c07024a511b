#pragma once

namespace korvel {

// What the core asks of the guide window: showing the step in sWizardStep. The
// guide window implements it, so the core reaches it through the forms registry
// without knowing the window itself.
class WizardScreen {
public:
    virtual ~WizardScreen() = default;
    virtual void PopulateWizScreen() = 0;
};

} // namespace korvel
