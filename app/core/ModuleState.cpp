/*
 * Defines the shared state declared in the header, each value at its start-of-run setting.
 * ResetModuleState returns every global to that setting, restores the layers' DPI and message-box
 * switches, and then runs the resets that other modules registered, in the order they were
 * registered.
 */
#include "app/core/ModuleState.h"

#include "platform/common/Twips.h"
#include "platform/dialogs/MsgBox.h"

#include <vector>

namespace korvel {

QString VersionText() {
    // arg fills %1, %2 and %3 in turn, so 3, 1, 1 gives "3.1.1".
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

bool bMainFormLoaded = false;
xml::Document xmlDoc;
QString sDocumentName;
QString sXMLFilePath;
QString sDocumentFilePath;
long lMaxParagraphNumber = 0;
bool bStayOnParagraph = false;
QString sWizardStep;
QString sDatasheetPath;
QString sPanelTemplatePath;
QString sCDDatasheetFolder;
bool bUpdateChecked = false;
long lStartScreen = 0;
QString sBracketParagraphID;
long lBracketStart = 0;
long lBracketStartBack = 0;
QString sLocalesFolder;
QString sLocaleSubPath;
QString sLocalePath;
QString sImagesPath;
QString sLocaleTemplatePath;
QString sVersionText;
QString sAppTitle;
QString sFileFilter;
QString sDefaultFileName;
QString sDocExtension;
std::shared_ptr<KorvelMasterFormats> oMasterFormats;
std::shared_ptr<Paragraph> oRootParagraph;
QString sLocalManifestPath;
QString sUpdateURL;
xml::Document xmlServerManifest;
xml::Document xmlAppInfo;

QString SupportContactAddress = QStringLiteral("Korvel technical support (support@korvel.example)");
QString ProductCatalogURL =
    QStringLiteral("https://catalog.korvel.example/en/us/Pages/"
                   "ProductSeries.aspx?ProductType=Control+Panels&value=Control%20Panels");

namespace {
std::vector<void (*)()>& resets() {
    // A function-local static is built on first use, so it exists even when another module
    // registers during its own static initialisation.
    static std::vector<void (*)()> list;
    return list;
}
} // namespace

void RegisterStateReset(void (*reset)()) {
    // A reset that is already listed is not added again, so a module that registers more than once
    // still runs only once per reset.
    for (auto* r : resets())
        if (r == reset) return;
    resets().push_back(reset);
}

void ResetModuleState() {
    bMainFormLoaded = false;
    xmlDoc = {};
    sDocumentName.clear();
    sXMLFilePath.clear();
    sDocumentFilePath.clear();
    lMaxParagraphNumber = 0;
    bStayOnParagraph = false;
    sWizardStep.clear();
    sDatasheetPath.clear();
    sPanelTemplatePath.clear();
    sCDDatasheetFolder.clear();
    bUpdateChecked = false;
    lStartScreen = 0;
    sBracketParagraphID.clear();
    lBracketStart = 0;
    lBracketStartBack = 0;
    sLocalesFolder.clear();
    sLocaleSubPath.clear();
    sLocalePath.clear();
    sImagesPath.clear();
    sLocaleTemplatePath.clear();
    sVersionText.clear();
    sAppTitle.clear();
    sFileFilter.clear();
    sDefaultFileName.clear();
    sDocExtension.clear();
    // Resetting drops only this module's share; any holder of another copy keeps the object alive.
    oMasterFormats.reset();
    oRootParagraph.reset();
    sLocalManifestPath.clear();
    sUpdateURL.clear();
    xmlServerManifest = {};
    xmlAppInfo = {};
    // The layers' process-wide switches that tests turn.
    Twips::SetDpiOverride(0);
    SetMsgBoxDefaultTitle(QStringLiteral("KorvelV3"));
    // These run after this module's globals are cleared, so each registered reset sees them at
    // their start values.
    for (auto* r : resets())
        r();
}

} // namespace korvel
