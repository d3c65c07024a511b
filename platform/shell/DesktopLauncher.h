#pragma once

#include "platform/shell/ShellLauncher.h"

namespace korvel::shell {

// The desktop's own launching: its file associations, its default action for
// files and addresses, its applications for the open-with choice.
class DesktopLauncher : public ShellLauncher {
public:
    bool HasAssociatedProgram(const QString& mimeType) override;
    bool OpenUrl(const QUrl& url) override;
    bool OpenWith(const QString& target, const QString& mimeType, QWidget* owner) override;
    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder, QString* error) override;
};

} // namespace korvel::shell
