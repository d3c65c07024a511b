/*
 * Shows a modal message box built from a numeric style, or hands the call to a test responder when
 * one is set. The style's low four bits pick the button set through buttonsFor, the next four bits
 * pick the icon, and the 256 and 512 bits pick the default button. The answer is the MsgBoxResult
 * number of the button pressed. The default title and the responder are process-wide state that
 * every call reads.
 */
#include "platform/dialogs/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace korvel {
namespace {
QString g_defaultTitle = QStringLiteral("KorvelV3");
MsgBoxResponder g_responder;

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

// The order of each list is the order the default-button bits index into. Any code without its own
// case, vbOKOnly included, gets a single OK. Example: style 291 (3 + 32 + 256) gives Yes, No,
// Cancel with the question icon, and No as the default.
std::vector<ButtonSpec> buttonsFor(int buttons) {
    switch (buttons) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort},
                {QMessageBox::Retry, vbRetry},
                {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {
            {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
        return {{QMessageBox::Ok, vbOK}};
    }
}
} // namespace

void SetMsgBoxDefaultTitle(const QString& title) {
    g_defaultTitle = title;
}
QString MsgBoxDefaultTitle() {
    return g_defaultTitle;
}
void SetMsgBoxResponder(MsgBoxResponder responder) {
    g_responder = std::move(responder);
}
void ClearMsgBoxResponder() {
    g_responder = nullptr;
}

int MsgBox(const QString& prompt, int style, const QString& title) {
    MsgBoxCall call{prompt, style, title.isEmpty() ? g_defaultTitle : title};
    if (g_responder) return g_responder(call);
    // Where no widgets can exist, the first button's result comes back unshown: vbYesNo answers
    // vbYes.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return buttonsFor(call.buttons()).front().result;

    QMessageBox box;
    box.setWindowTitle(call.title);
    // Prompts carry texts of files and servers: shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    switch (call.icon()) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    const auto specs = buttonsFor(call.buttons());
    QMessageBox::StandardButtons all;
    for (const auto& s : specs)
        all |= s.button;
    box.setStandardButtons(all);
    // When both bits are set, the third button wins because it is tested last. An index past the
    // set, such as DefaultButton3 with two buttons, leaves Qt's own default in place.
    std::size_t defaultIndex = 0;
    if (style & vbDefaultButton2) defaultIndex = 1;
    if (style & vbDefaultButton3) defaultIndex = 2;
    if (defaultIndex < specs.size()) box.setDefaultButton(specs[defaultIndex].button);
    // Closing the box with Esc or its close button answers Cancel where there is one.
    for (const auto& s : specs)
        if (s.result == vbCancel || specs.size() == 1) box.setEscapeButton(s.button);
    box.exec();
    // If the box closed without a click, no spec matches and the Cancel fallback below applies.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& s : specs)
        if (s.button == pressed) return s.result;
    // A box that has no Cancel falls back to its first button's result.
    for (const auto& s : specs)
        if (s.result == vbCancel) return vbCancel;
    return specs.front().result;
}

} // namespace korvel
