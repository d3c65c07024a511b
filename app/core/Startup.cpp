/*
 * Runs program start-up and the locale look-ups it depends on. Main wraps runStartup, which sets
 * the constants, picks a locale folder under Locales, and loads the application information, the
 * master formats and the locale template. It then opens the start window. Each fatal step shows a
 * message and calls EndProgram. The locale is stored upper-cased in the settings while its folder
 * keeps its on-disk case, so LocaleFolderName maps one to the other before any path is built.
 */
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

#include <filesystem>
#include <sys/stat.h>

namespace korvel {

QString SettingsAppName() {
    return AppExeName();
}

namespace {

QString localesRoot() {
    return AppPath() + QStringLiteral("/Locales");
}

// Fills the fixed texts that later steps read. sLocalesFolder has a slash on both sides so that it
// joins AppPath and a folder name directly, unlike localesRoot.
void setConstants() {
    sVersionText = QStringLiteral("Version ") + VersionText();
    sAppTitle = QStringLiteral("Korvel");
    sFileFilter = QStringLiteral("Korvel Document Files (*.kv3Doc)|*.kv3Doc");
    sDefaultFileName = QStringLiteral("untitled.kv3Doc");
    sDocExtension = QStringLiteral("kv3Doc");
    bMainFormLoaded = false;
    sLocalesFolder = QStringLiteral("/Locales/");
}

// Takes the pointer by reference and clears it, so a later call on the same pointer, such as the
// one in Main's catch, unloads nothing a second time.
void closeSplash(Form*& splash) {
    if (splash) splash->Unload();
    splash = nullptr;
}

} // namespace

QString LocaleFolderName(const QString& localeName) {
    if (localeName.isEmpty()) return localeName;
    const QString root = localesRoot();
    // Where the file system ignores case, this direct test already succeeds; otherwise the listing
    // is searched, so a stored "EN-US" finds the folder "en-US".
    if (QFileInfo(root + QLatin1Char('/') + localeName).isDir()) return localeName;
    // Locale names are shown and stored in upper case; the folder keeps the
    // letter case it was unpacked with.
    const auto folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const auto& name : folders)
        if (name.compare(localeName, Qt::CaseInsensitive) == 0) return name;
    // With no match the name comes back unchanged, and fnLocaleHasTemplate then gives false for
    // it.
    return localeName;
}

// Gives the folder, a slash and the first matching name in listing order, or an empty text when
// the folder is missing or holds no usable template. With two candidates, which one wins depends
// on the file system.
QString fnFindTemplateFile(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return {};
    // The file system's own order: no sorting.
    const auto names =
        dir.entryList({QStringLiteral("Korvel*.xml")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const auto& name : names) {
        // entryList matches case-insensitively only where the file system does.
        if (!name.startsWith(QStringLiteral("korvel"), Qt::CaseInsensitive) ||
            !name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            continue;
        // Only an ordinary file, also through a link: a pipe would block the
        // load for ever, and a dangling link cannot load at all.
        const QString path = folder + QLatin1Char('/') + name;
        // stat follows symbolic links, so a link to a regular file is accepted, while a link to a
        // folder fails S_ISREG and a dangling link fails stat itself.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            return path;
    }
    return {};
}

// Picks the first sub-folder in listing order that holds a template and saves its upper-cased name
// as the Options/Locale setting, so the next fnGetLocale takes it from the settings; an empty text
// means no locale is usable.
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

QStringList fnUnusableLocaleFolders() {
    QStringList unusable;
    std::error_code ec;
    // The names are read as raw bytes through std::filesystem because decoded names cannot show a
    // name that does not decode. An error opening Locales leaves ec set and the result empty.
    std::filesystem::directory_iterator it(QFile::encodeName(localesRoot()).toStdString(), ec);
    for (const auto end = std::filesystem::directory_iterator(); !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError)) continue;
        const QByteArray name = QByteArray::fromStdString(it->path().filename().native());
        // A name whose bytes come back unchanged through decoding and encoding is usable and is
        // left out.
        if (QFile::encodeName(QFile::decodeName(name)) == name) continue;
        QString shown;
        for (const char byte : name) {
            const auto b = static_cast<unsigned char>(byte);
            // Printable ASCII is kept as it is. Every other byte, and also the backslash so that
            // it cannot be taken for an escape, becomes \xHH: the bytes 'A' and 0xFF give "A\xFF".
            if (b >= 0x20 && b < 0x7F && b != '\\')
                shown += QLatin1Char(byte);
            else
                shown += QStringLiteral("\\x") +
                         QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        }
        unusable << shown;
    }
    return unusable;
}

