// Selecting paragraphs, editing their texts in place in the grid, and the text
// channel through which other windows change a paragraph's text.
#include "app/editor/frmMain.h"

#include "app/core/FormHelpers.h"
#include "app/core/Inclusion.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/OutlineRefresh.h"
#include "app/editor/SplitterBar.h"
#include "app/wizard/GuideOperations.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/common/XmlText.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RedrawOff.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <cmath>

namespace korvel {

namespace {
const QString kRootID = QStringLiteral("P0");
constexpr OleColor kEditBack = 0x00C0FFFF;

long numberOf(const QString& id) {
    return id.mid(1).toLong();
}
} // namespace

void frmMain::tvTreeView_NodeClick(const TreeNodePtr& node) {
    auto fallback = [this] {
        try {
            fgFlexGrid()->setRow(0);
            fgFlexGrid()->setCol(2);
            setGridHighlight(kRootID);
        } catch (const std::exception&) {
        }
    };
    try {
        if (!node || tvTreeView()->Nodes().Count() <= 1) return;
        node->setExpanded(true);
        node->EnsureVisible();
        const QString key = node->Key();
        if (TreeNodePtr selected = tvTreeView()->SelectedItem())
            lblTitle()[1]->setText(selected->Text());
        lblTitle()[1]->setProperty("Tag", key);
        if (key.isEmpty() || key == kRootID) {
            fallback();
            return;
        }
        if (fnHasBrackets(key)) {
            sBracketParagraphID = key;
            lBracketStart = 1;
        }
        if (!key.trimmed().isEmpty()) {
            const xml::Node element = xmlDoc.nodeFromID(key);
            if (element.isNull()) {
                fallback();
                return;
            }
            const xml::Node help = element.selectSingleNode(QStringLiteral("Help"));
            lbHelp()->setPlainText(help.isNull() ? QString() : help.text());
            double x = Twips::Left(*imgSplitter());
            SizeControls(x);
        }
        const int row = fgFlexGrid()->FindRowData(numberOf(key));
        if (row >= 0) fgFlexGrid()->setRow(row);
        setGridHighlight(key);
        fnSelectTreeNode(key);
    } catch (const std::exception&) {
        fallback();
    }
}

void frmMain::setGridHighlight(const QString& pID) {
    const int col = fgFlexGrid()->Col();
    const int row = fgFlexGrid()->Row();
    const long wanted = numberOf(pID);
    RedrawOff redrawOff(*fgFlexGrid());
    // Leaving the current cell first commits a pending in-place edit; the
    // marks are then set without moving the current cell through every row.
    fgFlexGrid()->setRow(0);
    fgFlexGrid()->setCol(0);
    const int marked =
        fgFlexGrid()->setColBackColorsByData(0, wanted, Colors::ButtonText, Colors::ButtonFace);
    if (fgFlexGrid()->Rows() > 0) fgFlexGrid()->setRow(fgFlexGrid()->Rows() - 1);
    redrawOff.end();
    if (marked >= 0 && !fgFlexGrid()->RowIsVisible(marked)) {
        fgFlexGrid()->setTopRow(marked > 5 ? marked - 5 : marked);
        fgFlexGrid()->Refresh();
    }
    fgFlexGrid()->setCol(col);
    fgFlexGrid()->setRow(row);
}

void frmMain::fnSelectTreeNode(const QString& key) {
    TreeNodes& nodes = tvTreeView()->Nodes();
    // Only this function makes nodes bold: the node it made bold last is the
    // only one to clear.
    if (m_boldNode && !m_boldNode->IsRemoved() && m_boldNode->Bold()) m_boldNode->setBold(false);
    m_boldNode.reset();
    if (!nodes.Exists(key)) return;
    TreeNodePtr node = nodes.Item(key);
    tvTreeView()->setSelectedItem(node);
    node->setExpanded(true);
    node->setBold(true);
    m_boldNode = node;
    node->EnsureVisible();
    setGridHighlight(key);
}

void frmMain::fgFlexGrid_MouseDown(int button, int, double, double) {
    try {
        if (button == FlexGrid::RightButton) {
            fgflexgrid_LeaveCell();
            int col = fgFlexGrid()->MouseCol();
            int row = fgFlexGrid()->MouseRow();
            if (col == 0) col = 1;
            if (row == 0) row = 1;
            if (row < 0 || row >= fgFlexGrid()->Rows() || col < 0) return;
            fgFlexGrid()->setRow(row);
            fgFlexGrid()->setCol(col);
            // The menu's commands act on this row: mark it as a click on its
            // paragraph would, so the user sees which one before choosing.
            fnSelectTreeNode(QStringLiteral("P") + QString::number(fgFlexGrid()->RowData(row)));
            fgFlexGrid()->setRow(row);
            fgFlexGrid()->setCol(col);
            mnuFlex()->popup(QCursor::pos());
            return;
        }
        EditCurrentCell(true);
    } catch (const std::exception&) {
    }
}

void frmMain::fgFlexGrid_EditKey() {
    try {
        if (txBox()->isVisible() || fgFlexGrid()->Col() != 2) return;
        EditCurrentCell(false);
    } catch (const std::exception&) {
    }
}

// A row reached by the keyboard becomes the current paragraph, as a node
// reached by the tree's keys does: marker, tree selection and row move
// together.
void frmMain::fgFlexGrid_KeyRowChange() {
    const int row = fgFlexGrid()->Row();
    const long number = fgFlexGrid()->RowData(row);
    // A pending row has no paragraph yet.
    if (row <= 0 || number == 0) return;
    const QString key = QStringLiteral("P") + QString::number(number);
    if (!tvTreeView()->Nodes().Exists(key)) return;
    const int col = fgFlexGrid()->Col();
    const TreeNodePtr node = tvTreeView()->Nodes().Item(key);
    tvTreeView()->setSelectedItem(node);
    tvTreeView_NodeClick(node);
    fgFlexGrid()->setRow(row);
    fgFlexGrid()->setCol(col);
}

void frmMain::EditCurrentCell(bool byMouse) {
    const QString key =
        QStringLiteral("P") + QString::number(fgFlexGrid()->RowData(fgFlexGrid()->Row()));
    if (key == kRootID) return;
    if (xmlDoc.nodeFromID(key).attributeText(QStringLiteral("Selected")) == QLatin1String("0"))
        return;
    const int col = fgFlexGrid()->Col();
    const int row = fgFlexGrid()->Row();
    if (col == 0 && byMouse) {
        txBox()->hide();
        QApplication::restoreOverrideCursor();
    } else if (col == 2 && row > 0) {
        fnSelectTreeNode(key);
        fnSelectParagraph(key, col, row);
    }
}

void frmMain::fnSelectParagraph(const QString& key, int col, int row) {
    try {
        fgFlexGrid()->setRow(row);
        fgFlexGrid()->setCol(col);
        const double h = fgFlexGrid()->CellHeight();
        const double grown = 1.5 * h;
        fgFlexGrid()->setRowHeight(row, static_cast<int>(std::lround(grown < 2000 ? grown : 2000)));
        txBox()->setWidth(fgFlexGrid()->CellWidth());
        txBox()->setLeft(fgFlexGrid()->Left() + fgFlexGrid()->CellLeft());
        txBox()->setTop(fgFlexGrid()->Top() + fgFlexGrid()->CellTop());
        txBox()->setHeight(fgFlexGrid()->CellHeight());
        // The paragraph's own text: the cell shows its tabs as ".", and a
        // commit must not write that stand-in back.
        const xml::Node text = xmlDoc.nodeFromID(key).selectSingleNode(QStringLiteral("Text"));
        txBox()->setText(text.isNull() ? fgFlexGrid()->Text() : text.text());
        // The box shows a carriage return with its line feed, or a line
        // separator, as one line break: left untouched, that is no edit, and
        // the document keeps its own characters.
        m_boxOpenedWith = txBox()->Text();
        txBox()->setTag(key);
        txBox()->setBackColor(kEditBack);
        txBox()->show();
        txBox()->raise();
        txBox()->SetFocus();
        fgFlexGrid()->setScrollBars(FlexGrid::ScrollNone);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("fnSelectParagraph err ") + DescribeError(e));
    }
}

