#pragma once

#include "app/start/StartOperations.h"
#include "platform/forms/Form.h"
#include "platform/xml/XmlNode.h"

#include <QString>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;

namespace korvel {

class FileDialog;
class FlexGrid;
class ImageButton;
class ImageList;

// The start window: locale and product line, the panel table (screen 1) and the
// panel's question screens (screen 2), from which the prepared specification
// goes to the editor. The editor and the guide come back here; the guide
// reaches it through StartOperations.
class frmFirst : public Form, public StartOperations {
    Q_OBJECT
public:
    explicit frmFirst(QWidget* parent = nullptr);
    ~frmFirst() override;

    // The loaded start window, or null.
    static frmFirst* Loaded();
    Form& StartForm() override { return *this; }
    QString LocaleChosen() const override;

    // Used by the locale switch, the editor's New and Back and the guide's
    // Previous Step.
    void cmdNewClicked() override;
    void cmdBack_Click();
    void cmdNext_Click();
    void PopulateLocaleCombo();
    void PopulateProductLineCombo();
    void InitializeFlexGrid();
    void PopulateFlexGridScreen1(const QString& stProductLine);
    void SetUpdateButtonState(bool available);
    // Places the controls for the window's size and the screen shown.
    void LayoutControls();
    // The narrowest window, in pixels, that holds the top bar beside the
    // logo and the program's name (the minimum width unless the screen is
    // narrower); known after a layout.
    int NarrowestWidth() const { return m_narrowestWidth; }

    // Row colours of the product line last filled, decimal colour values.
    QString sR1Color, sR2Color, sR3Color, sR4Color, sR5Color, sR6Color;
    // The question screens of the loaded panel template and the one shown.
    xml::Node xmlScreens;
    xml::Node xmlCurrentScreen;

    // Controls, under the fixed names other windows and the tests reach them by.
    QLabel* imgLogo = nullptr;
    QLabel* lblName = nullptr;
    QWidget* line1 = nullptr;
    ImageButton* cmdEdit = nullptr;
    ImageButton* cmdUpdate = nullptr;
    QLabel* lblupdate = nullptr;
    ImageButton* cmdHelp = nullptr;
    ImageButton* cmdExit = nullptr;
    ImageButton* cmdBack = nullptr;
    ImageButton* cmdNext = nullptr;
    QLabel* lbProductLine = nullptr;
    ImageButton* cmdProductLine = nullptr;
    ImageButton* lblProductLine = nullptr;
    QListWidget* cmbProductLine = nullptr;
    ImageButton* cmdLocale = nullptr;
    QLabel* lbLocale = nullptr;
    QListWidget* cmbLocale = nullptr;
    FlexGrid* fgFlexGrid = nullptr;
    ImageList* imgSelect = nullptr;
    ImageList* ImgDatasheet = nullptr;
    ImageList* ImageList1 = nullptr;
    QProgressBar* pbar = nullptr;
    QLabel* lblpbar = nullptr;
    FileDialog* dlgCommonDialog = nullptr;
    QPlainTextEdit* txBox = nullptr;

    // The text of a list: its selected entry, empty when none is.
    static QString ListText(const QListWidget* list);

    // Event handlers, reachable for the window's own wiring.
    void cmbLocale_Click();
    void cmbProductLine_Click();
    void fgFlexGrid_MouseDown(int button, int shift, double x, double y);
    void fgFlexGrid_MouseUp(int button, int shift, double x, double y);
    void cmdEdit_Click();
    void cmdUpdate_Click();
    void cmdHelp_Click();
    void cmdExit_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Sizes the list pictures and the labels of the top bar to their texts.
    void FitTopBar();
    void connectEvents();
    void SetCurrentCellAlignments();
    // A name that stays inside the folder it is looked up in: no separator and
    // no parent step.
    static bool IsPlainFileName(const QString& name);
    // Selecting from code runs the same handling as a click.
    void SelectListEntry(QListWidget* list, int index);

    // Image buttons.
    void ButtonDown(ImageButton* button);
    void ButtonUp(ImageButton* button);
    void HoverOver(ImageButton* button);
    void HoverBackground();
    void ShowFace(ImageButton* button, int position);
    bool ShowsUpdatesAvailable() const;

    // Grid fills.
    void SetScreenTwoColumns();
    void AdjustRowHeightToText(int row, int col);
    bool ShowQuestionScreens();
    // After the editor hands back to the question screen: the same screen of
    // the current document.
    void RebindQuestionScreens();
    // Fills the panel table for the chosen product line; a failure is reported.
    void RefillPanelTable();
    void PopulateFlexGridScreen2();
    void ApplyAnswers();

    // Grid clicks: a press on a cell and the release after it.
    void PressCell(int row, int col);
    void ReleaseCell();
    // The grid by keyboard: Up, Down, Home and End move between the cells that
    // act on a click, Space and Enter click the current one.
    bool IsActionCell(int row) const;
    bool MoveToActionCell(int from, int step);
    // Marks the current cell, first moved onto a cell that acts (the next one
    // after the current row, or the first in view); true when it stood on one.
    bool ShowKeyboardCell(bool fromCurrentRow);
    bool GridKeyPress(const QKeyEvent& key);
    void SelectPanel(int row);
    void OpenDatasheetCell(int nameCol);
    void ToggleTick(int row);

    // Hand-over to the editor of what xmlDoc holds.
    void OpenEditor(bool showProgress);
    int AskEditorSave();

    bool m_checkingUpdates = false;
    int m_narrowestWidth = 0;
};

} // namespace korvel
