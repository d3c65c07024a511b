/*
 * Tests the editor's file commands: save and save as, open, restore to the template, export to the
 * Word writer, the save question on close and exit, and the keyboard routes to the menus. The
 * fixture stands in for the user and the disk: `answers` and `dialogAnswers` hold the replies to
 * message boxes and file dialogs, `shown` and `dialogs` record what was put on screen, and
 * `written` records the files passed to the Word writer. SetAtomicWriteHook runs during the write
 * of the temporary file, so a test can throw there and simulate a failing disk. Most tests start
 * from openPanel or openSample and edit one paragraph with `edit`, so that there is unsaved work
 * for the command to act on.
 */
#include "EditorFileFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/forms/EndProgram.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace korvel::test {
namespace {

TEST_F(EditorFileTest, AskingWithoutAnEditorAsksNothingAndCreatesNone) {
    // With no editor loaded the question is not asked, no message is shown and no editor is
    // created, and the answer is No.
    EXPECT_EQ(frmMain::askSave(), vbNo);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(frmMain::Loaded(), nullptr);
}

TEST_F(EditorFileTest, AnUntitledDocumentAlwaysAsksForANameThenSavesInPlace) {
    openPanel();
    EXPECT_TRUE(sDocumentFilePath.endsWith(QStringLiteral("untitled.kv3Doc")));
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    // The edit makes P9 the one paragraph that was changed, which the Edited attributes below
    // show.
    edit(9, QStringLiteral("Changed text"));
    // The document is still untitled, so even Save opens the save dialog, starting in the
    // documents folder with the document filter.
    ASSERT_TRUE(editor->mnuFileSave_Click());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogCall::Save);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Saving Specification Template"));
    EXPECT_EQ(dialogs[0].filter, sFileFilter);
    EXPECT_EQ(QDir(dialogs[0].initDir).canonicalPath(),
              QDir(path(QStringLiteral("documents"))).canonicalPath());
    EXPECT_TRUE(editor->bSaved);
    EXPECT_EQ(editor->windowTitle(), target);
    EXPECT_EQ(sXMLFilePath, target);

    // Every paragraph carries Edited in the saved file.
    xml::Document saved = NewValidatingDocument();
    ASSERT_TRUE(saved.load(target));
    for (const auto& p :
         saved.documentElement().selectNodes(QStringLiteral("DocumentBody/Paragraph")))
        EXPECT_TRUE(p.hasAttribute(QStringLiteral("Edited")))
            << p.attributeText(QStringLiteral("ID")).toStdString();
    EXPECT_EQ(saved.nodeFromID(QStringLiteral("P9")).attributeText(QStringLiteral("Edited")),
              "True");
    EXPECT_EQ(saved.nodeFromID(QStringLiteral("P10")).attributeText(QStringLiteral("Edited")),
              "False");

    // The document now has a name, so this save writes it without a dialog.
    edit(10, QStringLiteral("Second change"));
    ASSERT_TRUE(editor->mnuFileSave_Click());
    EXPECT_EQ(dialogs.size(), 1u) << "a named document is saved without a dialog";
    EXPECT_TRUE(read(target).contains("Second change"));
}

