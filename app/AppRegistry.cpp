/*
 * Makes each main-program window reachable by name: every Register call pairs a window name with a
 * lambda that builds a new instance when called. The editor dialogs and the Word output register
 * their own windows through their helpers.
 */
#include "app/AppRegistry.h"

#include "app/editor/EditorDialogs.h"
#include "app/editor/frmAbout.h"
#include "app/editor/frmMain.h"
#include "app/start/frmDatasheet.h"
#include "app/start/frmFirst.h"
#include "app/start/frmSplash.h"
#include "app/wizard/frmWiz.h"
#include "app/wordout/WordOutput.h"
#include "platform/forms/FormRegistry.h"

namespace korvel {

void RegisterApplicationWindows() {
    FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
    RegisterEditorDialogs();
    RegisterWordOutput();
    FormRegistry::Register(QStringLiteral("frmSplash"), [] { return new frmSplash(); });
    FormRegistry::Register(QStringLiteral("frmFirst"), [] { return new frmFirst(); });
    // The name must match what callers look up: ShowWizard loads "frmWiz" through
    // FormRegistry::Load, and any other text here would leave that lookup empty.
    FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    FormRegistry::Register(QStringLiteral("frmAbout"), [] { return new frmAbout(); });
    FormRegistry::Register(QStringLiteral("frmDatasheet"), [] { return new frmDatasheet(); });
}

} // namespace korvel
