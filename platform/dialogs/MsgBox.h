#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace korvel {

// Buttons, icons and results of the message box, by the numbers callers pass
// and test for.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// One message box as it would be shown.
struct MsgBoxCall {
    QString prompt;
    int style = vbOKOnly;
    QString title; // as shown: the program's title when the caller gave none

    int buttons() const { return style & 0x0F; }
    int icon() const { return style & 0xF0; }
};

// Shows a modal message box and gives the button pressed. A box without a title
// of its own shows the program's title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});

// The title shown when a caller gives none ("KorvelV3" in the main program).
void SetMsgBoxDefaultTitle(const QString& title);
QString MsgBoxDefaultTitle();

// Tests replace the real box: the responder sees each call and gives the answer.
using MsgBoxResponder = std::function<int(const MsgBoxCall&)>;
void SetMsgBoxResponder(MsgBoxResponder responder);
void ClearMsgBoxResponder();

} // namespace korvel
