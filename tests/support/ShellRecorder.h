#pragma once

#include "platform/shell/ShellLauncher.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

namespace korvel::test {

// Stands in for the desktop while a test runs: records what would be opened or
// started and answers as the test scripts it. Install() puts it in place and
// the destructor of the guard puts the desktop's launcher back.
class ShellRecorder : public shell::ShellLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };
    struct OpenWithCall {
        QString target;
        QString mimeType;
    };

    bool HasAssociatedProgram(const QString& mimeType) override;
    bool OpenUrl(const QUrl& url) override;
    bool OpenWith(const QString& target, const QString& mimeType, QWidget* owner) override;
    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder, QString* error) override;

    // Scripted answers.
    QSet<QString> associatedTypes; // types that have a program
    bool openUrlSucceeds = true;
    bool openWithSucceeds = true;
    bool startSucceeds = true;

    // What was asked.
    std::vector<QUrl> opened;
    std::vector<OpenWithCall> openWith;
    std::vector<Start> started;

    bool nothingHappened() const { return opened.empty() && openWith.empty() && started.empty(); }

    // Puts a new recorder in place for the life of the guard.
    struct Guard {
        std::shared_ptr<ShellRecorder> recorder;
        Guard();
        ~Guard();
        ShellRecorder* operator->() const { return recorder.get(); }
    };
};

} // namespace korvel::test
