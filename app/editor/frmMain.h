#pragma once

#include "app/editor/EditorOperations.h"
#include "platform/common/Colors.h"
#include "platform/controls/TreeNode.h"
#include "platform/forms/Form.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QToolBar;

namespace korvel {

class FlexGrid;
class ImageList;
class OutlineRefresh;
struct InclusionReport;
class Paragraph;
class RichTextBox;
class TreeView;
class SplitterBar;
struct FileStamp;
namespace xml {
class Document;
class Node;
} // namespace xml

// The editor: the open specification as a paragraph tree beside a grid of
// numbered paragraphs, with the help text of the selected paragraph under the
// grid. Texts are edited in place in the grid; the context menu adds, inserts
// and deletes paragraphs. The other windows reach it through EditorOperations.
class frmMain : public Form, public EditorOperations {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The loaded editor, or null.
    static frmMain* Loaded();
    Form& EditorForm() override { return *this; }

    // Unloading ends the program when true (Back and New clear it first).
    bool bCanExitApp = true;
    // No unsaved changes.
    bool bSaved = false;

    // The controls, under their fixed names; the ones the other windows work
    // on come through EditorOperations, the rest are read by the tests.
    FlexGrid* fgFlexGrid() const final { return m_fgFlexGrid; }
    RichTextBox* txBox() const final { return m_txBox; }
    TreeView* tvTreeView() const final { return m_tvTreeView; }
    QPlainTextEdit* lbHelp() const { return m_lbHelp; }
    ImageList* ImageList1() const { return m_ImageList1; }
    QToolBar* tbToolBar() const { return m_tbToolBar; }
    QStatusBar* sbStatusBar() const { return m_sbStatusBar; }
    QLabel* statusPanel1() const { return m_statusPanel1; }
    QWidget* picTitles() const { return m_picTitles; }
    const std::array<QLabel*, 2>& lblTitle() const { return m_lblTitle; }
    SplitterBar* imgSplitter() const { return m_imgSplitter; }
    SplitterBar* imgSplitter2() const { return m_imgSplitter2; }
    QWidget* picSplitter() const { return m_picSplitter; }
    QWidget* picSplitter2() const { return m_picSplitter2; }
    QMenu* mnuFlex() const { return m_mnuFlex; }
    // Refits every row once the grid's columns have kept their new widths
    // for a moment (a resize or a splitter drag).
    QTimer* tmrRowRefit() const { return m_tmrRowRefit; }

    // Document load, tree and grid.
    void LoadMainForm() override;
    void fnGetParagraphNodeDetails(Paragraph& p);
    void RefreshTreeNodeCheckBoxes();
    // What RefreshTreeNodeCheckBoxes does, for the nodes of the paragraphs
    // given, the selected node and the root only: the others cannot change.
    void RefreshTreeNodeCheckBoxes(const QStringList& ids) override;
    // A click on a tree picture: toggles the paragraph's inclusion and
    // repaints what it changed.
    void ToggleInclusion(const QString& id);
    void UpdateFGRowColor(int rowNumber);
    void UpdateAllFGRowColors();
    void RefreshParagraphNumbers();
    // The same labels after the children of parentID changed from
    // fromChildID on (the child added, or the one after the child removed;
    // empty when none follows). Gives the row after the last one it
    // renumbered, or -1 where it renumbered every row.
    int RefreshParagraphNumbers(const QString& parentID, const QString& fromChildID);
    // The same for each parent and child in document order, in one pass.
    int RefreshParagraphNumbers(const std::vector<std::pair<QString, QString>>& places);
    // The same labels after the selected master format changed from before.
    void RefreshParagraphNumbersForFormat(const QString& before);
    void AutoSizeFlexGridRow(int row, int col);
    int fnGetNodeCheckImage(const QString& id);
    bool fnHasBrackets(const QString& id);
    OleColor fnGetNodeBackColor(const QString& id);
    void ClearParagraphCollection();

    // Selection and in-place editing.
    void tvTreeView_NodeClick(const TreeNodePtr& node);
    void setGridHighlight(const QString& pID);
    void fnSelectTreeNode(const QString& key) override;
    void fgflexgrid_LeaveCell() override;
    void txbox_KeyDown(int keyCode, int shift);
    void fnUpdateXMLDomText(const QString& id) override;
    void fnUpdateTreeText(const QString& id) override;
    bool fnIsBarcketwizardFinished() override;
    // Commits an open in-place edit or pending row, as leaving its cell does;
    // a failure is reported and gives false.
    bool CommitOpenEdit();

