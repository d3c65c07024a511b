// The program-folder set-up the editor benchmarks share: a temporary program
// folder, the sample locale, its master formats, every message box answered
// Yes or OK, and the editor registered.
#pragma once

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/editor/frmMain.h"
#include "platform/common/AppPath.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QString>
#include <memory>

namespace korvel::bench {

// With images, the locale's pictures are found too (the dialogs show them);
// the editor's own benchmarks run without them, so that their figures leave
// picture loading out.
// False when the master formats cannot be read.
inline bool SetUpEditorBench(const QString& programFolder, bool images) {
    SetAppPath(programFolder);
    SetMsgBoxResponder([](const MsgBoxCall& call) {
        return static_cast<int>((call.style & vbYesNo) == vbYesNo ? vbYes : vbOK);
    });
    sLocalePath =
        qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_BENCH)) +
        QStringLiteral("/data/Locales/USA");
    if (images) sImagesPath = sLocalePath + QStringLiteral("/Images");
    sDefaultFileName = QStringLiteral("untitled.kv3Doc");
    oMasterFormats = std::make_shared<KorvelMasterFormats>();
    if (!oMasterFormats->InitializeFormats()) return false;
    FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
    return true;
}

} // namespace korvel::bench