// Paragraphs with and without Edited, one edited, and a level skip that ends
// the build: what the save writes, and what the Word writer is given, is the
// file below, byte for byte. The paragraphs the build read carry Edited
// (False unless they had one or were edited); the ones after the stop are
// written as they came.
TEST_F(EditorFileTest, TheSavedAndTheExportedFileCarryEditedAsReadAndEdited) {
    const QByteArray body =
        R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1" Edited="True"><Text>two</Text></Paragraph>
<Paragraph ID="P3" Level="3" Selected="0"><Text>three</Text></Paragraph>
<Paragraph ID="P4" Level="2" Selected="1" Edited="0"><Text>four</Text></Paragraph>
<Paragraph ID="P5" Level="4" Selected="1"><Text>five</Text><Help>h</Help></Paragraph>
<Paragraph ID="P6" Level="3" Selected="1"><Text>six</Text></Paragraph>
<Paragraph ID="P7" Level="1" Selected="1"><Text>seven</Text></Paragraph>
)";
    // Builds the expected body, with P1's text and Edited value as arguments. P2 keeps its True,
    // P4's Edited="0" comes out as False, and P3 and P5 gain False; P6 and P7 are written without
    // Edited.
    const auto expected = [](const char* p1Text, const char* p1Edited) {
        return QByteArray(R"(
    <Paragraph ID="P1" Level="1" Selected="1" Edited=")") +
               p1Edited + R"(">
      <Text>)" + p1Text +
               R"(</Text>
    </Paragraph>
    <Paragraph ID="P2" Level="2" Selected="1" Edited="True">
      <Text>two</Text>
    </Paragraph>
    <Paragraph ID="P3" Level="3" Selected="0" Edited="False">
      <Text>three</Text>
    </Paragraph>
    <Paragraph ID="P4" Level="2" Selected="1" Edited="False">
      <Text>four</Text>
    </Paragraph>
    <Paragraph ID="P5" Level="4" Selected="1" Edited="False">
      <Text>five</Text>
      <Help>h</Help>
    </Paragraph>
    <Paragraph ID="P6" Level="3" Selected="1">
      <Text>six</Text>
    </Paragraph>
    <Paragraph ID="P7" Level="1" Selected="1">
      <Text>seven</Text>
    </Paragraph>
  )";
    };
    // Returns the bytes between the body tags; 14 is the length of "<DocumentBody>", so the slice
    // starts right after the opening tag.
    const auto bodyOf = [this](const QString& file) {
        const QByteArray bytes = read(file);
        const qsizetype from = bytes.indexOf("<DocumentBody>") + 14;
        return bytes.mid(from, bytes.indexOf("</DocumentBody>") - from);
    };
    const QString target = path(QStringLiteral("documents/edited.kv3Doc"));

    openXml(body);
    dialogAnswers = {target};
    ASSERT_TRUE(editor->mnuFileSave_Click());
    EXPECT_EQ(bodyOf(target), expected("one", "False")) << "opened and saved";

    // The document is loaded again so that the save above does not carry over into the export
    // case.
    openXml(body);
    edit(1, QStringLiteral("one changed"));
    dialogAnswers = {target};
    // The export saves first, through the same dialog answer, and then gives the saved file to the
    // Word writer, whose input is checked byte for byte.
    editor->ExportToWord();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(bodyOf(written[0]), expected("one changed", "True")) << "opened and written";
}

TEST_F(EditorFileTest, CancelAndRefusedNamesWriteNothingAndChangeNothing) {
    openPanel();
    edit(9, QStringLiteral("Changed text"));
    const QString caption = editor->windowTitle();
    // An empty answer stands for Cancel in the dialog.
    dialogAnswers = {QString()};
    EXPECT_FALSE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty()) << "Cancel is silent";
    // An upper-case extension is refused just like a different extension, so the check is
    // case-sensitive.
    for (const char* name : {"documents/site.KV3DOC", "documents/site.xml"}) {
        shown.clear();
        dialogAnswers = {path(QString::fromLatin1(name))};
        EXPECT_FALSE(editor->mnuFileSaveAs_Click());
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(name))));
        ASSERT_EQ(shown.size(), 1u) << name;
        EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("The specification was not saved")));
    }
    EXPECT_FALSE(editor->bSaved);
    EXPECT_EQ(editor->windowTitle(), caption);
    // No file of any name was written into the documents folder.
    EXPECT_EQ(QDir(path(QStringLiteral("documents"))).entryList(QDir::Files).size(), 0);
}

TEST_F(EditorFileTest, YesWhoseSaveWasCancelledKeepsTheWork) {
    openPanel();
    edit(9, QStringLiteral("Unsaved work"));
    answers = {vbYes};
    dialogAnswers = {QString()};
    // Yes saves, and with the save dialog cancelled the whole question counts as Cancel, so the
    // caller must not go on.
    EXPECT_EQ(frmMain::askSave(), vbCancel);
    EXPECT_FALSE(editor->bSaved);
    EXPECT_EQ(
        xmlDoc.nodeFromID(QStringLiteral("P9")).selectSingleNode(QStringLiteral("Text")).text(),
        QStringLiteral("Unsaved work"));
    // Only the first message matters here: the question itself and its Yes/No/Cancel buttons.
    EXPECT_EQ(shown[0].prompt,
              QStringLiteral("Do you want to save the specification before you exit?"));
    EXPECT_EQ(shown[0].style, vbYesNoCancel | vbQuestion);
}

