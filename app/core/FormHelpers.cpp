#include "app/core/FormHelpers.h"

#include "app/core/WizardScreen.h"
#include "platform/forms/EndProgram.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"

#include <QPointer>

namespace korvel {
namespace {
const QString kGuideWindow = QStringLiteral("frmWiz");
} // namespace

void ShowWizard() {
    QPointer<Form> guide;
    const auto& open = Forms();
    // The first window loaded (index 0) is never the guide.
    for (std::size_t i = open.size(); i-- > 1;) {
        if (open[i]->Name() == kGuideWindow) {
            guide = open[i];
            break;
        }
    }
    if (!guide) guide = FormRegistry::Load(kGuideWindow);
    if (!guide) return;
    guide->SetWindowState(vbNormal);
    if (auto* screen = dynamic_cast<WizardScreen*>(guide.data())) screen->PopulateWizScreen();
}

void UnloadAllFormsAndEnd() {
    // An Unload event may unload other windows itself, so the list is taken
    // before the first unload and a window already gone is passed over.
    std::vector<QPointer<Form>> pending;
    const auto& open = Forms();
    for (std::size_t i = open.size(); i-- > 1;)
        pending.emplace_back(open[i]);
    for (const auto& form : pending)
        if (form && form->IsLoaded()) form->Unload();
    EndProgram();
}

} // namespace korvel
