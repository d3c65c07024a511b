// The commands on the open specification as a whole: the save question, Save,
// Save As, Open, New, Back, Exit, restoring a paragraph from its template, and
// the toolbar.
#include "app/editor/frmMain.h"

#include "app/core/FormHelpers.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/core/Startup.h"
#include "app/core/XmlLoading.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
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

QString documentsFolder() {
    return AppPath() + QStringLiteral("/documents");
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
    if (!fnIsDocFileName(chosen)) {
        MsgBox(QStringLiteral("The specification was not saved: the file name \"") +
                   QFileInfo(chosen).fileName() +
                   QStringLiteral("\" does not end with the extension ") + sDocExtension +
                   QStringLiteral("."),
               vbOKOnly | vbExclamation);
        return std::nullopt;
    }
    return chosen;
}

void reportUnexpected(const std::exception& e) {
    const auto* err = dynamic_cast<const Error*>(&e);
    MsgBox(QStringLiteral("Unexpected error. Err ") + QString::number(err ? err->Number() : 0) +
           QStringLiteral(" : ") + DescribeError(e));
}

} // namespace

int frmMain::askSave() {
    frmMain* editor = Loaded();
    if (!editor || editor->tvTreeView->Nodes().Count() == 0 || editor->bSaved) return vbNo;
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

void frmMain::MarkUnsaved() {
    if (frmMain* editor = Loaded()) editor->bSaved = false;
}

bool frmMain::saveDocument(const QString& dialogTitle) {
    try {
        QString target = sDocumentFilePath;
        if (!dialogTitle.isEmpty()) {
            const auto name = askForName(this, dialogTitle);
            if (!name) return false;
            target = *name;
        }
        if (target.isEmpty()) return false;
        WriteEditedFlags();
        xmlDoc.save(target);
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
    for (const auto& [id, p] : colParagraphs()) {
        if (id == QLatin1String("P0")) continue;
        xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull())
            throw Error(errors::ObjectNotSet,
                        QStringLiteral("The paragraph ") + id +
                            QStringLiteral(" has no element in the document."),
                        QStringLiteral("WriteEditedFlags"));
        element.setAttribute(QStringLiteral("Edited"), fnEditedToText(p->Edited()));
    }
}

void frmMain::mnuFileOpen_Click() {
    try {
        if (askSave() == vbCancel) return;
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
        xml::Document opened;
        if (!fnLoadXMLDocumentInto(opened, chosen)) return;
        xmlDoc = opened;
        sXMLFilePath = chosen;
        sDocumentFilePath = chosen;
        setWindowTitle(chosen);
        fgFlexGrid->setRows(1);
        fgFlexGrid->Clear();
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
    txBox->setText(QString());
    txBox->hide();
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
        const long number = fgFlexGrid->RowData(fgFlexGrid->Row());
        if (number == 0) return;
        const QString id = QStringLiteral("P") + QString::number(number);
        txBox->setText(QString());
        txBox->hide();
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
        txBox->setText(text);
        txBox->setTag(id);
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

void frmMain::SetReturnToStartWindow(std::function<void(bool panelTable)> handler) {
    g_returnToStart = std::move(handler);
}

void frmMain::SetWordWriter(std::function<std::optional<QString>(const QString& xmlFile)> writer) {
    g_wordWriter = std::move(writer);
}

void frmMain::ExportToWord() {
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
        statusPanel1->setText(QStringLiteral("Saving Specification Template..."));
        // The writer reads the file: after a cancelled or failed save it would
        // hold an older copy, or none, and the status would claim a document
        // that does not show the work.
        if (!mnuFileSave_Click()) {
            MsgBox(QStringLiteral("The specification was not generated: it has not been saved."),
                   vbOKOnly | vbExclamation);
            statusPanel1->setText(QStringLiteral("The MSWord file was not created."));
            return;
        }
        statusPanel1->setText(QStringLiteral("Exporting Specification to MSWord. Please Wait..."));
        const std::optional<QString> written =
            g_wordWriter ? g_wordWriter(sXMLFilePath) : std::nullopt;
        if (!written) {
            statusPanel1->setText(QStringLiteral("The MSWord file was not created."));
            return;
        }
        // The document lives in the temporary folder: say where, so that it
        // can be found again once its window is closed.
        statusPanel1->setText(written->isEmpty()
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
    Form* dialog = FormRegistry::Load(QStringLiteral("FormatsDialog"));
    if (!dialog) return;
    dialog->Show(vbModal);
    QPointer<Form> alive(dialog);
    if (alive && alive->property("isOK").toBool()) RefreshParagraphNumbers();
}

} // namespace korvel