TEST_F(EditorFileTest, NoDropsTheChangesByReloadingThePanelTemplate) {
    openPanel();
    edit(9, QStringLiteral("Unsaved work"));
    answers = {vbNo};
    // No discards the edit by reloading the panel template, which also clears the document path
    // and marks the document saved.
    EXPECT_EQ(frmMain::askSave(), vbNo);
    EXPECT_TRUE(editor->bSaved);
    EXPECT_TRUE(sDocumentFilePath.isEmpty());
    EXPECT_NE(
        xmlDoc.nodeFromID(QStringLiteral("P9")).selectSingleNode(QStringLiteral("Text")).text(),
        QStringLiteral("Unsaved work"));
    // The reload left nothing unsaved, so the second question is not shown and the message count
    // stays at one.
    EXPECT_EQ(frmMain::askSave(), vbNo) << "nothing left to ask";
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(EditorFileTest, NoWhoseTemplateNoLongerLoadsKeepsADocumentToSave) {
    openPanel();
    edit(9, QStringLiteral("Unsaved work"));
    // The panel template is replaced with XML that does not parse, so the reload that No starts
    // fails.
    WriteFile(sPanelTemplatePath, "<Doc><Unclosed>");
    answers = {vbNo};
    EXPECT_EQ(frmMain::askSave(), vbNo);
    // The first message is the save question, the second the load failure.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].prompt.startsWith(QStringLiteral("Your XML Document failed to load")));
    // Opening another file is then cancelled: the editor still has a document
    // behind its tree, and saving it writes what the tree shows.
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    ASSERT_TRUE(editor->mnuFileSaveAs_Click());
    EXPECT_TRUE(read(target).contains("Unsaved work"));
}

TEST_F(EditorFileTest, AnInterruptedSaveLeavesTheOldFileIntact) {
    openPanel();
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    ASSERT_TRUE(editor->mnuFileSave_Click());
    const QByteArray before = read(target);
    edit(9, QStringLiteral("Work in progress"));
    // The hook checks that the temporary file exists at the time of the throw, so the failure
    // happens after it was written and before it replaced the target.
    SetAtomicWriteHook([](const QString& temporary) {
        ASSERT_TRUE(QFile::exists(temporary));
        throw Error(61, QStringLiteral("Disk full"));
    });
    EXPECT_FALSE(editor->mnuFileSave_Click());
    EXPECT_EQ(read(target), before);
    // The folder holds only its placeholder and the first saved file.
    EXPECT_EQ(QDir(path(QStringLiteral("documents"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".keep", "site.kv3Doc"}))
        << "no temporary file is left behind";
    ASSERT_FALSE(shown.empty());
    // The error number and text reach the message in this format.
    EXPECT_EQ(shown.back().prompt, QStringLiteral("Unexpected error. Err 61 : Disk full"));
    EXPECT_FALSE(editor->bSaved);
}

TEST_F(EditorFileTest, AFailedWriteKeepsTheNameTheDocumentHad) {
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    const QString other = path(QStringLiteral("documents/other.kv3Doc"));
    const struct {
        const char* what;
        bool named; // saved under target before the failing write
        bool saveAs;
    } cases[] = {
        {"Save As of a named document", true, true},
        {"first Save of an untitled document", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openPanel();
        if (c.named) {
            dialogAnswers = {target};
            ASSERT_TRUE(editor->mnuFileSave_Click());
        }
        // The path, the document path and the caption are kept, so that a failed write can be seen
        // to leave them unchanged.
        const QString path0 = sDocumentFilePath, xml0 = sXMLFilePath,
                      caption = editor->windowTitle();
        edit(9, QStringLiteral("Work in progress"));
        SetAtomicWriteHook(
            [](const QString&) { throw Error(75, QStringLiteral("Permission denied")); });
        dialogAnswers = {other};
        // The dialog answer is `other`, so a failed save must not take on that name.
        EXPECT_FALSE(c.saveAs ? editor->mnuFileSaveAs_Click() : editor->mnuFileSave_Click());
        SetAtomicWriteHook(nullptr);
        EXPECT_EQ(sDocumentFilePath, path0);
        EXPECT_EQ(sXMLFilePath, xml0);
        EXPECT_EQ(editor->windowTitle(), caption);
        EXPECT_FALSE(editor->bSaved);

        // The next Save goes where the document was, or asks again when it had no name.
        dialogs.clear();
        dialogAnswers = {other};
        ASSERT_TRUE(editor->mnuFileSave_Click());
        // A named document is saved in place with no dialog; an untitled one still asks and is
        // saved as `other`.
        EXPECT_EQ(dialogs.size(), c.named ? 0u : 1u);
        EXPECT_TRUE(read(c.named ? target : other).contains("Work in progress"));
        // Both files and the editor are removed so that the next case starts from a new panel.
        QFile::remove(target);
        QFile::remove(other);
        editor->bCanExitApp = false;
        ASSERT_TRUE(editor->Unload());
    }
}

TEST_F(EditorFileTest, TheSaveDialogAddsTheExtensionToANameWithoutOne) {
    openPanel();
    // The answer has no extension; the save adds .kv3Doc and does not write the bare name.
    dialogAnswers = {path(QStringLiteral("documents/site"))};
    ASSERT_TRUE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(sDocumentFilePath, path(QStringLiteral("documents/site.kv3Doc")));
    EXPECT_TRUE(QFile::exists(sDocumentFilePath));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("documents/site"))));
}

