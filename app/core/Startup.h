#pragma once

#include <QString>

namespace korvel {

// The start-up procedure. Gives true when the program goes on running in the
// event handlers of its windows.
bool Main();

QString fnGetLocale();
bool fnLocaleHasTemplate(const QString& localeName);
QString fnFindFirstLocale();
QString fnFindTemplateFile(const QString& folder);
bool fnCheckTemplateRevision(QString& message);
bool fnIsDocFileName(const QString& path);

} // namespace korvel
