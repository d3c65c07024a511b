/*
 * Tests the start window's command buttons: Open hands a chosen document to the editor, New and
 * Exit go through the editor's save question, and Update starts an external utility. File dialogs
 * are answered by a responder that respondWith installs, which logs each call in dialogs and
 * returns a fixed choice. Message boxes take their answers from the fixture's answers list and are
 * logged in shown. SetUp copies a locale template to documents/Saved.kv3Doc so Open has a real
 * document to load, and TearDown removes the responder before the base teardown.
 */
#include "StartFixture.h"

#include "ShellRecorder.h"
#include "app/editor/frmMain.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/forms/EndProgram.h"

#include <QFile>

namespace korvel::test {
namespace {

class StartCommandsTest : public StartWindowTest {
protected:
    void SetUp() override {
        StartWindowTest::SetUp();
        QFile::copy(path("Locales/USA/KV200.xml"), path("documents/Saved.kv3Doc"));
    }
    void TearDown() override {
        ClearFileDialogResponder();
        StartWindowTest::TearDown();
    }
    void respondWith(std::optional<QString> chosen) {
        // Captures chosen by value, so every call returns the same answer; std::nullopt stands for
        // a cancelled dialog.
        SetFileDialogResponder([this, chosen](const FileDialogCall& call) {
            dialogs.push_back(call);
            return chosen;
        });
    }
    // How often the editor asked whether to save.
    int saveQuestions() const {
        // Counts by prompt prefix, so other messages in shown are not counted.
        int n = 0;
        for (const auto& call : shown)
            if (call.prompt.startsWith(QStringLiteral("Do you want to save"))) ++n;
        return n;
    }
    // Never cleared, so a test that calls respondWith more than once sees every call pile up.
    std::vector<FileDialogCall> dialogs;
};

TEST_F(StartCommandsTest, OpenHandsAChosenDocumentToTheEditor) {
    start();
    // A panel chosen earlier in the run is no original of the opened document.
    sPanelTemplatePath = path("Locales/USA/KV200.xml");
    form->cmbProductLine()->show();
    respondWith(path("documents/Saved.kv3Doc"));
    QTest::mouseClick(form->cmdEdit(), Qt::LeftButton);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogCall::Open);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Open"));
    EXPECT_EQ(dialogs[0].filter, sFileFilter);
    EXPECT_EQ(dialogs[0].initDir, appPath() + QStringLiteral("/documents"));
    EXPECT_FALSE(form->cmbProductLine()->isVisible());

    frmMain* editor = frmMain::Loaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(sDocumentFilePath, path("documents/Saved.kv3Doc"));
    EXPECT_EQ(sXMLFilePath, sDocumentFilePath);
    EXPECT_TRUE(sPanelTemplatePath.isEmpty());
    // Opening a document leaves the wizard at step N3 and makes the document path also the XML
    // path.
    EXPECT_EQ(sWizardStep, QStringLiteral("N3"));
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_TRUE(shown.empty());
    shown.clear();

    // The editor's New brings the panel table back after its save question.
    answers = {vbNo};
    form->cmdNewClicked();
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    EXPECT_TRUE(sDocumentFilePath.isEmpty());
}

TEST_F(StartCommandsTest, OpenIgnoresCancelOtherExtensionsAndMissingFiles) {
    start();
    // Three refusals: a cancelled dialog, a file with another extension and a name that does not
    // exist. Each one leaves the start window up on the locale template, and none shows a message.
    const std::optional<QString> choices[] = {std::nullopt, path("Locales/USA/KV200.xml"),
                                              path("documents/Gone.kv3Doc")};
    for (const auto& choice : choices) {
        respondWith(choice);
        QTest::mouseClick(form->cmdEdit(), Qt::LeftButton);
        // value_or labels the nullopt case "cancel" in the failure trace.
        EXPECT_EQ(frmMain::Loaded(), nullptr) << choice.value_or("cancel").toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(StartCommandsTest, CancelInTheEditorsSaveQuestionKeepsEverything) {
    start();
    respondWith(path("documents/Saved.kv3Doc"));
    QTest::mouseClick(form->cmdEdit(), Qt::LeftButton);
    ASSERT_NE(frmMain::Loaded(), nullptr);
    // Takes a copy, so the comparison after the cancelled New shows the document was left as it
    // was.
    const xml::Document open = xmlDoc;

    answers = {vbCancel};
    form->cmdNewClicked();
    EXPECT_TRUE(xmlDoc == open);
    EXPECT_EQ(sDocumentFilePath, path("documents/Saved.kv3Doc"));

    answers = {vbCancel};
    // Cancel at the Exit's save question keeps the editor loaded; that is the second save question
    // counted.
    emit form->cmdExit()->Click();
    EXPECT_NE(frmMain::Loaded(), nullptr) << "the program keeps running";
    EXPECT_EQ(saveQuestions(), 2);

    answers = {vbNo};
    // After No, Exit ends the program, which shows up here as a ProgramEnded exception.
    EXPECT_THROW(emit form->cmdExit()->Click(), ProgramEnded);
}

TEST_F(StartCommandsTest, UpdateStartsTheUtilityAndEndsOrStaysWhenItIsMissing) {
    // Records the programs the shell is asked to start while this test runs.
    ShellRecorder::Guard shell;
    start();
    // With the utility missing, Update shows only its own message and starts nothing.
    QFile::remove(path("nimbrel"));
    emit form->cmdUpdate()->Click();
    EXPECT_EQ(shown.size(), 1u) << "the update check's own message";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(shell->started.empty());

    WriteFile(path("nimbrel"), "#!/bin/sh\n");
    // Makes the stub executable for its owner; then Update starts it and the start window unloads.
    QFile::setPermissions(path("nimbrel"), QFile::permissions(path("nimbrel")) | QFile::ExeOwner);
    emit form->cmdUpdate()->Click();
    ASSERT_EQ(shell->started.size(), 1u);
    EXPECT_TRUE(shell->started[0].program.endsWith(QStringLiteral("nimbrel")));
    EXPECT_EQ(frmFirst::Loaded(), nullptr) << "the start window unloaded";
}

TEST_F(StartCommandsTest, UnloadingTheStartWindowUnloadsTheOthersWithoutAskingItself) {
    start();
    respondWith(path("documents/Saved.kv3Doc"));
    QTest::mouseClick(form->cmdEdit(), Qt::LeftButton);
    ASSERT_NE(frmMain::Loaded(), nullptr);
    // The editor's own unload ends the program after its save question.
    answers = {vbNo};
    EXPECT_THROW(form->Unload(), ProgramEnded);
    // Only one save question is counted: the start window's unload asks none of its own.
    EXPECT_EQ(saveQuestions(), 1);
}

} // namespace
} // namespace korvel::test
