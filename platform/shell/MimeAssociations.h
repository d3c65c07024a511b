#pragma once

#include "platform/shell/DesktopEntry.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace korvel::shell {

// Which desktop applications open which file types, read as the desktop reads
// it: the mimeapps.list files of the configuration and data folders and the
// MimeType lines of the installed applications.
class MimeAssociations {
public:
    // The folders of the running user's desktop.
    MimeAssociations();
    // configDirs: where mimeapps.list lies, most important first; dataDirs: the
    // folders that hold an "applications" folder, most important first.
    MimeAssociations(QStringList configDirs, QStringList dataDirs);

    // The application that opens the type by default: the first listed as its
    // default that is installed, else the first installed application that
    // declares it. A type without one falls back to the types it derives from.
    std::optional<DesktopEntry> DefaultApplication(const QString& mimeType) const;

    // Every application that may be offered for a file, by name; those that
    // declare the type first.
    std::vector<DesktopEntry> ApplicationsFor(const QString& mimeType) const;

private:
    struct Lists {
        QStringList defaults;
        QStringList added;
        QStringList removed;
    };
    Lists listsFor(const QString& mimeType) const;
    std::optional<DesktopEntry> defaultForExactType(const QString& mimeType) const;
    const DesktopEntry* find(const QString& id) const;

    QStringList m_listFiles;
    std::vector<DesktopEntry> m_apps;
};

} // namespace korvel::shell
