/*
 * Finds which desktop applications open a MIME type, following the XDG folders and their
 * mimeapps.list files. The constructor fixes the ordered list of list files and reads every
 * application entry once. Each query then rereads the list files for that type and matches their
 * desktop ids against those entries. DefaultApplication tries the exact type, then its ancestors;
 * ApplicationsFor orders all shown applications for the open-with choice.
 */
#include "platform/shell/MimeAssociations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>

namespace korvel::shell {
namespace {

// A variable that is unset, empty or only colons gives the fallback.
QStringList envDirs(const char* name, const QStringList& fallback) {
    const QString value = qEnvironmentVariable(name);
    QStringList dirs = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs.isEmpty() ? fallback : dirs;
}

// Gives the first line of that key in that group, split at semicolons; a missing file, group or
// key gives an empty list.
QStringList readListKey(const QString& file, const QString& group, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    bool inGroup = false;
    const QString wantedGroup = QLatin1Char('[') + group + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == wantedGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

// The user's own folder comes before the system ones, so the user's lists and entries are met
// first.
MimeAssociations::MimeAssociations()
    : MimeAssociations(QStringList{qEnvironmentVariable(
                           "XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"))} +
                           envDirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}),
                       QStringList{qEnvironmentVariable(
                           "XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))} +
                           envDirs("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"),
                                                     QStringLiteral("/usr/share")})) {}

MimeAssociations::MimeAssociations(QStringList configDirs, QStringList dataDirs) {
    // The running desktop's own lists come before the common one of each folder.
    QStringList listNames;
    // With XDG_CURRENT_DESKTOP set to A:B, each folder gives a-mimeapps.list, then
    // b-mimeapps.list, then mimeapps.list.
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        listNames << QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
    listNames << QStringLiteral("/mimeapps.list");
    // The lists of all config folders come before those in the data folders' applications folders.
    for (const QString& dir : configDirs)
        for (const QString& name : listNames)
            m_listFiles << dir + name;
    QStringList appDirs;
    for (const QString& dir : dataDirs) {
        appDirs << dir + QStringLiteral("/applications");
        for (const QString& name : listNames)
            m_listFiles << dir + QStringLiteral("/applications") + name;
    }
    // An entry of a more important folder hides one of the same id further down.
    QSet<QString> seen;
    for (const QString& dir : appDirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        std::vector<std::pair<QString, QString>> found;
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the applications folder with slashes turned into dashes:
            // sub/tool.desktop gives sub-tool.desktop.
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            found.emplace_back(id, path);
        }
        // Sorting by id keeps the order of entries within a folder stable, whatever order the
        // directory listing gives.
        std::sort(found.begin(), found.end());
        for (const auto& [id, path] : found) {
            // The id is marked as seen before the entry is read, so a hidden or unreadable entry
            // still hides a lower one with the same id.
            if (seen.contains(id)) continue;
            seen.insert(id);
            if (auto entry = DesktopEntry::Read(path, id); entry && !entry->Hidden)
                m_apps.push_back(*entry);
        }
    }
}

const DesktopEntry* MimeAssociations::find(const QString& id) const {
    for (const auto& app : m_apps)
        if (app.Id == id) return &app;
    return nullptr;
}

MimeAssociations::Lists MimeAssociations::listsFor(const QString& mimeType) const {
    Lists lists;
    for (const QString& file : m_listFiles) {
        lists.defaults << readListKey(file, QStringLiteral("Default Applications"), mimeType);
        lists.added << readListKey(file, QStringLiteral("Added Associations"), mimeType);
        lists.removed << readListKey(file, QStringLiteral("Removed Associations"), mimeType);
    }
    return lists;
}

std::optional<DesktopEntry> MimeAssociations::defaultForExactType(const QString& mimeType) const {
    const Lists lists = listsFor(mimeType);
    // The first installed default, in list-file order, wins, and Removed Associations do not apply
    // to it. Next come added ones not removed in any list, and last any entry declaring the type,
    // in folder then id order.
    for (const QString& id : lists.defaults)
        if (const DesktopEntry* app = find(id)) return *app;
    for (const QString& id : lists.added)
        if (const DesktopEntry* app = find(id); app && !lists.removed.contains(id)) return *app;
    for (const auto& app : m_apps)
        if (app.Handles(mimeType) && !lists.removed.contains(app.Id)) return app;
    return std::nullopt;
}

std::optional<DesktopEntry> MimeAssociations::DefaultApplication(const QString& mimeType) const {
    if (auto app = defaultForExactType(mimeType)) return app;
    // An unknown type has no ancestors to try.
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid()) return std::nullopt;
    // Each ancestor QMimeDatabase reports gets the same three steps, so a program for a parent
    // type such as text/plain can open a type derived from it.
    for (const QString& ancestor : type.allAncestors()) {
        // Every file is a byte stream; a program for any bytes is no
        // association of the file's type.
        if (ancestor == QLatin1String("application/octet-stream")) continue;
        if (auto app = defaultForExactType(ancestor)) return app;
    }
    return std::nullopt;
}

std::vector<DesktopEntry> MimeAssociations::ApplicationsFor(const QString& mimeType) const {
    std::vector<DesktopEntry> declaring;
    std::vector<DesktopEntry> others;
    for (const auto& app : m_apps) {
        // Entries marked NoDisplay are left out of the choice, though DefaultApplication can still
        // pick them.
        if (app.NoDisplay) continue;
        (app.Handles(mimeType) ? declaring : others).push_back(app);
    }
    const auto byName = [](const DesktopEntry& a, const DesktopEntry& b) {
        return QString::localeAwareCompare(a.Name, b.Name) < 0;
    };
    std::sort(declaring.begin(), declaring.end(), byName);
    std::sort(others.begin(), others.end(), byName);
    // Programs declaring the type come first, each group sorted by the locale's order of names,
    // followed by every other shown application so the user can pick any of them.
    declaring.insert(declaring.end(), others.begin(), others.end());
    return declaring;
}

} // namespace korvel::shell