    // Layout.
    // Places toolbar and status bar and lays the window out at its size.
    void LayoutNow();
    void SizeControls(double& X);
    void SizeControls2(double Y);

    // Structure edits.
    void AddParagraph_Click();
    void InsertSubParagraph_Click();
    void DeleteParagraph_Click() override;
    std::shared_ptr<Paragraph> fnAddaNewParagraphNode(const QString& InsertAfterID,
                                                      const QString& parentPID, bool nextLevel,
                                                      const QString& newText);
    void fnInserNewNodetoTreeView(Paragraph& parentP, Paragraph& newP, int how);
    bool fnDeleteParagraphNode();
    void RemoveParagraphFromFlexGridandTreeView(Paragraph& aPar);
    void UpdateTextinFlexGrid(const QString& ParagraphID) override;

    // File commands.
    // Both give true when the file was written.
    bool mnuFileSave_Click() override;
    bool mnuFileSaveAs_Click();
    void mnuFileOpen_Click();
    void mnuFileNew_Click();
    // False when the save question was cancelled and the editor stays.
    bool Back_Click() override;
    void mnuFileExit_Click();
    void WriteEditedFlags();
    void fnRestoreParagraphtoDefault() override;
    void ExportToWord() override;
    void mnuHeaderFooter_Click();
    void mnuSelectFormat_Click();
    // A new, independent catalogue browser on ProductCatalogURL for every click.
    void mnuOnlineProductCatalog_Click();
    void mnuHelpWizard_Click();
    void mnuHelpAbout_Click();
    void tbToolBar_ButtonClick(const QString& key);

    // The tree's pointer position of the last press (twips); -1 after an expand
    // or collapse.
    double sngTreeMouseX = -1;
    double sngTreeMouseY = -1;

    // Gives the number label and tree text of a paragraph: label, two blanks,
    // the text shortened to 30 characters.
    static QString ShortText(const QString& text);

    // What the outline's refresh keeps between its passes.
    OutlineRefresh& outlineRefresh() { return *m_refresh; }

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void changeEvent(QEvent* event) override;

private:
    TreeView* m_tvTreeView = nullptr;
    FlexGrid* m_fgFlexGrid = nullptr;
    RichTextBox* m_txBox = nullptr;
    QPlainTextEdit* m_lbHelp = nullptr;
    ImageList* m_ImageList1 = nullptr;
    QToolBar* m_tbToolBar = nullptr;
    QStatusBar* m_sbStatusBar = nullptr;
    QLabel* m_statusPanel1 = nullptr;
    QWidget* m_picTitles = nullptr;
    std::array<QLabel*, 2> m_lblTitle{};
    SplitterBar* m_imgSplitter = nullptr;
    SplitterBar* m_imgSplitter2 = nullptr;
    QWidget* m_picSplitter = nullptr;
    QWidget* m_picSplitter2 = nullptr;
    QMenu* m_mnuFlex = nullptr;
    QTimer* m_tmrRowRefit = nullptr;

    // Opens the current cell's paragraph text in the in-place editor; a
    // click in the first column only closes the editor.
    void EditCurrentCell(bool byMouse);
    void buildControls();
    void buildMenus();
    void buildToolbar();
    void connectEvents();

    // Steps of LoadMainForm.
    void LoadDocumentName();
    void InitializeFlexGrid();
    void InitTreeView(const QString& documentName);
    void LoadParagraphs();
    void addShownParagraphs(const xml::Node& firstParagraph);
    bool fnIsParagraphShown(const Paragraph& p);
    void AddParagraphTreeNode(Paragraph& p);
    TreeNodePtr fnGetAncestorNodeIndex(const TreeNodePtr& from, long steps);
    void AddParagraphToFlexGrid(Paragraph& p, const QString& label);
    void ApplyNodeState(const TreeNodePtr& node, bool root);

    // Events.
    void tvTreeView_MouseDown(int button, int shift, double x, double y);
    void tvTreeView_MouseUp(int button, int shift, double x, double y);
    void tvTreeView_DblClick();
    void fgFlexGrid_MouseDown(int button, int shift, double x, double y);
    // F2 or Enter on a paragraph's text opens it for editing, as a click does.
    void fgFlexGrid_EditKey();
    void fgFlexGrid_KeyRowChange();
    void fgFlexGrid_Scroll();
    void txBox_GotFocus();
    void fnSelectParagraph(const QString& key, int col, int row);
    void openPendingRow(int row, const QString& tag);
    // The in-place box's text as the text channel writes it, without the
    // characters a document cannot hold (the box keeps the same text).
    QString channelText();
    // What the in-place box held when it opened over a paragraph.
    QString m_boxOpenedWith;

