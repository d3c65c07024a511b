#pragma once

#include "platform/xml/XmlNode.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

// The program's name under which the per-user settings are kept.
QString SettingsAppName();

// The start-up procedure. Gives true when the program goes on running in the
// event handlers of its windows.
bool Main();

QString fnGetLocale();
// The name of the folder under Locales that holds the locale of that name, in
// the letter case it has on disk; the name itself when no folder matches.
QString LocaleFolderName(const QString& localeName);
bool fnLocaleHasTemplate(const QString& localeName);
QString fnFindFirstLocale();
// The sub-folders of Locales that cannot be used as locales because their
// names are not valid UTF-8: no text leads back to such a folder. Each is
// given as its name's bytes, those outside printable ASCII as \xHH.
QStringList fnUnusableLocaleFolders();
QString fnFindTemplateFile(const QString& folder);
bool fnCheckTemplateRevision(QString& message);
bool fnIsDocFileName(const QString& path);

// True only for an object reference that refers to no object.
template <typename T> bool fnIsNothing(const std::shared_ptr<T>& value) {
    return !value;
}
template <typename T> bool fnIsNothing(T* value) {
    return value == nullptr;
}
inline bool fnIsNothing(const xml::Node& node) {
    return node.isNull();
}

} // namespace korvel