void frmMain::fgflexgrid_LeaveCell() {
    if (!txBox()->isVisible() || fgFlexGrid()->Col() != 2 || fgFlexGrid()->Row() == 0) return;
    const int row = fgFlexGrid()->Row();
    const QString tag = txBox()->Tag();
    const QString mark = tag.left(1);
    const QString ref = tag.mid(1);
    if (!tag.isEmpty() && mark != QLatin1String("+") && mark != QLatin1String("-")) {
        // Hidden first: the commit's own moves of the current cell must not commit again.
        txBox()->hide();
        const QString text = channelText();
        if (text == m_boxOpenedWith) {
            // Nothing was typed: the paragraph, its marks and the saved state stay.
            AutoSizeFlexGridRow(row, 2);
            return;
        }
        fnUpdateXMLDomText(tag);
        fnUpdateTreeText(tag);
        const auto paragraph = colParagraphs().Item(tag);
        paragraph->setText(text);
        // The row shows the paragraph's own text, as a load does.
        fgFlexGrid()->setTextMatrix(row, 2, paragraph->Text());
        bSaved = false;
        AutoSizeFlexGridRow(row, 2);
        // A text edit changes only this paragraph's brackets and edited mark.
        RefreshTreeNodeCheckBoxes(QStringList{tag});
        return;
    }
    const QString text = channelText();
    if (text.isEmpty()) {
        txBox()->hide();
        fgFlexGrid()->RemoveItem(row);
        fgFlexGrid()->setScrollBars(FlexGrid::ScrollVertical);
        return;
    }
    txBox()->hide();
    const QString after = QString::number(fgFlexGrid()->RowData(row - 1));
    std::shared_ptr<Paragraph> p;
    try {
        p = fnAddaNewParagraphNode(after, ref, mark == QLatin1String("-"), text);
    } catch (const std::exception&) {
        // Nothing was added (no paragraph number was left, say): the pending
        // row goes, so that no row stands for a paragraph that does not exist.
        fgFlexGrid()->RemoveItem(row);
        fgFlexGrid()->setScrollBars(FlexGrid::ScrollVertical);
        throw;
    }
    fgFlexGrid()->setTextMatrix(row, 2, p->Text());
    AutoSizeFlexGridRow(row, 2);
    fgFlexGrid()->setTextMatrix(row, 1, QString());
    fgFlexGrid()->setRowData(row, p->Number());
    UpdateFGRowColor(row);
    // Tree and grid show what a load of the document shows: where the levels
    // skip, a load may read the outline around the new paragraph otherwise,
    // and beside paragraphs out by the questions a load may put its node, or
    // the next one, under another node than the one it follows.
    if (rereadUnlessAsBuilt(p->ID())) return;
    if (!placedAsBuilt(row) || !placedAsBuilt(row + 1)) {
        rebuildShownAndSettle(p->ID());
        return;
    }
    RefreshParagraphNumbers(p->parentID(), p->ID());
    // The subtrees around the new paragraph changed.
    RefreshTreeNodeCheckBoxes(pictureHoldersOfPlace(p->ID()));
    if (TreeNodePtr node = p->tvNode()) {
        tvTreeView()->setSelectedItem(node);
        tvTreeView_NodeClick(node);
    }
    txBox()->hide();
}

