/*
 * Keeps each program's settings in its own INI file, named after the program, in the settings
 * folder. Every call reads or writes through a fresh QSettings.
 */
#include "platform/settings/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace korvel {
namespace {
QString g_folder;

QString fileFor(const QString& appName) {
    return SettingsFolder() + QLatin1Char('/') + appName + QStringLiteral(".ini");
}

// QSettings stores a key written as section/key under the [section] group of the INI file.
QString keyOf(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}
} // namespace

void SetSettingsFolder(const QString& folder) {
    g_folder = folder;
}

QString SettingsFolder() {
    if (!g_folder.isEmpty()) return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Korvel");
}

// A missing file or key gives defaultValue.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    QSettings store(fileFor(appName), QSettings::IniFormat);
    return store.value(keyOf(section, key), defaultValue).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value) {
    // The folder is made first so the new file has somewhere to go. sync writes at once, so the
    // next call, which opens its own QSettings, sees the change.
    QDir().mkpath(SettingsFolder());
    QSettings store(fileFor(appName), QSettings::IniFormat);
    store.setValue(keyOf(section, key), value);
    store.sync();
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key) {
    QSettings store(fileFor(appName), QSettings::IniFormat);
    store.remove(keyOf(section, key));
    store.sync();
}

} // namespace korvel
