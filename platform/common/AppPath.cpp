/*
 * Answers the program folder and executable name, each from its override when that is non-empty,
 * else from the running QCoreApplication, else from a fallback; ResetAppPath drops the folder
 * override.
 */
#include "platform/common/AppPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korvel {
namespace {
QString g_appPath;
QString g_exeName;
} // namespace

QString AppPath() {
    if (!g_appPath.isEmpty()) return g_appPath;
    if (QCoreApplication::instance())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

void SetAppPath(const QString& folder) {
    // Cleaned when it is stored, so a trailing separator is dropped and AppPath returns the folder
    // in its usual form.
    g_appPath = QDir::cleanPath(folder);
}
void ResetAppPath() {
    g_appPath.clear();
}

QString AppExeName() {
    if (!g_exeName.isEmpty()) return g_exeName;
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("KorvelV3");
}

void SetAppExeName(const QString& name) {
    g_exeName = name;
}

} // namespace korvel
