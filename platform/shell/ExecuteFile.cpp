/*
 * Turns Shell::Execute's result code into the text the caller gets. Success becomes -1, four error
 * codes get a message, and a missing association opens the open-with choice.
 */
#include "platform/shell/ExecuteFile.h"

#include "platform/shell/Shell.h"

namespace korvel {

QString fnExecuteFile(const QString& file, long show, QWidget* owner) {
    long code = shell::Shell::Execute(file, static_cast<int>(show), owner);
    QString message;
    // Any code above 32 means success, whatever its value.
    if (code > 32) {
        code = -1;
    } else {
        switch (code) {
        case shell::SE_ERR_OOM:
            message = QStringLiteral("Error: Out of Memory/Resources. Couldn't Execute!");
            break;
        case shell::SE_ERR_FNF:
            message = QStringLiteral("Error: File not found.  Couldn't Execute!");
            break;
        case shell::SE_ERR_PNF:
            message = QStringLiteral("Error: Path not found. Couldn't Execute!");
            break;
        case shell::ERROR_BAD_FORMAT:
            message = QStringLiteral("Error:  Bad File Format. Couldn't Execute!");
            break;
        case shell::SE_ERR_NOASSOC:
            // -1 when the open-with choice was shown, 0 when it could not be. Other codes are
            // returned as they came, without a message.
            code = shell::Shell::OpenWith(file, owner) ? -1 : 0;
            break;
        default:
            break;
        }
    }
    QString result = QString::number(code);
    if (!message.isEmpty()) result += QStringLiteral(", ") + message;
    return result;
}

} // namespace korvel
