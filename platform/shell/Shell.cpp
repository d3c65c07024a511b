/*
 * Turns a target into a desktop action. Execute separates local paths from addresses. openLocal
 * sorts a local path into one of five cases (missing, folder, unreadable, program file, or file of
 * a type) and maps each case to a ShellResult. All desktop work goes through a single
 * ShellLauncher kept in a process-wide slot. Launcher() creates a DesktopLauncher lazily unless
 * SetLauncher put another one there, and after ResetLauncher the next call creates a fresh one.
 */
#include "platform/shell/Shell.h"

#include "platform/shell/DesktopLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace korvel::shell {
namespace {

// A function-local static, so Launcher, SetLauncher and ResetLauncher all share this one slot.
std::shared_ptr<ShellLauncher>& launcherSlot() {
    static std::shared_ptr<ShellLauncher> launcher;
    return launcher;
}

// "http://...", "mailto:...": an address rather than a file name.
bool isAddress(const QString& target) {
    static const QRegularExpression scheme(
        QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.-]*://|(?:mailto|news|tel|callto):)"));
    return scheme.match(target).hasMatch();
}

bool isProgramFile(const QFileInfo& info, const QString& mimeType) {
    static const QStringList programTypes{QStringLiteral("application/x-executable"),
                                          QStringLiteral("application/x-pie-executable"),
                                          QStringLiteral("application/x-sharedlib")};
    // Both tests are required. An executable file whose type is not in the list goes through its
    // type's associated program instead.
    return info.isExecutable() && programTypes.contains(mimeType);
}

int openLocal(const QString& target) {
    const QFileInfo info(target);
    // For "/tmp/gone.txt" the folder /tmp exists, so the result is SE_ERR_FNF. For "/nodir/a.txt"
    // the result is SE_ERR_PNF.
    if (!info.exists()) {
        const QFileInfo folder(info.absolutePath());
        return folder.isDir() ? SE_ERR_FNF : SE_ERR_PNF;
    }
    const QString path = info.absoluteFilePath();
    if (info.isDir())
        return Shell::Launcher().OpenUrl(QUrl::fromLocalFile(path)) ? SE_SUCCESS : SE_ERR_NOASSOC;
    if (!info.isReadable()) return SE_ERR_ACCESSDENIED;
    const QString mimeType = Shell::MimeTypeOf(path);
    if (isProgramFile(info, mimeType))
        return Shell::StartDetached(path, {}, nullptr, info.absolutePath()) ? SE_SUCCESS
                                                                            : ERROR_BAD_FORMAT;
    // The launcher is asked for an association first, so a type with no program gives
    // SE_ERR_NOASSOC before any open is attempted.
    if (!Shell::Launcher().HasAssociatedProgram(mimeType)) return SE_ERR_NOASSOC;
    return Shell::Launcher().OpenUrl(QUrl::fromLocalFile(path)) ? SE_SUCCESS : SE_ERR_NOASSOC;
}

} // namespace

int Shell::Execute(const QString& target, int showCommand, QWidget* owner) {
    (void)showCommand;
    (void)owner;
    if (target.isEmpty()) return SE_ERR_FNF;
    // An existing file wins even when its name looks like an address. Anything not shaped like an
    // address is treated as a path.
    if (QFileInfo::exists(target) || !isAddress(target)) return openLocal(target);
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid()) return SE_ERR_FNF;
    if (url.isLocalFile()) return openLocal(url.toLocalFile());
    return Launcher().OpenUrl(url) ? SE_SUCCESS : SE_ERR_NOASSOC;
}

bool Shell::OpenWith(const QString& target, QWidget* owner) {
    const QFileInfo info(target);
    if (info.exists())
        return Launcher().OpenWith(info.absoluteFilePath(), MimeTypeOf(info.absoluteFilePath()),
                                   owner);
    const QUrl url(target);
    const QString type =
        isAddress(target) ? QStringLiteral("x-scheme-handler/") + url.scheme() : MimeTypeOf(target);
    return Launcher().OpenWith(target, type, owner);
}

bool Shell::StartDetached(const QString& program, const QStringList& arguments, QString* error,
                          const QString& workingFolder) {
    return Launcher().StartDetached(program, arguments, workingFolder, error);
}

QString Shell::MimeTypeOf(const QString& path) {
    return QMimeDatabase().mimeTypeForFile(path).name();
}

ShellLauncher& Shell::Launcher() {
    auto& slot = launcherSlot();
    if (!slot) slot = std::make_shared<DesktopLauncher>();
    return *slot;
}

void Shell::SetLauncher(std::shared_ptr<ShellLauncher> launcher) {
    launcherSlot() = std::move(launcher);
}

void Shell::ResetLauncher() {
    launcherSlot().reset();
}

} // namespace korvel::shell