void frmMain::txbox_KeyDown(int keyCode, int) {
    const int row = fgFlexGrid()->Row();
    if (keyCode == 13) {
        fgFlexGrid()->setFocus(Qt::OtherFocusReason);
        fgflexgrid_LeaveCell();
    } else if (keyCode == 27) {
        txBox()->hide();
        const QString tag = txBox()->Tag();
        if (tag.startsWith(QLatin1Char('+')) || tag.startsWith(QLatin1Char('-')))
            fgFlexGrid()->RemoveItem(row);
        else
            AutoSizeFlexGridRow(row, fgFlexGrid()->Col());
        fgFlexGrid()->setScrollBars(FlexGrid::ScrollVertical);
    }
}

void frmMain::txBox_GotFocus() {
    if (fgFlexGrid()->Col() != 2) txBox()->hide();
}

void frmMain::fgFlexGrid_Scroll() {
    if (!txBox()->isVisible()) return;
    const int row = fgFlexGrid()->Row();
    const int col = fgFlexGrid()->Col();
    fgflexgrid_LeaveCell();
    if (row < fgFlexGrid()->Rows()) {
        fgFlexGrid()->setRow(row);
        fgFlexGrid()->setCol(col);
    }
}

void frmMain::tvTreeView_MouseDown(int button, int, double x, double y) {
    sngTreeMouseX = x;
    sngTreeMouseY = y;
    if (button != FlexGrid::RightButton) return;
    TreeNodePtr node = tvTreeView()->HitTest(x, y);
    if (!node) return;
    tvTreeView()->setSelectedItem(node);
    tvTreeView_NodeClick(node);
    mnuFlex()->popup(QCursor::pos());
}

