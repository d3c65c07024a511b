/*
 * Carries out the shell launcher's requests through the desktop. Associations come from
 * MimeAssociations, addresses go to QDesktopServices, and programs start detached through
 * QProcess.
 */
#include "platform/shell/DesktopLauncher.h"

#include "platform/shell/MimeAssociations.h"
#include "platform/shell/OpenWithDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace korvel::shell {

bool DesktopLauncher::HasAssociatedProgram(const QString& mimeType) {
    // A new MimeAssociations scans every applications folder and then reads the list files, so
    // each question sees the current state.
    return MimeAssociations().DefaultApplication(mimeType).has_value();
}

bool DesktopLauncher::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DesktopLauncher::OpenWith(const QString& target, const QString& mimeType, QWidget* owner) {
    // A dialog can only be shown in a widget application; otherwise the choice is refused.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // The choice is the user's own and blocks nothing: the caller goes on
    // meanwhile, as it would after starting the desktop's open-with program.
    auto* dialog =
        new OpenWithDialog(target, mimeType, MimeAssociations().ApplicationsFor(mimeType), owner);
    // The dialog deletes itself when closed. True means only that it is shown, not that a program
    // was chosen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();
    return true;
}

bool DesktopLauncher::StartDetached(const QString& program, const QStringList& arguments,
                                    const QString& workingFolder, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    // The started program gets empty input, and its output is discarded.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started && error) *error = process.errorString();
    return started;
}

} // namespace korvel::shell