TEST_F(EditorFileTest, AFailedOpenKeepsTheDocumentTheWindowShows) {
    openPanel();
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    ASSERT_TRUE(editor->mnuFileSave_Click());
    // The node count is kept to show that the failed open leaves the tree as it was.
    const int nodes = editor->tvTreeView()->Nodes().Count();
    const QString bad = path(QStringLiteral("documents/broken.kv3Doc"));
    // The file stops inside an open element, so it does not parse.
    WriteFile(bad, "<Doc><DocumentBody>");
    dialogAnswers = {bad};
    editor->mnuFileOpen_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("Your XML Document failed to load")));
    EXPECT_EQ(sDocumentFilePath, target);
    EXPECT_EQ(sXMLFilePath, target);
    EXPECT_EQ(editor->windowTitle(), target);
    EXPECT_EQ(editor->tvTreeView()->Nodes().Count(), nodes);

    // The tree and the document still belong together: an edit saves.
    shown.clear();
    edit(9, QStringLiteral("Edited after the failed open"));
    ASSERT_TRUE(editor->mnuFileSave_Click());
    // A message here would be a save error; its prompt is printed if one appears.
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
    EXPECT_TRUE(read(target).contains("Edited after the failed open"));
}

TEST_F(EditorFileTest, ExportStopsWhenTheSaveFails) {
    openPanel();
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    ASSERT_TRUE(editor->mnuFileSave_Click());
    edit(9, QStringLiteral("Newer work"));
    SetAtomicWriteHook([](const QString&) { throw Error(61, QStringLiteral("Disk full")); });
    // No answers the bracket question, so the export goes on to the save, which the hook makes
    // fail.
    answers = {vbNo};
    editor->ExportToWord();
    SetAtomicWriteHook(nullptr);
    EXPECT_TRUE(written.empty()) << "the older copy on disk is not the document";
    EXPECT_NE(editor->statusPanel1()->text(), QStringLiteral("MSWord File Ready."));
    ASSERT_FALSE(shown.empty());
    // shown[0] is the bracket question; shown[1] is the save error.
    EXPECT_EQ(shown[1].prompt, QStringLiteral("Unexpected error. Err 61 : Disk full"));
}

