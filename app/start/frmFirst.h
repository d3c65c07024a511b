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

    // The controls, under their fixed names, for the tests to read.
    QLabel* imgLogo() const { return m_imgLogo; }
    QLabel* lblName() const { return m_lblName; }
    QWidget* line1() const { return m_line1; }
    ImageButton* cmdEdit() const { return m_cmdEdit; }
    ImageButton* cmdUpdate() const { return m_cmdUpdate; }
    QLabel* lblupdate() const { return m_lblupdate; }
    ImageButton* cmdHelp() const { return m_cmdHelp; }
    ImageButton* cmdExit() const { return m_cmdExit; }
    ImageButton* cmdBack() const { return m_cmdBack; }
    ImageButton* cmdNext() const { return m_cmdNext; }
    QLabel* lbProductLine() const { return m_lbProductLine; }
    ImageButton* cmdProductLine() const { return m_cmdProductLine; }
    ImageButton* lblProductLine() const { return m_lblProductLine; }
    QListWidget* cmbProductLine() const { return m_cmbProductLine; }
    ImageButton* cmdLocale() const { return m_cmdLocale; }
    QLabel* lbLocale() const { return m_lbLocale; }
    QListWidget* cmbLocale() const { return m_cmbLocale; }
    FlexGrid* fgFlexGrid() const { return m_fgFlexGrid; }
    ImageList* imgSelect() const { return m_imgSelect; }
    ImageList* ImgDatasheet() const { return m_ImgDatasheet; }
    ImageList* ImageList1() const { return m_ImageList1; }
    QProgressBar* pbar() const { return m_pbar; }
    QLabel* lblpbar() const { return m_lblpbar; }
    FileDialog* dlgCommonDialog() const { return m_dlgCommonDialog; }
    QPlainTextEdit* txBox() const { return m_txBox; }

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
    QLabel* m_imgLogo = nullptr;
    QLabel* m_lblName = nullptr;
    QWidget* m_line1 = nullptr;
    ImageButton* m_cmdEdit = nullptr;
    ImageButton* m_cmdUpdate = nullptr;
    QLabel* m_lblupdate = nullptr;
    ImageButton* m_cmdHelp = nullptr;
    ImageButton* m_cmdExit = nullptr;
    ImageButton* m_cmdBack = nullptr;
    ImageButton* m_cmdNext = nullptr;
    QLabel* m_lbProductLine = nullptr;
    ImageButton* m_cmdProductLine = nullptr;
    ImageButton* m_lblProductLine = nullptr;
    QListWidget* m_cmbProductLine = nullptr;
    ImageButton* m_cmdLocale = nullptr;
    QLabel* m_lbLocale = nullptr;
    QListWidget* m_cmbLocale = nullptr;
    FlexGrid* m_fgFlexGrid = nullptr;
    ImageList* m_imgSelect = nullptr;
    ImageList* m_ImgDatasheet = nullptr;
    ImageList* m_ImageList1 = nullptr;
    QProgressBar* m_pbar = nullptr;
    QLabel* m_lblpbar = nullptr;
    FileDialog* m_dlgCommonDialog = nullptr;
    QPlainTextEdit* m_txBox = nullptr;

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
