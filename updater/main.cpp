#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "updater/InterruptedWork.h"
#include "updater/RunLock.h"
#include "updater/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nimbrel"));
    korvel::SetMsgBoxDefaultTitle(QStringLiteral("Nimbrel"));
    // The caller's name and arguments, kept whole to start it again.
    const QStringList commandLine = QApplication::arguments().mid(1);
    // What an earlier run left half done is finished before anything else,
    // unless another copy is at work in the folder.
    std::unique_ptr<korvel::nimbrel::RunLock> lock;
    if (!korvel::nimbrel::PrepareStart(lock)) return 0;
    korvel::FormRegistry::Register(QStringLiteral("frmMain"), [commandLine] {
        return new korvel::nimbrel::frmMain(commandLine);
    });
    korvel::Form* window = korvel::FormRegistry::Load(QStringLiteral("frmMain"));
    if (!window) return 0;
    window->Show();
    return QApplication::exec();
}