TEST_F(EditorFileTest, OpenShowsTheParserReportForAnUnparsableFile) {
    openPanel();
    // Marked saved, so Open goes straight to its dialog without asking to save first.
    editor->bSaved = true;
    const QString bad = path(QStringLiteral("documents/broken.kv3Doc"));
    WriteFile(bad, "<Doc><DocumentBody>");
    dialogAnswers = {bad};
    editor->mnuFileOpen_Click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, FileDialogCall::Open);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Open"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("Your XML Document failed to load")));

    // A good document opens in the editor, counted as file-opened.
    shown.clear();
    const QString good = path(QStringLiteral("documents/good.kv3Doc"));
    // A locale file from the test folder, copied under a .kv3Doc name, serves as a valid document.
    QFile::copy(path(QStringLiteral("Locales/USA/KN10.xml")), good);
    dialogAnswers = {good};
    editor->mnuFileOpen_Click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(editor->windowTitle(), good);
    EXPECT_EQ(sDocumentName, QStringLiteral("KN-10 Nurse Call Specification"));
    // Opening a file sets the start screen to 1 and the wizard step to N3.
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N3"));
}

TEST_F(EditorFileTest, RestoreReadsThePanelTemplateAndClearsTheEditedMark) {
    openPanel();
    edit(9, QStringLiteral("Changed"));
    ASSERT_TRUE(colParagraphs().Item(QStringLiteral("P9"))->Edited());
    // The context menu acts on the current row, so P9's row is made current first.
    grid().setRow(rowOf(9));
    // Through the context menu, as the engineer restores it.
    QAction* restore =
        editor->mnuFlex()->findChild<QAction*>(QStringLiteral("RestoreParagraphtoDefault"));
    ASSERT_NE(restore, nullptr);
    restore->trigger();
    const QString original =
        QStringLiteral("Product data for each component, with [manufacturer's datasheets] "
                       "[installation manuals].");
    EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), original);
    EXPECT_EQ(
        xmlDoc.nodeFromID(QStringLiteral("P9")).selectSingleNode(QStringLiteral("Text")).text(),
        original);
    EXPECT_FALSE(colParagraphs().Item(QStringLiteral("P9"))->Edited());
    // The restored paragraph is no longer marked edited, and its node shows picture 6.
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P9"))->Image(), 6);

    // A path with no file behind it, so the restore cannot find its template.
    sPanelTemplatePath = path(QStringLiteral("gone.xml"));
    editor->fnRestoreParagraphtoDefault();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().prompt, QStringLiteral("Unable to Find the Original Template File"));
}

TEST_F(EditorFileTest, ExportAsksAboutBracketsSavesAndHandsTheFileToTheWriter) {
    openPanel();
    // The panel text still has brackets, so the export asks first, and Cancel stops it.
    answers = {vbCancel};
    editor->ExportToWord();
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(shown[0].prompt.startsWith(
        QStringLiteral("There are still some brackets in the specification template.\n\n")));
    EXPECT_EQ(shown[0].title, QStringLiteral("Korvel"));

    answers = {vbYes};
    // Yes stops the export, sets the wizard step to N4 and writes nothing.
    editor->ExportToWord();
    EXPECT_EQ(sWizardStep, QStringLiteral("N4"));
    EXPECT_TRUE(written.empty());

    // Going on without saving: the source does not exist, which is reported.
    shown.clear();
    // No goes on past the bracket question; the dialog answer then cancels the save, so there is
    // no file to hand on and a "not generated" message appears.
    answers = {vbNo};
    dialogAnswers = {QString()};
    editor->ExportToWord();
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(editor->statusPanel1()->text().startsWith(QStringLiteral("MSWord File Ready.")));
    EXPECT_TRUE(
        shown.back().prompt.startsWith(QStringLiteral("The specification was not generated")));

    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    answers = {vbNo};
    dialogAnswers = {target};
    // With a saved file, the writer gets that path and the status names where the output went.
    editor->ExportToWord();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], target);
    EXPECT_TRUE(QFile::exists(target));
    // The status says where the document went.
    EXPECT_EQ(editor->statusPanel1()->text(), QStringLiteral("MSWord File Ready. Written to ") +
                                                  QDir::toNativeSeparators(writtenTo));

    // A writer that returns no output path means the status does not say the file is ready.
    frmMain::SetWordWriter([](const QString&) { return std::nullopt; });
    answers = {vbNo};
    editor->ExportToWord();
    EXPECT_FALSE(editor->statusPanel1()->text().startsWith(QStringLiteral("MSWord File Ready.")));
}

