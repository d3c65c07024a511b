// The engineer's work survives the in-place box, the file commands and text
// that a document cannot hold.
#include "EditorFileFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/frmHeaderFooter.h"
#include "platform/common/XmlText.h"
#include "platform/controls/TreeView.h"
#include "platform/forms/EndProgram.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <functional>

namespace korvel::test {
namespace {

class EditorWorkKeptTest : public EditorFileTest {
protected:
    QString textOf(const xml::Document& doc, long number) {
        return doc.nodeFromID(QStringLiteral("P%1").arg(number))
            .selectSingleNode(QStringLiteral("Text"))
            .text();
    }
    QString docText(long number) { return textOf(xmlDoc, number); }
    // The saved file as the program's Open reads it.
    xml::Document reopen(const QString& file) {
        xml::Document doc = NewValidatingDocument();
        EXPECT_TRUE(doc.load(file)) << doc.parseError().reason.toStdString();
        return doc;
    }
    // Opens the in-place box over the paragraph and types into it, leaving it open.
    void typeInto(long number, const QString& typed) {
        clickCell(rowOf(number), 2);
        ASSERT_TRUE(editor->txBox()->isVisible());
        QTest::keyClicks(editor->txBox(), typed);
    }
    // A panel template saved under a name of its own, so that Save asks nothing.
    QString namedPanel() {
        openPanel();
        const QString target = path(QStringLiteral("documents/site.kv3Doc"));
        dialogAnswers = {target};
        EXPECT_TRUE(editor->mnuFileSave_Click());
        dialogs.clear();
        return target;
    }
    void closeEditor() {
        if (frmMain* open = frmMain::Loaded()) {
            open->bSaved = true;
            open->bCanExitApp = false;
            open->Unload();
        }
    }
};

TEST(XmlCharactersOnlyTest, DropsWhatXmlForbidsAndKeepsEverythingElse) {
    const struct {
        const char* what;
        QString in;
        QString out;
    } cases[] = {
        {"vertical tab and form feed", QStringLiteral("a\vb\fc"), QStringLiteral("abc")},
        {"NUL and the other C0 controls", QString(QChar(0)) + QStringLiteral("x\x01\x1F"),
         QStringLiteral("x")},
        {"tab, line feed and carriage return", QStringLiteral("a\tb\nc\rd"),
         QStringLiteral("a\tb\nc\rd")},
        {"U+FFFE and U+FFFF", QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + "b",
         QStringLiteral("ab")},
        {"lone high and low surrogates", QStringLiteral("a") + QChar(0xD800) + "b" + QChar(0xDC00),
         QStringLiteral("ab")},
        {"a high surrogate at the end", QStringLiteral("a") + QChar(0xDBFF), QStringLiteral("a")},
        {"a pair outside the basic plane", QString::fromUcs4(U"a\U0001F525b"),
         QString::fromUcs4(U"a\U0001F525b")},
        {"DEL, C1 controls and U+FFFD", QStringLiteral("\x7F") + QChar(0x85) + QChar(0xFFFD),
         QStringLiteral("\x7F") + QChar(0x85) + QChar(0xFFFD)},
        {"plain text", QStringLiteral("Zone 1 [sounders] [strobes]."),
         QStringLiteral("Zone 1 [sounders] [strobes].")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlCharactersOnly(c.in), c.out) << c.what;
}

// Every writer of paragraph and property text drops what the document cannot
// hold, so Save writes a file that opens again.
TEST_F(EditorWorkKeptTest, TextTheDocumentCannotHoldIsDroppedByEveryWriter) {
    openPanel();
    const QString vt = QStringLiteral("\v");
    // Pasted into the in-place box, as a word processor's line break comes.
    clickCell(rowOf(9), 2);
    editor->txBox()->selectAll();
    editor->txBox()->insertPlainText(QStringLiteral("Pasted") + vt + QStringLiteral("line"));
    QTest::keyClick(editor->txBox(), Qt::Key_Return);
    // Through the text channel, as the Bracket Wizard writes.
    editor->txBox()->setText(QStringLiteral("Chosen") + vt + QChar(0xFFFF) +
                             QStringLiteral("text"));
    editor->UpdateTextinFlexGrid(QStringLiteral("P10"));
    editor->fnUpdateXMLDomText(QStringLiteral("P10"));
    editor->fnUpdateTreeText(QStringLiteral("P10"));
    // A new paragraph committed from its pending row.
    grid().setRow(rowOf(10));
    editor->AddParagraph_Click();
    ASSERT_TRUE(editor->txBox()->isVisible());
    editor->txBox()->setText(QStringLiteral("New") + QChar(0xD800) + QStringLiteral("paragraph"));
    QTest::keyClick(editor->txBox(), Qt::Key_Return);
    // Header and footer.
    frmHeaderFooter dialog;
    ASSERT_TRUE(dialog.Load());
    // A line break there becomes a blank (header and footer are one line);
    // other characters the document cannot hold are dropped.
    dialog.cmbHeader()->setEditText(QStringLiteral("SECTION") + QChar(0x01) + QStringLiteral(" 1"));
    dialog.cmbFooter()->setEditText(QStringLiteral("F") + QChar(0xFFFF) + QStringLiteral("1"));
    dialog.cmdOK_Click();

    EXPECT_EQ(docText(9), QStringLiteral("Pastedline"));
    EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), QStringLiteral("Pastedline"));
    EXPECT_EQ(colParagraphs().Item(QStringLiteral("P9"))->Text(), QStringLiteral("Pastedline"));
    EXPECT_EQ(docText(10), QStringLiteral("Chosentext"));
    EXPECT_TRUE(editor->tvTreeView()
                    ->Nodes()
                    .Item(QStringLiteral("P10"))
                    ->Text()
                    .endsWith(QStringLiteral("Chosentext")));
    QString added;
    for (const auto& [id, p] : colParagraphs())
        if (p->Text().startsWith(QStringLiteral("New"))) added = p->Text();
    EXPECT_EQ(added, QStringLiteral("Newparagraph"));

    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    ASSERT_TRUE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
    const xml::Document saved = reopen(target);
    EXPECT_EQ(textOf(saved, 9), QStringLiteral("Pastedline"));
    EXPECT_EQ(
        saved.selectSingleNode(QStringLiteral("KorvelDocument/DocumentProperties/Header")).text(),
        QStringLiteral("SECTION 1"));
    EXPECT_EQ(
        saved.selectSingleNode(QStringLiteral("KorvelDocument/DocumentProperties/Footer")).text(),
        QStringLiteral("F1"));
}

// The last guard: a document that would not load again is not written, and
// the good file on the disk stays.
TEST_F(EditorWorkKeptTest, SaveRefusesADocumentThatWouldNotLoadAgain) {
    const QString target = namedPanel();
    const QByteArray good = read(target);
    const auto folderEntries = [&target] {
        return QFileInfo(target).dir().entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QStringList entriesBefore = folderEntries();
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"a character XML forbids, written past the editor",
         [&] {
             xmlDoc.nodeFromID(QStringLiteral("P9"))
                 .selectSingleNode(QStringLiteral("Text"))
                 .setText(QStringLiteral("Bad\vtext"));
         }},
        {"an element the document type does not allow",
         [&] {
             xmlDoc.documentElement()
                 .selectSingleNode(QStringLiteral("DocumentBody"))
                 .appendChild(xmlDoc.createElement(QStringLiteral("Stray")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openPanel();
        sDocumentFilePath = target;
        c.spoil();
        editor->bSaved = false;
        shown.clear();
        EXPECT_FALSE(editor->mnuFileSave_Click());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].prompt.startsWith(
            QStringLiteral("The specification was not saved: the document would not load again")))
            << shown[0].prompt.toStdString();
        EXPECT_EQ(read(target), good);
        EXPECT_EQ(folderEntries(), entriesBefore) << "no copy is left beside the file";
        EXPECT_FALSE(editor->bSaved);
        closeEditor();
    }
    // A file that could not be written either: the document's own fault is
    // the one reported.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    openPanel();
    sDocumentFilePath = target;
    cases[0].spoil();
    editor->bSaved = false;
    shown.clear();
    EXPECT_FALSE(editor->mnuFileSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(
        QStringLiteral("The specification was not saved: the document would not load again")))
        << shown[0].prompt.toStdString();
    EXPECT_EQ(read(target), good);
    EXPECT_EQ(folderEntries(), entriesBefore);
    closeEditor();
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Whatever is still open in the in-place box is written by the commands that
// save, and asked about by those that close or replace the document.
TEST_F(EditorWorkKeptTest, EveryFileCommandFirstCommitsTheOpenBox) {
    const QString other = path(QStringLiteral("documents/other.kv3Doc"));
    const struct {
        const char* what;
        bool asks; // the save question comes up (and is answered Yes)
        std::function<void()> run;
    } cases[] = {
        {"Ctrl+S", false,
         [this] { QTest::keyClick(editor->txBox(), Qt::Key_S, Qt::ControlModifier); }},
        {"Save", false, [this] { editor->mnuFileSave_Click(); }},
        {"Save As onto its own name", false,
         [this] {
             dialogAnswers = {sDocumentFilePath};
             editor->mnuFileSaveAs_Click();
         }},
        {"File > Exit", true, [this] { EXPECT_THROW(editor->mnuFileExit_Click(), ProgramEnded); }},
        {"the window's close", true,
         [this] {
             editor->bCanExitApp = false;
             editor->close();
         }},
        {"Open", true,
         [this, other] {
             dialogAnswers = {other};
             editor->mnuFileOpen_Click();
         }},
        {"New", true, [this] { editor->mnuFileNew_Click(); }},
        {"Back", true, [this] { editor->Back_Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = namedPanel();
        QFile::copy(target, other);
        editor->activateWindow();
        typeInto(9, QStringLiteral(" TYPED"));
        shown.clear();
        answers = {vbYes};
        c.run();
        QApplication::processEvents();
        EXPECT_TRUE(read(target).contains(" TYPED")) << "the file holds what was typed";
        EXPECT_EQ(!shown.empty() &&
                      shown[0].prompt.startsWith(QStringLiteral("Do you want to save")),
                  c.asks);
        closeEditor();
        QFile::remove(target);
        QFile::remove(other);
    }
}

// The open edit counts for the brackets left: one that takes out the last
// "[" generates without the Bracket Wizard's question.
TEST_F(EditorWorkKeptTest, GenerationCountsTheBracketsWithTheOpenEditIn) {
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>Pick [a] [b].</Text></Paragraph>)");
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    dialogAnswers = {target};
    clickCell(rowOf(1), 2);
    editor->txBox()->selectAll();
    QTest::keyClicks(editor->txBox(), QStringLiteral("Pick a."));
    shown.clear();
    editor->ExportToWord();
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(read(target).contains("Pick a."));
}

// Clicking into a paragraph and out again, typing nothing, changes nothing;
// an edit keeps the paragraph's tabs.
TEST_F(EditorWorkKeptTest, TheBoxHoldsTheParagraphsOwnTextAndAnUntouchedBoxWritesNothing) {
    openXml(
        R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>Zone	1	sounders</Text></Paragraph>
<Paragraph ID="P2" Level="1" Selected="1"><Text>Second</Text></Paragraph>)");
    const QString tabbed = QStringLiteral("Zone\t1\tsounders");
    ASSERT_EQ(docText(1), tabbed);
    editor->bSaved = true;
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"Enter", [this] { QTest::keyClick(editor->txBox(), Qt::Key_Return); }},
        {"a click on another paragraph", [this] { clickCell(rowOf(2), 2); }},
        {"a commit", [this] { editor->fgflexgrid_LeaveCell(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        clickCell(rowOf(1), 2);
        ASSERT_TRUE(editor->txBox()->isVisible());
        EXPECT_EQ(editor->txBox()->Text(), tabbed);
        w.leave();
        EXPECT_FALSE(editor->txBox()->isVisible() && editor->txBox()->Tag() == QLatin1String("P1"));
        EXPECT_EQ(docText(1), tabbed);
        EXPECT_TRUE(editor->bSaved);
        EXPECT_FALSE(colParagraphs().Item(QStringLiteral("P1"))->Edited());
        editor->txbox_KeyDown(27, 0);
    }
    typeInto(1, QStringLiteral("All "));
    QTest::keyClick(editor->txBox(), Qt::Key_Return);
    EXPECT_EQ(docText(1), QStringLiteral("All ") + tabbed);
    EXPECT_FALSE(editor->bSaved);
}

// An opened document is its own original: Restore reads its file, and the
// save question's No reloads it, whatever panel was chosen earlier.
TEST_F(EditorWorkKeptTest, OpenForgetsThePanelTemplateChosenEarlier) {
    const QString target = namedPanel();
    edit(9, QStringLiteral("Site text"));
    ASSERT_TRUE(editor->mnuFileSave_Click());
    dialogAnswers = {target};
    editor->bSaved = true;
    editor->mnuFileOpen_Click();
    EXPECT_TRUE(sPanelTemplatePath.isEmpty());
    edit(9, QStringLiteral("Later text"));
    grid().setRow(rowOf(9));
    editor->fnRestoreParagraphtoDefault();
    EXPECT_EQ(docText(9), QStringLiteral("Site text"));
    EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), QStringLiteral("Site text"));

    // The No of the question reloads the opened file: every Save still works.
    edit(9, QStringLiteral("Dropped"));
    answers = {vbNo};
    EXPECT_EQ(frmMain::askSave(), vbNo);
    EXPECT_EQ(docText(9), QStringLiteral("Site text"));
    shown.clear();
    editor->bSaved = false;
    EXPECT_TRUE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
}

// Open that stops (Cancel, a file that does not load) leaves the screen and
// the document together, with the work still unsaved.
TEST_F(EditorWorkKeptTest, OpenThatStopsLeavesScreenAndDocumentAgreeing) {
    const QString broken = path(QStringLiteral("documents/broken.kv3Doc"));
    WriteFile(broken, "<Doc><DocumentBody>");
    const struct {
        const char* what;
        QString answer;
    } cases[] = {{"Cancel", QString()}, {"a file that does not load", broken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openPanel();
        edit(9, QStringLiteral("Unsaved work"));
        answers = {vbNo};
        dialogAnswers = {c.answer};
        shown.clear();
        editor->mnuFileOpen_Click();
        for (const auto& s : shown)
            EXPECT_FALSE(s.prompt.startsWith(QStringLiteral("Do you want to save")));
        EXPECT_EQ(docText(9), QStringLiteral("Unsaved work"));
        EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), QStringLiteral("Unsaved work"));
        EXPECT_FALSE(editor->bSaved);
        closeEditor();
    }
    // A file that loads: asked, and No shows the new document.
    const QString target = namedPanel();
    edit(9, QStringLiteral("Unsaved work"));
    answers = {vbNo};
    dialogAnswers = {target};
    shown.clear();
    editor->mnuFileOpen_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(docText(9), QStringLiteral("Unsaved work"));
    EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), colParagraphs().Item(QStringLiteral("P9"))->Text());
}

