#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace korvel::shell {

class ShellLauncher;

// Result codes of the shell's default action, the numbers callers test for:
// above 32 is success.
enum ShellResult : int {
    SE_ERR_OOM = 0,
    SE_ERR_FNF = 2,
    SE_ERR_PNF = 3,
    SE_ERR_ACCESSDENIED = 5,
    ERROR_BAD_FORMAT = 11,
    SE_ERR_NOASSOC = 31,
    SE_SUCCESS = 42,
};

// Show-command values the callers pass.
enum ShowCommand : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// Opening files, folders and addresses as if the user had double-clicked them,
// and starting programs. A target is always one file or address: nothing of it
// goes through a command interpreter, so blanks, quotes or ";" in a name are
// only part of that name.
class Shell {
public:
    // The default action: an address opens in its program (the browser for a
    // web page), a folder in the file manager, a program file is started, any
    // other file opens in the program associated with its type. A relative path
    // is taken from the current folder. Gives a ShellResult: SE_ERR_FNF for a
    // missing file, SE_ERR_PNF when its folder is missing too, ERROR_BAD_FORMAT
    // for a program that does not start, SE_ERR_NOASSOC for a type without a
    // program. The desktop decides how the window shows; the show command is
    // taken so that callers can pass it, and has no effect.
    static int Execute(const QString& target, int showCommand = SW_SHOWNORMAL,
                       QWidget* owner = nullptr);

    // Offers the choice of a program for the target, without waiting for it;
    // false when nothing could be offered.
    static bool OpenWith(const QString& target, QWidget* owner = nullptr);

    // Starts a program with its argument list and does not wait for it; false
    // with the reason in error when it could not be started.
    static bool StartDetached(const QString& program, const QStringList& arguments,
                              QString* error = nullptr, const QString& workingFolder = {});

    // The file's type by its name and content.
    static QString MimeTypeOf(const QString& path);

    // The launcher in use; tests put a recorder in place of the desktop's.
    static ShellLauncher& Launcher();
    static void SetLauncher(std::shared_ptr<ShellLauncher> launcher);
    static void ResetLauncher();
};

} // namespace korvel::shell