TEST_F(EditorFileTest, ClosingAndCancellingTheQuestionKeepsEverything) {
    openPanel();
    edit(9, QStringLiteral("Unsaved work"));
    const int nodes = editor->tvTreeView()->Nodes().Count();
    const long paragraphs = colParagraphs().Count();
    answers = {vbCancel};
    // Cancel in the save question stops Unload and leaves the editor, its tree, the model and the
    // unsaved text as they were.
    EXPECT_FALSE(editor->Unload());
    EXPECT_EQ(frmMain::Loaded(), editor);
    EXPECT_TRUE(bMainFormLoaded);
    EXPECT_EQ(editor->tvTreeView()->Nodes().Count(), nodes);
    EXPECT_EQ(colParagraphs().Count(), paragraphs);
    EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), QStringLiteral("Unsaved work"));

    // Back to the start window: the editor goes, the program does not end.
    answers = {vbNo};
    bool returned = false;
    // The callback records its argument; with lStartScreen set to 1 it is expected to be true.
    frmMain::SetReturnToStartWindow([&](bool panelTable) { returned = panelTable; });
    lStartScreen = 1;
    // Back with No asks once, then unloads the editor, empties the model and resets the wizard
    // step to N1.
    editor->Back_Click();
    frmMain::SetReturnToStartWindow(nullptr);
    EXPECT_TRUE(returned);
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_FALSE(bMainFormLoaded);
    EXPECT_EQ(colParagraphs().Count(), 0);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
}

TEST_F(EditorFileTest, ExitEndsTheProgramUnlessCancelled) {
    openPanel();
    edit(9, QStringLiteral("Unsaved work"));
    answers = {vbCancel};
    // Cancel keeps the program running with this editor still loaded.
    editor->mnuFileExit_Click();
    EXPECT_EQ(frmMain::Loaded(), editor);
    answers = {vbNo};
    // No leaves nothing to save, so Exit ends the program, seen here as the ProgramEnded
    // exception.
    EXPECT_THROW(editor->mnuFileExit_Click(), ProgramEnded);
}

// The file commands answer the desktop's usual shortcuts.
TEST_F(EditorFileTest, FileShortcutsTriggerTheirCommands) {
    openSample();
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    const struct {
        const char* action;
        QKeyCombination keys;
    } cases[] = {
        {"mnuFileNew", Qt::CTRL | Qt::Key_N},  {"mnuFileOpen", Qt::CTRL | Qt::Key_O},
        {"mnuFileSave", Qt::CTRL | Qt::Key_S}, {"mnuFileSaveAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {"mnuFileExit", Qt::CTRL | Qt::Key_Q},
    };
    for (const auto& c : cases) {
        auto* action = editor->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        // Only the routing of the keys is looked at here: the commands
        // themselves have their own tests.
        QObject::disconnect(action, &QAction::triggered, editor, nullptr);
        QSignalSpy triggered(action, &QAction::triggered);
        // The key goes to the editor window, which is active, so the window's shortcut routing is
        // what is tested.
        QTest::keyClick(editor, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1) << c.action;
    }
}

// Every menu and every command in it has an access key of its own.
TEST_F(EditorFileTest, MenusAndTheirCommandsHaveDistinctAccessKeys) {
    openSample();
    // The grid's context menu is checked together with the menu bar's menus.
    std::vector<QMenu*> menus{editor->mnuFlex()};
    QStringList titleKeys;
    for (QAction* top : editor->menuBar()->actions()) {
        // QKeySequence::mnemonic gives the key after the '&' in the text and an empty sequence
        // when there is none.
        const QString key = QKeySequence::mnemonic(top->text()).toString();
        EXPECT_FALSE(key.isEmpty()) << top->text().toStdString();
        EXPECT_FALSE(titleKeys.contains(key)) << top->text().toStdString();
        titleKeys << key;
        if (top->menu()) menus.push_back(top->menu());
    }
    for (QMenu* menu : menus) {
        QStringList keys;
        for (QAction* a : menu->actions()) {
            // Separators have no text and so no access key, and they are skipped.
            if (a->isSeparator()) continue;
            const QString key = QKeySequence::mnemonic(a->text()).toString();
            EXPECT_FALSE(key.isEmpty()) << a->text().toStdString();
            EXPECT_FALSE(keys.contains(key)) << a->text().toStdString();
            keys << key;
        }
    }
}

} // namespace
} // namespace korvel::test