    // Splitters.
    void imgSplitter_MouseDown();
    void imgSplitter_MouseMove(double x);
    void imgSplitter_MouseUp();
    void imgSplitter2_MouseDown();
    void imgSplitter2_MouseMove(double y);
    void imgSplitter2_MouseUp();

    // Asks for a name first when a dialog title is given; true when written.
    bool saveDocument(const QString& dialogTitle);

    // Fits a row to one cell's text; gives the cell's line count.
    int fitRowHeight(int row, int col);
    // A row just built, or one fitted afresh: fitted to its label, then to
    // its text.
    void fitNewRow(int row);
    void buildRowFitting();
    // The grid's columns changed width: the rows are fitted again shortly.
    void gridWidthsChanged();
    void refitRows();
    struct RowFitBasis;
    std::shared_ptr<const RowFitBasis> m_rowFitBasis;
    // Takes the nodes away with every node under them, and the grid rows of
    // all of them, in one pass each; row, when given, is the row of one of
    // them. False when what is left is not what a build of the document
    // shows: a node taken away held the node of a paragraph that stays, or
    // the first node after the gap would be built in another place.
    bool removeShownNodes(const std::vector<TreeNodePtr>& nodes, int row = -1);
    // Whether the node of the grid row sits where a build puts it when it
    // comes after the node of the row before.
    bool placedAsBuilt(int row);
    // Builds tree and grid again from the model, as a load does, numbers
    // them and selects the paragraph's node (the root when it has none).
    void rebuildShownParagraphs(const QString& select);
    // After paragraphs came or went: where a load of the document would read
    // another outline (the levels skip), builds the model again from the
    // document, keeping each paragraph's Edited mark, then tree and grid, and
    // gives true; else gives false and changes nothing.
    bool rereadUnlessAsBuilt(const QString& select);
    // After a toggle brought paragraphs back from the questions: gives them
    // nodes and rows in their place, numbers what moved and selects the
    // toggled node, as building again does, with the numbers of the rows
    // added; false where only a build gives what a build shows.
    bool showLiftedParagraphs(const InclusionReport& report, std::vector<long>& added);
    // From the grid row first on, moves each node to where a build puts it
    // after the node of the row before, until nothing later can have moved;
    // built holds the nodes just made for rows first to lastBuilt. False
    // where a row has no node.
    bool placeNodesAsBuilt(int first, int lastBuilt, const std::vector<TreeNodePtr>& built);
    // rebuildShownParagraphs, then pictures and (once settled) row colours
    // refreshed in full.
    void rebuildShownAndSettle(const QString& select);
    // The root paragraph of a model about to be built.
    void newRootParagraph();

    QWidget* m_client = nullptr;
    int lTreeLevel = 0;
    int lTreeNodeIndex = 0;
    int lNextGridRow = 1;
    bool bSplitterMoving = false;
    // The node fnSelectTreeNode made bold.
    TreeNodePtr m_boldNode;
    // The outline refresh's caches and what of the last build is settled.
    std::unique_ptr<OutlineRefresh> m_refresh;
    // With labelUnchanged the label is taken from the node's tag, where the
    // last numbering left it, instead of being worked out again.
    void renumberRow(int row, bool labelUnchanged = false);
    // Sets the row's fore colour from its paragraph's state; col is the
    // column the colour is compared in, and becomes 1 when it changed.
    bool recolourRow(int row, int& col);
    bool recolourRow(int row, int& col, const Paragraph* p);
    // Recolours the rows for which pick gives a paragraph (by the row's
    // number), in row order.
    void recolourRows(const std::function<const Paragraph*(long)>& pick);
    // The pictures of the selected node, the root and the nodes of the
    // paragraphs given; with a toggle's report whose subtree is plain, first
    // those of that subtree, known from its one state without a scan.
    void refreshPictures(const QStringList& ids, const InclusionReport* toggled);
    // The IDs of the paragraphs before a toggled one whose pictures the
    // toggle can change, the nearest first.
    QStringList holdersBefore(const InclusionReport& report);
    // The IDs of the paragraphs whose pictures a paragraph added or taken
    // away at this one's place can change, the nearest first.
    QStringList pictureHoldersOfPlace(const QString& id);
};

} // namespace korvel
