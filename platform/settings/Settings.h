#pragma once

#include <QString>

namespace korvel {

// Per-user settings store: values by program name, section and key, kept in an
// INI file per program under the user's configuration folder.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);
void DeleteSetting(const QString& appName, const QString& section, const QString& key);

// The folder that holds the settings files; tests point it at a temporary folder.
void SetSettingsFolder(const QString& folder);
QString SettingsFolder();

} // namespace korvel
