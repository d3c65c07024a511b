/*
 * Handles the start window's grid clicks and keys, the Next and Back steps through the question
 * screens, and the hand-overs to the editor. A mouse press, or Space or Enter, goes through
 * PressCell, which dispatches on the picture in the cell to SelectPanel, OpenDatasheetCell or
 * ToggleTick; ReleaseCell then restores a pressed face. Choosing a panel loads its template into
 * xmlDoc, switches lStartScreen and sWizardStep to the question screens and fills them. Next on
 * the last screen writes the ticks into the document through ApplyAnswers and opens the editor.
 * Back from the first screen, and New, return to screen 1 on the locale template.
 */
#include "app/start/frmFirst.h"

#include "app/core/FormHelpers.h"
#include "app/core/Inclusion.h"
#include "app/core/ModuleState.h"
#include "app/core/ShellOpen.h"
#include "app/core/Startup.h"
#include "app/core/XmlLoading.h"
#include "app/editor/EditorOperations.h"
#include "app/start/frmDatasheet.h"
#include "platform/common/AppPath.h"
#include "platform/common/Error.h"
#include "platform/common/FileStamp.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RedrawOff.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

namespace korvel {

namespace {

// Restores the default pointer however the handling ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---- presses in the grid ----------------------------------------------------

void frmFirst::fgFlexGrid_MouseDown(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {
    PressCell(fgFlexGrid()->MouseRow(), fgFlexGrid()->MouseCol());
}

// Makes the pressed cell current and acts on the picture there. Item 1 of each image list is the
// face that acts; item 2 is the pressed or ticked one. The datasheet name sits in column 5 of the
// datasheet row on screen 1 and in column 4 of the detail row on screen 2, as the fills write
// them. A tick toggles only in column 0.
void frmFirst::PressCell(int row, int col) {
    FlexGrid& grid = *fgFlexGrid();
    if (row < 0 || col < 0) return;
    grid.setRow(row);
    grid.setCol(col);
    const Picture shown = grid.CellPicture();
    if (shown.IsNull()) return;
    if (shown == imgSelect()->Item(1)) {
        SelectPanel(row);
    } else if (shown == ImgDatasheet()->Item(1) && lStartScreen == 1) {
        OpenDatasheetCell(5);
    } else if (shown == ImgDatasheet()->Item(1) && lStartScreen == 2) {
        OpenDatasheetCell(4);
    } else if (col == 0 && (shown == ImageList1()->Item(1) || shown == ImageList1()->Item(2))) {
        ToggleTick(row);
    }
}

void frmFirst::fgFlexGrid_MouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {
    ReleaseCell();
}

// Only the select and datasheet faces are swapped back; a tick keeps the face ToggleTick gave it.
// An empty grid has no current cell to read.
void frmFirst::ReleaseCell() {
    FlexGrid& grid = *fgFlexGrid();
    if (grid.Rows() == 0) return;
    const Picture shown = grid.CellPicture();
    if (shown.IsNull()) return;
    if (shown == imgSelect()->Item(2))
        grid.setCellPicture(imgSelect()->Item(1));
    else if (shown == ImgDatasheet()->Item(2))
        grid.setCellPicture(ImgDatasheet()->Item(1));
}

// ---- the grid by keyboard ----------------------------------------------------

bool frmFirst::IsActionCell(int row) const {
    // Only column 0 is tested, since every acting picture is placed there. A cell's picture is
    // read from the current cell, so the current row and column are saved and put back, leaving
    // the grid as it was.
    FlexGrid& grid = *fgFlexGrid();
    if (row < 0 || row >= grid.Rows() || grid.Cols() == 0) return false;
    const int oldRow = grid.Row(), oldCol = grid.Col();
    grid.setRow(row);
    grid.setCol(0);
    const Picture shown = grid.CellPicture();
    grid.setRow(oldRow);
    grid.setCol(oldCol);
    return !shown.IsNull() && (shown == imgSelect()->Item(1) || shown == ImgDatasheet()->Item(1) ||
                               shown == ImageList1()->Item(1) || shown == ImageList1()->Item(2));
}

// Scans from row from in the direction of step (1 or -1) for the first acting row, makes its
// column 0 current and scrolls it into view. Upward it sets the top row directly; downward it
// advances the top row one row at a time. For example, from 7 with step -1 it tests 7, 6, … 0. It
// returns false and leaves the current cell alone when no row acts.
bool frmFirst::MoveToActionCell(int from, int step) {
    FlexGrid& grid = *fgFlexGrid();
    for (int row = from; row >= 0 && row < grid.Rows(); row += step) {
        if (!IsActionCell(row)) continue;
        grid.setRow(row);
        grid.setCol(0);
        if (row < grid.TopRow()) grid.setTopRow(row);
        while (!grid.RowIsVisible(row) && grid.TopRow() < row)
            grid.setTopRow(grid.TopRow() + 1);
        return true;
    }
    return false;
}

bool frmFirst::ShowKeyboardCell(bool fromCurrentRow) {
    // Only a keyboard user needs the current cell marked; for the mouse the
    // box would only cover the pictures.
    fgFlexGrid()->setFocusRect(FlexGrid::FocusLight);
    // The style draws focus boxes after a keyboard's focus change only; a
    // click before the key took that away.
    setAttribute(Qt::WA_KeyboardFocusChange, true);
    // Already on an acting cell in column 0, so the cell is marked and the key may act on it.
    if (IsActionCell(fgFlexGrid()->Row()) && fgFlexGrid()->Col() == 0) return true;
    // The next cell that acts after the current row (where the mouse left it),
    // or the first one in view.
    const int row = fgFlexGrid()->Row();
    // Starting at the current row lets that row itself be chosen when only the column was off.
    // When nothing acts below it, the search runs upward.
    const int from = fromCurrentRow && fgFlexGrid()->RowIsVisible(row)
                         ? row
                         : std::max(fgFlexGrid()->TopRow(), 0);
    if (!MoveToActionCell(from, 1)) MoveToActionCell(from, -1);
    return false;
}

bool frmFirst::GridKeyPress(const QKeyEvent& key) {
    // Ctrl and Alt combinations return false, which leaves the key unhandled.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    FlexGrid& grid = *fgFlexGrid();
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The first key only shows where the keyboard stands.
        if (ShowKeyboardCell(true))
            MoveToActionCell(grid.Row() + (key.key() == Qt::Key_Up ? -1 : 1),
                             key.key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Home:
        ShowKeyboardCell(true);
        // Home and End mark the cell first and then go to the first or last acting row, so even
        // the first press moves.
        MoveToActionCell(0, 1);
        return true;
    case Qt::Key_End:
        ShowKeyboardCell(true);
        MoveToActionCell(grid.Rows() - 1, -1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A row has one cell to act on, in the first column.
        ShowKeyboardCell(true);
        return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key would otherwise select or toggle again on every repeat.
        if (key.isAutoRepeat()) return true;
        // A first press only marks the cell, as Up and Down do.
        if (!ShowKeyboardCell(true)) return true;
        // A press and a release, as a click on the cell gives them.
        PressCell(grid.Row(), 0);
        ReleaseCell();
        // The question screens may have taken the panel table's place.
        if (grid.hasFocus()) ShowKeyboardCell(false);
        return true;
    default:
        return false;
    }
}

// The clicked row is a panel's title row. Its description row, two rows down, holds the template's
// file name in column 5, so a click on row 3 reads TextMatrix(5, 5). The pressed face stays until
// ReleaseCell swaps it back.
void frmFirst::SelectPanel(int row) {
    FlexGrid& grid = *fgFlexGrid();
    grid.setCellPicture(imgSelect()->Item(2));
    cmbProductLine()->hide();
    if (row + 2 >= grid.Rows()) return;
    const QString name = grid.TextMatrix(row + 2, 5);
    if (name.isEmpty()) return;
    // Kept so that a refused template leaves sPanelTemplatePath as it was.
    const QString panelBefore = sPanelTemplatePath;
    sPanelTemplatePath = sLocalePath + QLatin1Char('/') + name + QStringLiteral(".xml");
    // The template must lie in the locale folder itself.
    if (!IsPlainFileName(name) || !QFileInfo::exists(sPanelTemplatePath)) {
        MsgBox(QStringLiteral("The panel specification template file ") + name +
                   QStringLiteral(".xml\nCould not find in the following directory:\n") +
                   sPanelTemplatePath + QStringLiteral("\nTry Nimbrel to download this file"),
               vbInformation | vbOKOnly);
        return;
    }
    QCoreApplication::processEvents();
    // Until the template proves usable the window keeps the locale template it
    // shows: a refused one must not empty the product-line list's table.
    const xml::Document shownDoc = xmlDoc;
    const QString shownPath = sXMLFilePath;
    const auto refuse = [&] {
        xmlDoc = shownDoc;
        sXMLFilePath = shownPath;
        sPanelTemplatePath = panelBefore;
    };
    xml::Document chosen;
    // Loaded into its own document, so a failed load leaves xmlDoc untouched.
    if (!fnLoadXMLDocumentInto(chosen, sPanelTemplatePath)) {
        refuse();
        return;
    }
    // fnCheckTemplateRevision is given no document, so the chosen template is made current before
    // it runs. Every refusal from here on puts the shown one back.
    xmlDoc = chosen;
    sXMLFilePath = sPanelTemplatePath;
    QString message;
    try {
        if (!fnCheckTemplateRevision(message)) {
            refuse();
            MsgBox(message, vbExclamation | vbOKOnly);
            return;
        }
    } catch (const std::exception& e) {
        refuse();
        MsgBox(QStringLiteral("The panel specification template ") + name +
                   QStringLiteral(".xml could not be checked: ") + DescribeError(e),
               vbExclamation | vbOKOnly);
        return;
    }
    // InitializeFlexGrid sets up the question-screen layout only when lStartScreen is 2, so the
    // screen is switched before the fill.
    lStartScreen = 2;
    sWizardStep = QStringLiteral("N2");
    bool started = false;
    RedrawOff redrawOff(grid, true);
    try {
        started = ShowQuestionScreens();
    } catch (const std::exception& e) {
        // When the editor is loaded, the chosen template stays current. Otherwise the locale
        // template and its panel table return.
        redrawOff.end();
        lStartScreen = 1;
        sWizardStep = QStringLiteral("N1");
        if (!EditorOperations::Loaded()) {
            refuse();
            RefillPanelTable();
        }
        LayoutControls();
        // A failed hand-over to the editor has already hidden the window.
        if (!isVisible()) Show();
        MsgBox(QStringLiteral("The question screens of ") + name +
                   QStringLiteral(".xml could not be shown: ") + DescribeError(e),
               vbExclamation | vbOKOnly);
        return;
    }
    redrawOff.end();
    if (!started) {
        // A template without question screens leaves the panel table in view, so
        // the window stays on screen 1 for its buttons, lists and clicks, and on
        // the locale template that table comes from.
        refuse();
        lStartScreen = 1;
        sWizardStep = QStringLiteral("N1");
    }
    QCoreApplication::processEvents();
    if (grid.Rows() > 0) grid.setTopRow(0);
    ShowWizard();
}

// The datasheet cell shows its pressed face while the datasheet opens; an empty name opens
// nothing. The current cell is set back to column 0 of the remembered row before the face is
// restored, so the face lands on the datasheet picture whatever cell the processed events left
// current.
void frmFirst::OpenDatasheetCell(int nameCol) {
    FlexGrid& grid = *fgFlexGrid();
    const int row = grid.Row();
    grid.setCellPicture(ImgDatasheet()->Item(2));
    const QString name = grid.TextMatrix(row, nameCol);
    if (!name.isEmpty()) frmDatasheet::OpenDatasheetOrOffer(name, this);
    QCoreApplication::processEvents();
    grid.setRow(row);
    grid.setCol(0);
    grid.setCellPicture(ImgDatasheet()->Item(1));
}

// Item 2 is the ticked face. The question is found by the ID in column 4 of its title row, and its
// Selected attribute follows the new face: 1 for ticked, 0 for not. When no question has that ID,
// only the face changes.
void frmFirst::ToggleTick(int row) {
    FlexGrid& grid = *fgFlexGrid();
    grid.setRow(row);
    grid.setCol(0);
    const bool ticked = grid.CellPicture() == ImageList1()->Item(2);
    grid.setCellPicture(ImageList1()->Item(ticked ? 1 : 2));
    xml::Node question = xmlDoc.nodeFromID(grid.TextMatrix(row, 4));
    if (!question.isNull())
        question.setAttribute(QStringLiteral("Selected"),
                              ticked ? QStringLiteral("0") : QStringLiteral("1"));
}

// ---- Next, Back and the answers ----------------------------------------------

void frmFirst::cmdNext_Click() {
    WaitCursor wait;
    try {
        if (xmlCurrentScreen.isNull())
            throw Error(errors::ObjectNotSet, QStringLiteral("Object variable not set"),
                        QStringLiteral("cmdNext_Click"));
        // Before the last screen, Next only moves on; the answers are applied once, from the last
        // screen.
        if (xmlCurrentScreen != xmlScreens.lastChild()) {
            xmlCurrentScreen = xmlCurrentScreen.nextSibling();
            PopulateFlexGridScreen2();
            return;
        }
        // The bar sits where Back is, with its label 1200 twips to its right, and repaint shows
        // both before the long hand-over.
        pbar()->setValue(10);
        lblpbar()->setText(StringTable::LoadResString(1124));
        Twips::SetLeft(*pbar(), Twips::Left(*cmdBack()));
        Twips::SetLeft(*lblpbar(), Twips::Left(*pbar()) + 1200);
        pbar()->show();
        lblpbar()->show();
        repaint();
        ApplyAnswers();
        OpenEditor(true);
    } catch (const std::exception& e) {
        pbar()->hide();
        lblpbar()->hide();
        MsgBox(QStringLiteral("cmdNext error ") + DescribeError(e));
    }
}

void frmFirst::ApplyAnswers() {
    const xml::Node questions =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentQuestions/Questions"));
    if (questions.isNull())
        throw Error(errors::ObjectNotSet, QStringLiteral("Object variable not set"),
                    QStringLiteral("ApplyAnswers"));
    // Exclusions first, so that a paragraph named under a ticked question as well
    // ends included.
    for (const bool includedPass : {false, true}) {
        // Pass one marks the paragraphs of every question whose Selected is not "1" with 2. Pass
        // two marks those of ticked questions with 1. A question without Selected is skipped in
        // both passes.
        for (const xml::Node& question : questions.childNodes()) {
            const std::optional<QString> selected =
                question.getAttribute(QStringLiteral("Selected"));
            if (!selected) continue;
            if ((*selected == QStringLiteral("1")) != includedPass) continue;
            const xml::Node related =
                question.selectSingleNode(QStringLiteral("RelatedParagraphs"));
            if (related.isNull())
                throw Error(errors::ObjectNotSet, QStringLiteral("Object variable not set"),
                            QStringLiteral("ApplyAnswers"));
            // The IDs are split at commas as they stand, with no trimming, so "p1, p2" passes "
            // p2" with its leading space.
            for (const QString& id : related.text().split(QLatin1Char(',')))
                SetSubtreeSelected(id, includedPass ? 1 : 2);
        }
    }
}

void frmFirst::cmdBack_Click() {
    if (xmlCurrentScreen.isNull()) return;
    // Before the first screen, Back only steps back.
    if (xmlCurrentScreen != xmlScreens.firstChild()) {
        xmlCurrentScreen = xmlCurrentScreen.previousSibling();
        PopulateFlexGridScreen2();
        return;
    }
    // Leaving the questions resets the bracket state. Cancel in the save question keeps
    // everything, the screen included.
    sBracketParagraphID.clear();
    lBracketStart = 1;
    if (AskEditorSave() == vbCancel) return;
    lStartScreen = 1;
    sWizardStep = QStringLiteral("N1");
    ShowWizard();
    SetCurrentCellAlignments();
    // The panel table is refilled from the locale template, and only when that template loads.
    sXMLFilePath = sLocaleTemplatePath;
    sDocumentFilePath.clear();
    if (fnLoadXMLDocument(sXMLFilePath)) {
        // The panel table is measured at its own column widths, not at those of
        // the question screen it replaces.
        LayoutControls();
        RefillPanelTable();
        LayoutControls();
    }
}

// Failures become a message, so Back, New and a refused panel carry on.
void frmFirst::RefillPanelTable() {
    try {
        PopulateFlexGridScreen1(ListText(cmbProductLine()));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("The panel table could not be filled: ") + DescribeError(e),
               vbExclamation | vbOKOnly);
    }
}

// Starts over on screen 1. The grid stays hidden while the locale template reloads, and the panel
// fill shows it again only when it finds product lines. Unlike Back, this also refills the
// product-line list and resets the title.
void frmFirst::cmdNewClicked() {
    sBracketParagraphID.clear();
    lBracketStart = 1;
    if (AskEditorSave() == vbCancel) return;
    fgFlexGrid()->hide();
    lStartScreen = 1;
    sWizardStep = QStringLiteral("N1");
    ShowWizard();
    SetCurrentCellAlignments();
    LayoutControls();
    sXMLFilePath = sLocaleTemplatePath;
    sDocumentFilePath.clear();
    setWindowTitle(sAppTitle);
    if (fnLoadXMLDocument(sXMLFilePath)) {
        PopulateProductLineCombo();
        RefillPanelTable();
        LayoutControls();
    }
    repaint();
}

// ---- the editor ---------------------------------------------------------------

void frmFirst::OpenEditor(bool showProgress) {
    // A null editor throws to the caller.
    EditorOperations* editor = EditorOperations::Load();
    if (!editor)
        throw Error(errors::ObjectNotSet, QStringLiteral("The editor window could not be loaded"),
                    QStringLiteral("OpenEditor"));
    // The bar steps through 50, 75 and 100 around the editor's load only when the Next path shows
    // it.
    if (showProgress) {
        pbar()->setValue(50);
        pbar()->setValue(75);
    }
    editor->LoadMainForm();
    if (showProgress) pbar()->setValue(100);
    // The editor is shown before this window hides, and the wizard step moves to N3.
    editor->EditorForm().Show();
    editor->EditorForm().repaint();
    sWizardStep = QStringLiteral("N3");
    ShowWizard();
    if (showProgress) {
        lblpbar()->hide();
        pbar()->hide();
    }
    Hide();
}

void frmFirst::cmdEdit_Click() {
    cmbProductLine()->hide();
    try {
        dlgCommonDialog()->DialogTitle = QStringLiteral("Open");
        dlgCommonDialog()->Filter = sFileFilter;
        dlgCommonDialog()->InitDir = AppPath() + QStringLiteral("/documents");
        // With CancelError set, Cancel arrives as an Error numbered DialogCancelled, which is
        // caught below without a message.
        dlgCommonDialog()->CancelError = true;
        const QString chosen = dlgCommonDialog()->ShowOpen(this);
        // Only an existing file whose name fnIsDocFileName accepts goes on.
        if (chosen.isEmpty() || !fnIsDocFileName(chosen) || !QFileInfo(chosen).isFile()) return;
        // A document that does not load leaves the panel table on the locale template.
        const FileStamp stamp = FileStamp::Of(chosen);
        xml::Document opened;
        if (!fnLoadXMLDocumentInto(opened, chosen)) return;
        EditorOperations::TakeOpenedDocument(opened, chosen, stamp);
        OpenEditor(false);
    } catch (const Error& e) {
        if (e.Number() == errors::DialogCancelled) return;
        MsgBox(QStringLiteral("Unexpected error. Err %1 : ").arg(e.Number()) + e.Description());
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("Unexpected error. Err 0 : ") + DescribeError(e));
    }
}

} // namespace korvel
