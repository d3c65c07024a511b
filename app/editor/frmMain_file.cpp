// The commands on the open specification as a whole: the save question, Save,
// Save As, Open, New, Back, Exit, restoring a paragraph from its template, and
// the toolbar.
#include "app/editor/frmMain.h"

#include "app/core/FormHelpers.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/core/Startup.h"
#include "app/core/XmlLoading.h"
#include "platform/common/AppPath.h"
#include "platform/common/AtomicFile.h"
#include "platform/common/Error.h"
#include "platform/common/FileStamp.h"
#include "platform/common/StringTable.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace korvel {

namespace {

std::function<void(bool)> g_returnToStart;
std::function<std::optional<QString>(const QString&)> g_wordWriter;

// The document's file as it was when the document was read from it or last
// written to it: a file that changed since was written by someone else.
struct {
    QString path;
    FileStamp stamp;
} g_documentFile;

// Remembers the state of the document's file when it was read or written.
void DocumentFileRead(const QString& path, const FileStamp& stamp) {
    g_documentFile = {path, stamp};
}

QString documentsFolder() {
    return AppPath() + QStringLiteral("/documents");
}

// Names of the kinds of document the program knows besides its own: a name
// ending with one of them is not meant as a specification document.
bool isOtherKnownKind(const QString& name) {
    const QString suffix = QFileInfo(name).suffix();
    return suffix.compare(sDocExtension, Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0;
}

// The name a Save or Save As dialog gave, or nothing after Cancel or a name
// that is no specification document (which is reported: the work is not saved).
std::optional<QString> askForName(QWidget* owner, const QString& title) {
    FileDialog dialog;
    dialog.DialogTitle = title;
    dialog.CancelError = true;
    dialog.Filter = sFileFilter;
    dialog.InitDir = documentsFolder();
    dialog.DefaultExt = sDocExtension;
    QString chosen;
    try {
        chosen = dialog.ShowSave(owner);
    } catch (const Error& e) {
        if (e.Number() == errors::DialogCancelled) return std::nullopt;
        throw;
    }
    if (fnIsDocFileName(chosen)) return chosen;
    if (isOtherKnownKind(chosen)) {
        MsgBox(QStringLiteral("The specification was not saved: the file name \"") +
                   QFileInfo(chosen).fileName() +
                   QStringLiteral("\" does not end with the extension ") + sDocExtension +
                   QStringLiteral("."),
               vbOKOnly | vbExclamation);
        return std::nullopt;
    }
    // A dot inside a name ("Harbour Rev.B") is part of the name: the
    // document's extension follows it.
    chosen += (chosen.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + sDocExtension;
    // The dialog asked about replacing the name typed, not this one.
    if (QFileInfo::exists(chosen) &&
        MsgBox(QStringLiteral("The file \"") + QFileInfo(chosen).fileName() +
                   QStringLiteral("\" already exists.\n\nDo you want to replace it?"),
               vbYesNo | vbExclamation | vbDefaultButton2) != vbYes)
        return std::nullopt;
    return chosen;
}

void reportUnexpected(const std::exception& e) {
    const auto* err = dynamic_cast<const Error*>(&e);
    MsgBox(QStringLiteral("Unexpected error. Err ") + QString::number(err ? err->Number() : 0) +
           QStringLiteral(" : ") + DescribeError(e));
}

} // namespace

int EditorOperations::askSave() {
    frmMain* editor = frmMain::Loaded();
    if (!editor || editor->tvTreeView()->Nodes().Count() == 0) return vbNo;
    // What is still open in the in-place box is part of the work asked about.
    if (!editor->CommitOpenEdit()) return vbCancel;
    if (editor->bSaved) return vbNo;
    const int answer =
        MsgBox(QStringLiteral("Do you want to save the specification before you exit?"),
               vbYesNoCancel | vbQuestion);
    if (answer == vbCancel) return vbCancel;
    if (answer == vbYes) {
        // A save that was cancelled or wrote nothing keeps the work: the caller
        // must not go on as if it were saved.
        if (!editor->mnuFileSave_Click()) return vbCancel;
        editor->bSaved = true;
        return vbYes;
    }
    editor->bSaved = true;
    if (!sPanelTemplatePath.isEmpty()) sDocumentFilePath.clear();
    // A file that no longer loads leaves the document as it is rather than an
    // empty one behind the editor's tree.
    xml::Document reloaded;
    if (fnLoadXMLDocumentInto(reloaded, !sPanelTemplatePath.isEmpty() ? sPanelTemplatePath
                                                                      : sDocumentFilePath))
        xmlDoc = reloaded;
    return vbNo;
}

bool frmMain::mnuFileSave_Click() {
    const bool untitled = sDocumentFilePath.isEmpty() ||
                          sDocumentFilePath.endsWith(sDefaultFileName, Qt::CaseSensitive);
    return saveDocument(untitled ? QStringLiteral("Saving Specification Template") : QString());
}

bool frmMain::mnuFileSaveAs_Click() {
    return saveDocument(QStringLiteral("Save As"));
}

void EditorOperations::MarkUnsaved() {
    if (frmMain* editor = frmMain::Loaded()) editor->bSaved = false;
}

void EditorOperations::TakeOpenedDocument(const xml::Document& opened, const QString& path,
                                          const FileStamp& stamp) {
    xmlDoc = opened;
    sXMLFilePath = path;
    sDocumentFilePath = path;
    // The document is its own original now: a restore reads this file, and
    // the save question's No reloads it, not a panel template chosen earlier.
    sPanelTemplatePath.clear();
    DocumentFileRead(path, stamp);
}

bool frmMain::saveDocument(const QString& dialogTitle) {
    if (!CommitOpenEdit()) return false;
    try {
        QString target = sDocumentFilePath;
        if (!dialogTitle.isEmpty()) {
            const auto name = askForName(this, dialogTitle);
            if (!name) return false;
            target = *name;
        }
        if (target.isEmpty()) return false;
        if (target == g_documentFile.path) {
            const FileStamp now = FileStamp::Of(target);
            if (now.exists && now != g_documentFile.stamp &&
                MsgBox(QStringLiteral("The file \"") + QFileInfo(target).fileName() +
                           QStringLiteral("\" was changed by another program or window since "
                                          "this specification was opened or last saved.\n\n"
                                          "Do you want to overwrite it with the specification "
                                          "shown here?"),
                       vbYesNo | vbExclamation | vbDefaultButton2) != vbYes)
                return false;
        }
        WriteEditedFlags();
        const QByteArray bytes = xmlDoc.saveBytes();
        // The copy is written and brought to the disk while the bytes are
        // checked; it replaces the file only once they pass.
        std::optional<AtomicFileWrite> write(std::in_place, target, bytes);
        // A file that would not load again would lose the whole specification
        // to the program: the good file on the disk stays instead.
        xml::Document reread = NewValidatingDocument();
        if (!reread.wouldLoadBytesOfFile(bytes, target)) {
            write.reset();
            MsgBox(QStringLiteral("The specification was not saved: the document would not load "
                                  "again (") +
                       reread.parseError().reason.trimmed() + QStringLiteral("). The file \"") +
                       QFileInfo(target).fileName() + QStringLiteral("\" was left as it was."),
                   vbOKOnly | vbExclamation);
            return false;
        }
        write->commit();
        DocumentFileRead(target, FileStamp::Of(target));
        // Only a written file names the document: after a failure the next
        // Save goes where the document was, or asks again.
        sDocumentFilePath = target;
        setWindowTitle(sDocumentFilePath);
        sXMLFilePath = sDocumentFilePath;
        bSaved = true;
        return true;
    } catch (const std::exception& e) {
        reportUnexpected(e);
        return false;
    }
}

void frmMain::WriteEditedFlags() {
    fnWriteEditedOfReadElements(xmlDoc);
    for (const auto& [id, p] : colParagraphs()) {
        if (id == QLatin1String("P0")) continue;
        xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull())
            throw Error(errors::ObjectNotSet,
                        QStringLiteral("The paragraph ") + id +
                            QStringLiteral(" has no element in the document."),
                        QStringLiteral("WriteEditedFlags"));
        // Most flags hold their value already: the byte write leaves those as
        // they are and sets the rest as setAttribute would.
        element.setAttributeBytes("Edited", fnEditedToBytes(p->Edited()));
    }
}

void frmMain::mnuFileOpen_Click() {
    try {
        if (!CommitOpenEdit()) return;
        FileDialog dialog;
        dialog.DialogTitle = QStringLiteral("Open");
        dialog.CancelError = true;
        dialog.Filter = sFileFilter;
        dialog.InitDir = documentsFolder();
        QString chosen;
        try {
            chosen = dialog.ShowOpen(this);
        } catch (const Error& e) {
            if (e.Number() == errors::DialogCancelled) return;
            throw;
        }
        if (!fnIsDocFileName(chosen) || !QFileInfo::exists(chosen)) return;
        // A file that does not load leaves the window on the document it shows.
        FileStamp stamp = FileStamp::Of(chosen);
        xml::Document opened;
        if (!fnLoadXMLDocumentInto(opened, chosen)) return;
        // Asked only once another document is there to take this one's
        // place: a No that drops the changes is always followed by the
        // rebuild from the new document.
        const int answer = askSave();
        if (answer == vbCancel) return;
        if (answer == vbYes && QFileInfo(chosen) == QFileInfo(sDocumentFilePath)) {
            // The save has just written the chosen file: what it read before is old.
            stamp = FileStamp::Of(chosen);
            opened = xml::Document();
            if (!fnLoadXMLDocumentInto(opened, chosen)) return;
        }
        TakeOpenedDocument(opened, chosen, stamp);
        setWindowTitle(chosen);
        fgFlexGrid()->setRows(1);
        fgFlexGrid()->Clear();
        update();
        LoadMainForm();
        sWizardStep = QStringLiteral("N3");
        ShowWizard();
        lStartScreen = 1;
    } catch (const std::exception& e) {
        reportUnexpected(e);
    }
}

void frmMain::mnuFileNew_Click() {
    if (askSave() == vbCancel) return;
    lStartScreen = 1;
    sWizardStep = QStringLiteral("N1");
    ShowWizard();
    sDocumentFilePath.clear();
    if (g_returnToStart) g_returnToStart(true);
    bCanExitApp = false;
    Unload();
}

bool frmMain::Back_Click() {
    // What was typed into the in-place box is kept, as leaving its cell keeps it.
    if (!CommitOpenEdit()) return false;
    QCoreApplication::processEvents();
    if (askSave() == vbCancel) return false;
    bCanExitApp = false;
    if (lStartScreen == 1) {
        sWizardStep = QStringLiteral("N1");
        if (g_returnToStart) g_returnToStart(true);
    } else {
        if (g_returnToStart) g_returnToStart(false);
        sWizardStep = QStringLiteral("N2");
        ShowWizard();
    }
    Unload();
    return true;
}

void frmMain::mnuFileExit_Click() {
    if (askSave() != vbCancel) UnloadAllFormsAndEnd();
}

void frmMain::fnRestoreParagraphtoDefault() {
    try {
        const long number = fgFlexGrid()->RowData(fgFlexGrid()->Row());
        if (number == 0) return;
        const QString id = QStringLiteral("P") + QString::number(number);
        txBox()->setText(QString());
        txBox()->hide();
        const QString templateFile =
            !sPanelTemplatePath.isEmpty() ? sPanelTemplatePath : sDocumentFilePath;
        if (!QFileInfo::exists(templateFile)) {
            StringTable::Register(1132,
                                  QStringLiteral("Unable to Find the Original Template File"));
            MsgBox(StringTable::LoadResString(1132));
            return;
        }
        xml::Document original = NewValidatingDocument();
        if (!original.load(templateFile)) {
            MsgBox(ParseErrorReport(original.parseError()), vbOKOnly | vbExclamation);
            return;
        }
        const QString text =
            original.nodeFromID(id).selectSingleNode(QStringLiteral("Text")).text();
        if (text.isEmpty()) return;
        // Looked up before anything changes, so a failure leaves the paragraph as it was.
        std::shared_ptr<Paragraph> p = colParagraphs().Item(id);
        txBox()->setText(text);
        txBox()->setTag(id);
        UpdateTextinFlexGrid(id);
        fnUpdateXMLDomText(id);
        p->setEdited(false);
        fnUpdateTreeText(id);
        RefreshTreeNodeCheckBoxes();
    } catch (const std::exception&) {
    }
}

void frmMain::tbToolBar_ButtonClick(const QString& key) {
    try {
        if (key == QLatin1String("Back"))
            Back_Click();
        else if (key == QLatin1String("New"))
            mnuFileNew_Click();
        else if (key == QLatin1String("Open"))
            mnuFileOpen_Click();
        else if (key == QLatin1String("Save"))
            mnuFileSave_Click();
        else if (key == QLatin1String("Header"))
            mnuHeaderFooter_Click();
        else if (key == QLatin1String("Word"))
            ExportToWord();
        else if (key == QLatin1String("Help"))
            ShowWizard();
    } catch (const std::exception&) {
    }
}

void EditorOperations::SetReturnToStartWindow(std::function<void(bool panelTable)> handler) {
    g_returnToStart = std::move(handler);
}

void EditorOperations::SetWordWriter(
    std::function<std::optional<QString>(const QString& xmlFile)> writer) {
    g_wordWriter = std::move(writer);
}

void frmMain::ExportToWord() {
    // The brackets are counted, and the file written, with the open edit in.
    if (!CommitOpenEdit()) return;
    try {
        if (Form* guide = FormRegistry::Find(QStringLiteral("frmWiz"))) guide->Hide();
        if (!fnIsBarcketwizardFinished()) {
            const int answer = MsgBox(QStringLiteral("There are still some brackets in the "
                                                     "specification template.\n\nClick on 'Yes' if "
                                                     "would you like to run 'Bracket Wizard' "
                                                     "or\n\nclick on 'No' to continue generating "
                                                     "the specification in MSWord Format."),
                                      vbYesNoCancel | vbQuestion, QStringLiteral("Korvel"));
            if (answer == vbCancel) return;
            if (answer == vbYes) {
                sWizardStep = QStringLiteral("N4");
                ShowWizard();
                return;
            }
        }
        statusPanel1()->setText(QStringLiteral("Saving Specification Template..."));
        // The writer reads the file: after a cancelled or failed save it would
        // hold an older copy, or none, and the status would claim a document
        // that does not show the work.
        if (!mnuFileSave_Click()) {
            MsgBox(QStringLiteral("The specification was not generated: it has not been saved."),
                   vbOKOnly | vbExclamation);
            statusPanel1()->setText(QStringLiteral("The MSWord file was not created."));
            return;
        }
        statusPanel1()->setText(
            QStringLiteral("Exporting Specification to MSWord. Please Wait..."));
        const std::optional<QString> written =
            g_wordWriter ? g_wordWriter(sXMLFilePath) : std::nullopt;
        if (!written) {
            statusPanel1()->setText(QStringLiteral("The MSWord file was not created."));
            return;
        }
        // The document lives in the temporary folder: say where, so that it
        // can be found again once its window is closed.
        statusPanel1()->setText(written->isEmpty()
                                    ? QStringLiteral("MSWord File Ready.")
                                    : QStringLiteral("MSWord File Ready. Written to ") +
                                          QDir::toNativeSeparators(*written));
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

void frmMain::mnuHeaderFooter_Click() {
    if (Form* dialog = FormRegistry::Load(QStringLiteral("frmHeaderFooter"))) dialog->Show(vbModal);
}

void frmMain::mnuSelectFormat_Click() {
    const QString before = oMasterFormats ? oMasterFormats->SelectedFormat() : QString();
    Form* dialog = FormRegistry::Load(QStringLiteral("FormatsDialog"));
    if (!dialog) return;
    dialog->Show(vbModal);
    QPointer<Form> alive(dialog);
    if (alive && alive->property("isOK").toBool()) RefreshParagraphNumbersForFormat(before);
}

} // namespace korvel
