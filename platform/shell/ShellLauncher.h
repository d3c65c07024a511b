#pragma once

#include <QString>
#include <QStringList>

class QUrl;
class QWidget;

namespace korvel::shell {

// What the shell layer asks of the desktop. The program uses the desktop's own;
// tests put a recorder in its place, so that nothing really opens.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;

    // Whether a program is associated with files of the type.
    virtual bool HasAssociatedProgram(const QString& mimeType) = 0;
    // The default action for a local file, folder or address; false when the
    // desktop could not carry it out.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Offers the desktop's choice of programs for the target and opens it with
    // the one chosen, without waiting for the choice; false when nothing could be
    // offered.
    virtual bool OpenWith(const QString& target, const QString& mimeType, QWidget* owner) = 0;
    // Starts a program with an argument list, never through a command
    // interpreter, and does not wait for it. On failure the reason is in error.
    virtual bool StartDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder, QString* error) = 0;
};

} // namespace korvel::shell
