#include "app/core/Startup.h"

#include "app/core/FormHelpers.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/UpdateCheck.h"
#include "app/core/XmlLoading.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/EndProgram.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korvel {

QString SettingsAppName() {
    return AppExeName();
}

namespace {

QString localesRoot() {
    return AppPath() + QStringLiteral("/Locales");
}

void setConstants() {
    sVersionText = QStringLiteral("Version ") + VersionText();
    sAppTitle = QStringLiteral("Korvel");
    sFileFilter = QStringLiteral("Korvel Document Files (*.kv3Doc)|*.kv3Doc");
    sDefaultFileName = QStringLiteral("untitled.kv3Doc");
    sDocExtension = QStringLiteral("kv3Doc");
    bMainFormLoaded = false;
    sLocalesFolder = QStringLiteral("/Locales/");
}

} // namespace

QString fnFindTemplateFile(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    // The file system's own order: no sorting.
    const auto names = dir.entryList({QStringLiteral("Korvel*.xml")},
                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const auto& name : names) {
        // entryList matches case-insensitively only where the file system does.
        if (name.startsWith(QStringLiteral("korvel"), Qt::CaseInsensitive) &&
            name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            return folder + QLatin1Char('/') + name;
    }
    return {};
}

QString fnFindFirstLocale() {
    QDir root(localesRoot());
    if (!root.exists()) return {};
    const auto folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const auto& name : folders) {
        if (!fnFindTemplateFile(root.filePath(name)).isEmpty()) {
            const QString upper = name.toUpper();
            SaveSetting(SettingsAppName(), QStringLiteral("Options"), QStringLiteral("Locale"),
                        upper);
            return upper;
        }
    }
    return {};
}

bool fnLocaleHasTemplate(const QString& localeName) {
    return !fnFindTemplateFile(localesRoot() + QLatin1Char('/') + localeName).isEmpty();
}

QString fnGetLocale() {
    const QString stored =
        GetSetting(SettingsAppName(), QStringLiteral("Options"), QStringLiteral("Locale"));
    if (!stored.isEmpty() && fnLocaleHasTemplate(stored)) return stored;
    return fnFindFirstLocale();
}

bool fnCheckTemplateRevision(QString& message) {
    const QString version = VersionText();
    const QString revision = xmlDoc.documentElement()
                                 .selectSingleNode(QStringLiteral("DocumentProperties/Revision"))
                                 .text();
    for (const auto& child : xmlAppInfo.documentElement().childNodes()) {
        if (child.nodeType() != xml::NODE_ELEMENT)
            throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"),
                        QStringLiteral("fnCheckTemplateRevision"));
        const QString accepted = child.attributeText(QStringLiteral("TemplateFormatRevisionDate"));
        if (child.text() == version) {
            if (revision == accepted) return true;
            message = QStringLiteral("The template revision ") + revision +
                      QStringLiteral(" is not compatible with the version of this application ") +
                      version +
                      QStringLiteral(". Please update your locale template from the website.");
            return false;
        }
    }
    message = QStringLiteral("Korvel Application Information was not found. Please contact ") +
              SupportContactAddress + QStringLiteral(".");
    return false;
}

bool fnIsDocFileName(const QString& path) {
    return !path.isEmpty() && path.endsWith(sDocExtension, Qt::CaseSensitive) &&
           !sDocExtension.isEmpty();
}

bool Main() {
    // 1. Version and constants.
    setConstants();
    SetMsgBoxDefaultTitle(QStringLiteral("KorvelV3"));

    // 2. The locale.
    const QString locale = fnGetLocale();
    if (locale.isEmpty()) {
        const int answer =
            MsgBox(QStringLiteral(
                       "No Locale templates are installed. Please allow Nimbrel to run now. Then "
                       "download and install at least one locale template package."),
                   vbOKCancel, QStringLiteral("Locale template required to continue"));
        if (answer == vbOK) {
            fnIsUpdateAvailable();
            fnRunUpdateUtility();
        }
        EndProgram();
    }

    // 3. The application-information file.
    if (!fnLoadAppInfo()) {
        MsgBox(QStringLiteral(
                   "Application folder is missing KorvelAppInfo.xml file. Unable to continue."),
               vbOKOnly);
        EndProgram();
    }

    // 4. The locale's paths.
    const QString appPath = AppPath();
    sLocaleSubPath = sLocalesFolder + locale;
    sLocaleTemplatePath = fnFindTemplateFile(appPath + sLocaleSubPath);
    sImagesPath = appPath + sLocaleSubPath + QStringLiteral("/Images");
    sLocalePath = appPath + sLocaleSubPath;

    // 5. The master numbering formats; a failed read has shown its message.
    if (!fnCreateMasterFormats()) EndProgram();

    // 6. The splash window.
    Form* splash = FormRegistry::IsRegistered(QStringLiteral("frmSplash"))
                       ? FormRegistry::Load(QStringLiteral("frmSplash"))
                       : nullptr;
    if (splash) {
        splash->Show();
        QCoreApplication::processEvents();
    }

    // 7. The locale template.
    lStartScreen = 1;
    sWizardStep = QStringLiteral("N1");
    sXMLFilePath = sLocaleTemplatePath;
    const bool loaded = fnLoadXMLDocument(sXMLFilePath);

    // 8. The start window, or the end.
    if (!loaded) {
        if (splash)
            splash->Unload();
        EndProgram();
    }
    Form* first = FormRegistry::IsRegistered(QStringLiteral("frmFirst"))
                      ? FormRegistry::Load(QStringLiteral("frmFirst"))
                      : nullptr;
    if (first)
        first->Show();
    if (splash)
        splash->Unload();
    sWizardStep = QStringLiteral("N1");
    ShowWizard();
    return first != nullptr;
}

} // namespace korvel
