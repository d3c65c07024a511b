/*
 * Stands in as the shell launcher: each request is recorded in a public list and answered with the
 * matching scripted flag. Guard installs a fresh recorder and resets the launcher when destroyed.
 */
#include "ShellRecorder.h"

#include "platform/shell/Shell.h"

namespace korvel::test {

bool ShellRecorder::HasAssociatedProgram(const QString& mimeType) {
    return associatedTypes.contains(mimeType);
}

bool ShellRecorder::OpenUrl(const QUrl& url) {
    opened.push_back(url);
    return openUrlSucceeds;
}

bool ShellRecorder::OpenWith(const QString& target, const QString& mimeType, QWidget*) {
    openWith.push_back({target, mimeType});
    return openWithSucceeds;
}

bool ShellRecorder::StartDetached(const QString& program, const QStringList& arguments,
                                  const QString& workingFolder, QString* error) {
    started.push_back({program, arguments, workingFolder});
    // The error text is set only on a scripted failure, and only when the caller gave somewhere to
    // put it.
    if (!startSucceeds && error) *error = QStringLiteral("Permission denied");
    return startSucceeds;
}

ShellRecorder::Guard::Guard() : recorder(std::make_shared<ShellRecorder>()) {
    shell::Shell::SetLauncher(recorder);
}

ShellRecorder::Guard::~Guard() {
    shell::Shell::ResetLauncher();
}

} // namespace korvel::test