void frmMain::tvTreeView_DblClick() {
    TreeNodePtr node = tvTreeView()->SelectedItem();
    if (!node || tvTreeView()->Nodes().Count() <= 1) return;
    const QString key = node->Key();
    if (!fnHasBrackets(key)) return;
    sBracketParagraphID = key;
    lBracketStart = 1;
    bStayOnParagraph = true;
    sWizardStep = QStringLiteral("N4");
    ShowWizard();
    if (GuideOperations* guide = GuideOperations::Loaded()) guide->cmdNext_Click();
}

QString frmMain::channelText() {
    const QString typed = txBox()->Text();
    const QString kept = XmlCharactersOnly(typed);
    // The box then holds what every later step of the channel writes.
    if (kept.size() != typed.size()) txBox()->setText(kept);
    return kept;
}

bool frmMain::CommitOpenEdit() {
    try {
        fgflexgrid_LeaveCell();
        return true;
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
        return false;
    }
}

void frmMain::fnUpdateXMLDomText(const QString& id) {
    try {
        xml::Node text = xmlDoc.nodeFromID(id).selectSingleNode(QStringLiteral("Text"));
        if (!text.isNull()) text.setText(channelText());
    } catch (const std::exception&) {
    }
}

void frmMain::fnUpdateTreeText(const QString& id) {
    if (id.isEmpty() || !tvTreeView()->Nodes().Exists(id)) return;
    TreeNodePtr node = tvTreeView()->Nodes().Item(id);
    // The node shows the text as a load of the document shows it; the box
    // and the document keep what was typed.
    node->setText(node->Tag() + QStringLiteral("  ") +
                  ShortText(Paragraph::TextAsKept(channelText())));
}

bool frmMain::fnIsBarcketwizardFinished() {
    // Walked in place: a list of every paragraph would cost more than the
    // search, which mostly stops early.
    for (const xml::Node& body :
         xmlDoc.documentElement().selectNodes(QStringLiteral("DocumentBody")))
        for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
            if (p.nodeType() != xml::NODE_ELEMENT || p.nodeName() != QLatin1String("Paragraph") ||
                !p.hasAttribute(std::string_view("Selected")) ||
                p.attributeBytes("Selected") != "1")
                continue;
            if (p.selectSingleNode(QStringLiteral("Text")).text().contains(QLatin1Char('[')))
                return false;
        }
    return true;
}

} // namespace korvel