// Opening the document's own file again after saving the work into it shows
// the work, and the next Save asks nothing.
TEST_F(EditorWorkKeptTest, OpeningTheSavedFileAgainShowsWhatTheSaveWrote) {
    const QString target = namedPanel();
    edit(9, QStringLiteral("Saved on the way"));
    answers = {vbYes};
    dialogAnswers = {target};
    shown.clear();
    editor->mnuFileOpen_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(docText(9), QStringLiteral("Saved on the way"));
    EXPECT_EQ(grid().TextMatrix(rowOf(9), 2), QStringLiteral("Saved on the way"));
    edit(9, QStringLiteral("Later"));
    shown.clear();
    EXPECT_TRUE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
}

TEST_F(EditorWorkKeptTest, SaveAddsTheExtensionAndRefusesOnlyOtherKindsOfDocument) {
    openPanel();
    const struct {
        const char* typed;
        const char* written; // nullptr: refused
    } cases[] = {
        {"Harbour Rev.B", "Harbour Rev.B.kv3Doc"},
        {"Spec 2.1 final", "Spec 2.1 final.kv3Doc"},
        {"trailing.", "trailing.kv3Doc"},
        {"plain", "plain.kv3Doc"},
        {"own.kv3Doc", "own.kv3Doc"},
        {"other case.KV3DOC", nullptr},
        {"template.xml", nullptr},
        {"letter.DOCX", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        dialogAnswers = {path(QStringLiteral("documents/") + QString::fromUtf8(c.typed))};
        const bool saved = editor->mnuFileSaveAs_Click();
        EXPECT_EQ(saved, c.written != nullptr);
        if (c.written) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(sDocumentFilePath,
                      path(QStringLiteral("documents/") + QString::fromUtf8(c.written)));
            EXPECT_TRUE(QFile::exists(sDocumentFilePath));
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(
                shown[0].prompt.startsWith(QStringLiteral("The specification was not saved")));
        }
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("documents/Harbour Rev.B"))));

    // The name the extension makes is asked about before it is replaced.
    const QString existing = path(QStringLiteral("documents/Harbour Rev.B.kv3Doc"));
    const QByteArray before = read(existing);
    edit(9, QStringLiteral("Newer"));
    for (const int answer : {vbNo, vbYes}) {
        shown.clear();
        answers = {answer};
        dialogAnswers = {path(QStringLiteral("documents/Harbour Rev.B"))};
        EXPECT_EQ(editor->mnuFileSaveAs_Click(), answer == vbYes);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("already exists")));
        EXPECT_EQ(read(existing).contains("Newer"), answer == vbYes);
        if (answer == vbNo) {
            EXPECT_EQ(read(existing), before);
            EXPECT_FALSE(editor->bSaved);
        }
    }
}

