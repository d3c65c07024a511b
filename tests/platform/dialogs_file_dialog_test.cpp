/*
 * Tests FileDialog without showing a real dialog, by installing a responder that receives each
 * request and returns the user's answer. answer() installs a lambda that records every
 * FileDialogCall in calls and returns a fixed choice, and TearDown removes it after each test. The
 * tests check that the dialog's settings reach the responder, that a choice becomes FileName, how
 * a cancel behaves with and without CancelError, when Save adds DefaultExt, and how QtNameFilters
 * turns pipe-separated filter pairs into Qt name filters.
 */
#include "platform/common/Error.h"
#include "platform/dialogs/FileDialog.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

class FileDialogTest : public ::testing::Test {
protected:
    // The responder is set globally and captures this fixture, so it is cleared before the fixture
    // is destroyed.
    void TearDown() override { ClearFileDialogResponder(); }

    std::vector<FileDialogCall> calls;
    // std::nullopt acts as a cancel and a string as the chosen path; calling answer again replaces
    // the previous responder, which the extension loop relies on.
    void answer(std::optional<QString> chosen) {
        SetFileDialogResponder([this, chosen](const FileDialogCall& call) {
            calls.push_back(call);
            return chosen;
        });
    }
};

TEST_F(FileDialogTest, ResponderSeesTheSettingsAndTheChoiceBecomesTheFileName) {
    answer(QStringLiteral("/docs/a panel.kv3Doc"));
    FileDialog dlg;
    dlg.DialogTitle = QStringLiteral("Open");
    dlg.Filter = QStringLiteral("Korvel Document Files (*.kv3Doc)|*.kv3Doc");
    dlg.InitDir = QStringLiteral("/app/documents");
    dlg.CancelError = true;
    // One call both returns the choice and stores it in FileName.
    EXPECT_EQ(dlg.ShowOpen(), "/docs/a panel.kv3Doc");
    EXPECT_EQ(dlg.FileName, "/docs/a panel.kv3Doc");

    dlg.DialogTitle = QStringLiteral("Save As");
    EXPECT_EQ(dlg.ShowSave(), "/docs/a panel.kv3Doc");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, FileDialogCall::Open);
    EXPECT_EQ(calls[0].title, "Open");
    EXPECT_EQ(calls[0].filter, "Korvel Document Files (*.kv3Doc)|*.kv3Doc");
    EXPECT_EQ(calls[0].initDir, "/app/documents");
    EXPECT_EQ(calls[1].kind, FileDialogCall::Save);
    EXPECT_EQ(calls[1].title, "Save As");
    // Save passes the current FileName, set by the Open above, as the name the dialog starts with.
    EXPECT_EQ(calls[1].fileName, "/docs/a panel.kv3Doc") << "the dialog starts with the last name";
}

TEST_F(FileDialogTest, CancelRaisesTheCancelErrorOnlyWhenAskedTo) {
    answer(std::nullopt);
    FileDialog dlg;
    dlg.FileName = QStringLiteral("/docs/old.kv3Doc");
    // With CancelError still false, a cancel returns an empty QString and leaves FileName
    // unchanged.
    EXPECT_EQ(dlg.ShowOpen(), QString());
    EXPECT_EQ(dlg.FileName, "/docs/old.kv3Doc");

    dlg.CancelError = true;
    // With CancelError set, the cancel surfaces as a thrown Error, and FAIL catches a ShowSave
    // that returns normally.
    try {
        dlg.ShowSave();
        FAIL() << "Cancel raised nothing";
    } catch (const Error& e) {
        // The literal and the named constant are both checked, so the value of
        // errors::DialogCancelled is held fixed.
        EXPECT_EQ(e.Number(), 32755);
        EXPECT_EQ(e.Number(), errors::DialogCancelled);
    }
    EXPECT_EQ(dlg.FileName, "/docs/old.kv3Doc");
}

// A trailing dot counts as no extension, a dot in a folder name is ignored, and any existing
// extension is kept, whatever its case or type.
TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionOnlyToANameWithoutOne) {
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"/docs/site", "/docs/site.kv3Doc"},
        {"/docs/site.", "/docs/site.kv3Doc"},
        {"/docs/my.folder/site", "/docs/my.folder/site.kv3Doc"},
        {"/docs/site.kv3Doc", "/docs/site.kv3Doc"},
        {"/docs/site.xml", "/docs/site.xml"},
        {"/docs/site.KV3DOC", "/docs/site.KV3DOC"},
    };
    for (const auto& c : cases) {
        answer(QString::fromLatin1(c.chosen));
        FileDialog dlg;
        dlg.DefaultExt = QStringLiteral("kv3Doc");
        EXPECT_EQ(dlg.ShowSave(), QString::fromLatin1(c.expected)) << c.chosen;
        EXPECT_EQ(dlg.FileName, QString::fromLatin1(c.expected)) << c.chosen;
        // Open on the same dialog returns the raw choice with no extension added.
        EXPECT_EQ(dlg.ShowOpen(), QString::fromLatin1(c.chosen)) << "Open takes the name as chosen";
    }
    answer(QStringLiteral("/docs/site"));
    FileDialog plain;
    EXPECT_EQ(plain.ShowSave(), QStringLiteral("/docs/site")) << "no default extension set";
}

// A bare description gets its pattern appended in parentheses, semicolons between patterns become
// spaces, a description already showing its pattern is kept, and an empty filter gives an empty
// list.
TEST(FileDialogFilter, PairsBecomeQtNameFilters) {
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Korvel Document Files (*.kv3Doc)|*.kv3Doc", {"Korvel Document Files (*.kv3Doc)"}},
        {"Documents|*.kv3Doc", {"Documents (*.kv3Doc)"}},
        {"Pictures|*.jpg;*.gif|All Files (*.*)|*.*", {"Pictures (*.jpg *.gif)", "All Files (*.*)"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialog::QtNameFilters(QString::fromLatin1(c.filter)), c.expected) << c.filter;
}

} // namespace
} // namespace korvel
