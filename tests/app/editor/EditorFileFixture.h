/*
 * Extends the editor fixture for file tests. SetUp installs a file-dialog responder that logs
 * every call and answers from a queue, and a Word writer that logs each file and returns
 * writtenTo. TearDown removes both, and the atomic-write hook, before the base teardown runs.
 */
#pragma once

#include "EditorFixture.h"

#include "platform/common/AtomicFile.h"
#include "platform/controls/RichTextBox.h"
#include "platform/dialogs/FileDialog.h"

#include <QFile>
#include <vector>

namespace korvel::test {

// The editor with the file dialogs answered from dialogAnswers (an empty
// answer cancels) and the Word writer recorded.
class EditorFileTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        sFileFilter = QStringLiteral("Korvel Document Files (*.kv3Doc)|*.kv3Doc");
        // Each call is logged even when the queue is empty. Answers are taken front first, so
        // {"x.kv3Doc", ""} answers the first dialog with x.kv3Doc and leaves the second with no
        // answer.
        SetFileDialogResponder([this](const FileDialogCall& call) -> std::optional<QString> {
            dialogs.push_back(call);
            if (dialogAnswers.empty()) return std::nullopt;
            const QString a = dialogAnswers.front();
            dialogAnswers.erase(dialogAnswers.begin());
            if (a.isEmpty()) return std::nullopt;
            return a;
        });
        frmMain::SetWordWriter([this](const QString& file) -> std::optional<QString> {
            written.push_back(file);
            return writtenTo;
        });
    }
    void TearDown() override {
        ClearFileDialogResponder();
        // The atomic-write hook is cleared here although SetUp never sets it, so a hook installed
        // by one test is gone before the next.
        SetAtomicWriteHook(nullptr);
        frmMain::SetWordWriter(nullptr);
        EditorTest::TearDown();
    }
    // Opens a panel template as the start window does: a new, untitled document.
    void openPanel() {
        sPanelTemplatePath = path(QStringLiteral("Locales/USA/KV200.xml"));
        openSample();
    }
    // Clicks column 2 of the paragraph's row, puts the text into the editor's text box and presses
    // Return there to end the edit.
    void edit(long number, const QString& text) {
        clickCell(rowOf(number), 2);
        editor->txBox()->setText(text);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
    }
    QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::vector<FileDialogCall> dialogs;
    std::vector<QString> dialogAnswers;
    std::vector<QString> written;
    QString writtenTo = QStringLiteral("/tmp/SECTION 16721.docx");
};

} // namespace korvel::test