// Another program (or copy) wrote the file since it was opened or saved here:
// Save asks before it writes over that work.
TEST_F(EditorWorkKeptTest, SaveAsksBeforeOverwritingAFileChangedSince) {
    const QString target = namedPanel();
    edit(9, QStringLiteral("First save"));
    ASSERT_TRUE(editor->mnuFileSave_Click());
    shown.clear();
    edit(9, QStringLiteral("Second save"));
    ASSERT_TRUE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty()) << "a file only this window wrote is saved without a question";

    // Another copy saves onto the file.
    QByteArray theirs = read(target);
    theirs.replace("Second save", "Their work");
    WriteFileAtomically(target, theirs);
    edit(9, QStringLiteral("Mine"));
    answers = {vbNo};
    EXPECT_FALSE(editor->mnuFileSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("was changed by another program")));
    EXPECT_EQ(shown[0].style & 0xF, vbYesNo);
    EXPECT_EQ(read(target), theirs);
    EXPECT_FALSE(editor->bSaved);
    EXPECT_EQ(docText(9), QStringLiteral("Mine"));

    // The same question on every later Save until one is allowed.
    shown.clear();
    answers = {vbYes};
    EXPECT_TRUE(editor->mnuFileSave_Click());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(read(target).contains("Mine"));
    shown.clear();
    edit(9, QStringLiteral("Mine again"));
    EXPECT_TRUE(editor->mnuFileSave_Click());
    EXPECT_TRUE(shown.empty());

    // An opened file is remembered as it was read.
    closeEditor();
    openPanel();
    dialogAnswers = {target};
    editor->bSaved = true;
    editor->mnuFileOpen_Click();
    ASSERT_EQ(sDocumentFilePath, target);
    WriteFileAtomically(target, read(target));
    edit(9, QStringLiteral("After open"));
    shown.clear();
    answers = {vbNo};
    EXPECT_FALSE(editor->mnuFileSave_Click());
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
} // namespace korvel::test
