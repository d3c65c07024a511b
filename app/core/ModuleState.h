#pragma once

#include "platform/xml/XmlDocument.h"

#include <QString>
#include <memory>

namespace korvel {

class Paragraph;
class KorvelMasterFormats;

// The program's version: major, minor, revision.
constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 1;
// "3.1.1": the three numbers in decimal without leading zeros.
QString VersionText();

// The module-wide state that every window of the main program shares. One set
// per run: texts empty until set, flags false, numbers 0, objects absent.
extern bool bMainFormLoaded;
extern xml::Document xmlDoc;
extern QString sDocumentName;
extern QString sXMLFilePath;
extern QString sDocumentFilePath;
extern long lMaxParagraphNumber;
extern bool bStayOnParagraph;
extern QString sWizardStep;
extern QString sDatasheetPath;
extern QString sPanelTemplatePath;
extern QString sCDDatasheetFolder;
extern bool bUpdateChecked;
extern long lStartScreen;
extern QString sBracketParagraphID;
extern long lBracketStart;
extern long lBracketStartBack;
extern QString sLocalesFolder;
extern QString sLocaleSubPath;
extern QString sLocalePath;
extern QString sImagesPath;
extern QString sLocaleTemplatePath;
extern QString sVersionText;
extern QString sAppTitle;
extern QString sFileFilter;
extern QString sDefaultFileName;
extern QString sDocExtension;
extern std::shared_ptr<KorvelMasterFormats> oMasterFormats;
extern std::shared_ptr<Paragraph> oRootParagraph;
extern QString sLocalManifestPath;
extern QString sUpdateURL;
extern xml::Document xmlServerManifest;
extern xml::Document xmlAppInfo;

// Configuration: the contact named when the running version is not listed in
// the application-information file.
extern QString SupportContactAddress;
// Configuration: the online product catalogue the editor's catalogue browser opens.
extern QString ProductCatalogURL;

// Back to the start of a run (tests).
void ResetModuleState();

// Every reset also runs the resets that other modules register here (the
// paragraph map, for one).
void RegisterStateReset(void (*reset)());

} // namespace korvel