bool fnLocaleHasTemplate(const QString& localeName) {
    return !fnFindTemplateFile(localesRoot() + QLatin1Char('/') + LocaleFolderName(localeName))
                .isEmpty();
}

// A stored locale is used only while its folder still holds a template; otherwise the first usable
// locale is found and saved in its place.
QString fnGetLocale() {
    const QString stored =
        GetSetting(SettingsAppName(), QStringLiteral("Options"), QStringLiteral("Locale"));
    if (!stored.isEmpty() && fnLocaleHasTemplate(stored)) return stored;
    return fnFindFirstLocale();
}

// Reads the Revision from the loaded xmlDoc and looks in xmlAppInfo for the first child whose text
// equals this program's version; that child's TemplateFormatRevisionDate must equal the revision
// exactly. With no such child, message gets a contact notice. A non-element child met before the
// match raises an Error.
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

// Compares the extension case-sensitively: with sDocExtension "kv3Doc", "a.kv3Doc" counts as a
// document name and "a.KV3DOC" does not.
bool fnIsDocFileName(const QString& path) {
    return !path.isEmpty() && path.endsWith(sDocExtension, Qt::CaseSensitive) &&
           !sDocExtension.isEmpty();
}

namespace {

// The steps of Main; a failure that none of them reports passes to Main.
bool runStartup(Form*& splash) {
    // 1. Version and constants.
    setConstants();
    SetMsgBoxDefaultTitle(QStringLiteral("KorvelV3"));

    // 2. The locale. A folder that cannot be one is named, not passed over in
    // silence: it may be the locale the user installed.
    for (const QString& folder : fnUnusableLocaleFolders())
        MsgBox(QStringLiteral("The locale folder \"%1\" cannot be used: its name is not valid "
                              "UTF-8. Rename the folder to use the locale.")
                   .arg(folder),
               vbOKOnly | vbExclamation);
    // fnGetLocale may write the settings when it falls back to the first usable locale.
    const QString locale = fnGetLocale();
    // With no locale at all, the user may start the update utility first; either answer ends the
    // program.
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

    // 4. The locale's paths, from its folder as it is on disk.
    const QString appPath = AppPath();
    // The on-disk folder name is used, so a stored "EN-US" found as "en-US" makes sLocalePath
    // AppPath followed by "/Locales/en-US".
    sLocaleSubPath = sLocalesFolder + LocaleFolderName(locale);
    sLocaleTemplatePath = fnFindTemplateFile(appPath + sLocaleSubPath);
    sImagesPath = appPath + sLocaleSubPath + QStringLiteral("/Images");
    sLocalePath = appPath + sLocaleSubPath;

    // 5. The master numbering formats; a failed read has shown its message.
    if (!fnCreateMasterFormats()) EndProgram();

    // 6. The splash window.
    splash = FormRegistry::IsRegistered(QStringLiteral("frmSplash"))
                 ? FormRegistry::Load(QStringLiteral("frmSplash"))
                 : nullptr;
    if (splash) {
        splash->Show();
        // Lets the splash paint before the template load below holds up the thread.
        QCoreApplication::processEvents();
    }

    // 7. The locale template. Its report waits until the splash, which stays
    // above every window, has gone.
    lStartScreen = 1;
    sWizardStep = QStringLiteral("N1");
    sXMLFilePath = sLocaleTemplatePath;
    xmlDoc = NewValidatingDocument();
    const bool loaded = xmlDoc.load(sXMLFilePath);

    // 8. The start window, or the end.
    if (!loaded) {
        closeSplash(splash);
        ShowParseErrorReport(xmlDoc);
        EndProgram();
    }
    Form* first = FormRegistry::IsRegistered(QStringLiteral("frmFirst"))
                      ? FormRegistry::Load(QStringLiteral("frmFirst"))
                      : nullptr;
    if (first) first->Show();
    closeSplash(splash);
    sWizardStep = QStringLiteral("N1");
    ShowWizard();
    // False when no frmFirst form is registered, even though ShowWizard has already run.
    return first != nullptr;
}

} // namespace

bool Main() {
    // Declared outside the try so that the catch can still close a splash that runStartup opened.
    Form* splash = nullptr;
    try {
        return runStartup(splash);
    } catch (const std::exception& e) {
        // Nothing may reach main: the failure is reported, then the program ends.
        closeSplash(splash);
        MsgBox(QStringLiteral("Main error ") + DescribeError(e));
        EndProgram();
    }
}

} // namespace korvel
