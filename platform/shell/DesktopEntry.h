#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel::shell {

// One application of the desktop, read from its .desktop file: what the desktop
// shows of it and how it is started for a file or address.
class DesktopEntry {
public:
    // Reads the [Desktop Entry] group of a file; no value when the file cannot be
    // read or is not an application entry. id is the desktop file id.
    static std::optional<DesktopEntry> Read(const QString& path, const QString& id);

    // The Exec line split into program and arguments by the desktop's quoting
    // rules; no value for a line that does not follow them.
    static std::optional<QStringList> SplitExec(const QString& exec);

    // Program and arguments that open target (a local path or an address): the
    // file field codes stand for the target as one argument; a line without one
    // gets the target at its end. Empty when the Exec line cannot be read.
    QStringList CommandFor(const QString& target) const;

    bool Handles(const QString& mimeType) const { return MimeTypes.contains(mimeType); }

    QString Id;
    QString Name;
    QString Exec;
    QString Icon;
    QStringList MimeTypes;
    bool NoDisplay = false;
    bool Hidden = false;
    QString FilePath;
};

} // namespace korvel::shell
