/*
 * Starts the renamer: names the application and its message boxes, registers frmRename's factory,
 * loads that form through the registry and runs the event loop; no form loaded means exit code 0.
 */
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"
#include "renamer/frmRename.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NimbrelRename"));
    korvel::SetMsgBoxDefaultTitle(QStringLiteral("NimbrelRename"));
    korvel::FormRegistry::Register(QStringLiteral("frmRename"),
                                   [] { return new korvel::nimbrel::frmRename(); });
    korvel::Form* window = korvel::FormRegistry::Load(QStringLiteral("frmRename"));
    if (!window) return 0;
    window->Show();
    return QApplication::exec();
}
