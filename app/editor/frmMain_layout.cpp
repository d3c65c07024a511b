// The editor's layout: tree on the left, grid on the right with the help box
// under it, and the two splitters between them.
#include "app/editor/frmMain.h"

#include "app/editor/EditorLayout.h"
#include "app/editor/SplitterBar.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <cmath>

namespace korvel {

namespace {
// The toolbar and status bar count while they are not hidden, also in the
// first layout, which runs before the window's children are shown.
double clientWidth(const QWidget& w) {
    return Twips::FromPixelsX(w.width());
}
double clientHeight(const QWidget& w) {
    return Twips::FromPixelsY(w.height());
}
double heightOf(const QWidget* w) {
    return w ? Twips::Height(*w) : 0;
}
} // namespace

// X is the tree's width in twips and also the vertical splitter's left edge; it is clamped in
// place, so the caller gets back the width actually used.
void frmMain::SizeControls(double& X) {
    try {
        const double width = clientWidth(*m_client);
        // A width under the minimum jumps to the reset width rather than to the minimum; the upper
        // clamp runs afterwards, so a reset width is still limited on a narrow window.
        if (X < editorlayout::kMinPaneWidth) X = editorlayout::kTreeWidthReset;
        if (X > width - editorlayout::kMinPaneWidth) X = width - editorlayout::kMinPaneWidth;

        tvTreeView()->setWidth(X);
        Twips::SetLeft(*imgSplitter(), X);
        Twips::SetLeft(*imgSplitter2(), X);
        fgFlexGrid()->setLeft(X + editorlayout::kTreeGridGap);
        // The grid takes whatever the tree leaves, less a fixed allowance, so the tree, gap and
        // grid together span the client width.
        fgFlexGrid()->setWidth(width - (tvTreeView()->Width() + editorlayout::kGridWidthAllowance));
        Twips::SetWidth(*lbHelp(), fgFlexGrid()->Width());
        Twips::SetWidth(*lblTitle()[0], tvTreeView()->Width());
        Twips::SetLeft(*lblTitle()[1], fgFlexGrid()->Left() + editorlayout::kGridCaptionInset);
        Twips::SetWidth(*lblTitle()[1],
                        fgFlexGrid()->Width() - 2 * editorlayout::kGridCaptionInset);

        // The mark and number columns are fixed; column 2 gets the rest of the grid, less room for
        // the vertical scroll bar.
        fgFlexGrid()->setColWidth(0, editorlayout::kMarkColumnWidth);
        fgFlexGrid()->setColWidth(1, editorlayout::kNumberColumnWidth);
        // A grid narrower than its fixed columns leaves the text column empty.
        fgFlexGrid()->setColWidth(
            2, static_cast<int>(std::max(
                   0.0, fgFlexGrid()->Width() - editorlayout::kMarkColumnWidth -
                            editorlayout::kNumberColumnWidth - editorlayout::kScrollBarRoom)));

        // The vertical stack runs from the top: toolbar, then title strip, then tree and grid side
        // by side. A hidden toolbar or status bar adds no height.
        const double toolbar = !tbToolBar()->isHidden() ? heightOf(tbToolBar()) : 0;
        Twips::SetTop(*picTitles(), toolbar);
        tvTreeView()->setTop(toolbar + heightOf(picTitles()));
        fgFlexGrid()->setTop(tvTreeView()->Top());
        const double status = !sbStatusBar()->isHidden() ? heightOf(sbStatusBar()) : 0;
        // The tree runs from below the titles down to the status bar; zero is the floor when the
        // window is shorter than the bars.
        tvTreeView()->setHeight(
            std::max(0.0, clientHeight(*m_client) -
                              (Twips::Top(*picTitles()) + heightOf(picTitles()) + status)));

        // An empty help box is hidden and given zero height, so the grid below takes the tree's
        // full height.
        if (!lbHelp()->toPlainText().isEmpty()) {
            Twips::SetHeight(*lbHelp(), editorlayout::kHelpBoxHeight);
            lbHelp()->show();
        } else {
            Twips::SetHeight(*lbHelp(), 0);
            lbHelp()->hide();
        }
        // The grid's bottom stays clear for the help box and its gap, so grid, gap and help box
        // end level with the tree.
        fgFlexGrid()->setHeight(std::max(0.0, tvTreeView()->Height() - heightOf(lbHelp()) -
                                                  editorlayout::kGridHelpGap));
        Twips::SetTop(*lbHelp(),
                      fgFlexGrid()->Top() + fgFlexGrid()->Height() + editorlayout::kGridHelpGap);
        Twips::SetLeft(*lbHelp(), fgFlexGrid()->Left());
        Twips::SetWidth(*lbHelp(), fgFlexGrid()->Width());

        Twips::SetTop(*imgSplitter(), tvTreeView()->Top());
        Twips::SetHeight(*imgSplitter(), tvTreeView()->Height());
        // The horizontal splitter sits on the grid's bottom edge and is as wide as the grid.
        Twips::SetTop(*imgSplitter2(), tvTreeView()->Top() + fgFlexGrid()->Height());
        Twips::SetWidth(*imgSplitter2(), fgFlexGrid()->Width());
        // Raising keeps both splitters above the tree and grid, so they still receive the mouse.
        imgSplitter()->raise();
        imgSplitter2()->raise();
        // After the columns have their new widths, this may start a delayed refit of the row
        // heights.
        gridWidthsChanged();
    } catch (const std::exception& e) {
        // An error is only reported; controls already moved keep their new places.
        MsgBox(QStringLiteral(" Size Controls err ") + DescribeError(e));
    }
}

// Y is where the dragged horizontal splitter was let go, in client twips. Only the vertical stack
// and the help box are redone here; widths stay as they were.
void frmMain::SizeControls2(double Y) {
    try {
        const double toolbar = !tbToolBar()->isHidden() ? heightOf(tbToolBar()) : 0;
        tvTreeView()->setTop(toolbar + heightOf(picTitles()));
        fgFlexGrid()->setTop(tvTreeView()->Top());
        const double status = !sbStatusBar()->isHidden() ? heightOf(sbStatusBar()) : 0;
        tvTreeView()->setHeight(clientHeight(*m_client) -
                                (Twips::Top(*picTitles()) + heightOf(picTitles()) + status));
        // The drop point sets the grid height, but the cap keeps a set room under the grid. For
        // example, with the grid top at 500, the tree 4000 high and a room of 1000, a Y of 4000
        // gives min(3500, 3000) = 3000.
        double gridHeight = std::min(Y - fgFlexGrid()->Top(),
                                     tvTreeView()->Height() - editorlayout::kDraggedRoomUnderGrid);
        // A drop above the grid's top throws; the catch below shows the message, and the tree's
        // new top and height stay set.
        if (gridHeight < 0)
            throw Error(380, QStringLiteral("Invalid property value"),
                        QStringLiteral("SizeControls2"));
        fgFlexGrid()->setHeight(gridHeight);
        const double h = std::round(tvTreeView()->Height() - fgFlexGrid()->Height() -
                                    editorlayout::kDraggedHelpGap);
        // The help box gets the space left under the grid, but only when that space reaches a
        // least height and the box has text.
        if (h >= editorlayout::kDraggedHelpBoxLeast && !lbHelp()->toPlainText().isEmpty()) {
            Twips::SetHeight(*lbHelp(), h);
            lbHelp()->show();
        } else {
            Twips::SetHeight(*lbHelp(), 0);
            lbHelp()->hide();
        }
        Twips::SetTop(*lbHelp(),
                      fgFlexGrid()->Top() + fgFlexGrid()->Height() + editorlayout::kGridHelpGap);
        Twips::SetLeft(*lbHelp(), fgFlexGrid()->Left());
        Twips::SetWidth(*lbHelp(), fgFlexGrid()->Width());
        Twips::SetTop(*imgSplitter2(), tvTreeView()->Top() + fgFlexGrid()->Height());
        Twips::SetWidth(*imgSplitter2(), fgFlexGrid()->Width());
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("sizecontrol2 err ") + DescribeError(e));
    }
}

void frmMain::imgSplitter_MouseDown() {
    // The drag preview starts on the splitter: half its rounded width and slightly shorter.
    Twips::Move(*picSplitter(), Twips::Left(*imgSplitter()), Twips::Top(*imgSplitter()),
                std::floor(std::round(Twips::Width(*imgSplitter())) / 2),
                Twips::Height(*imgSplitter()) - editorlayout::kPreviewBarShortening);
    picSplitter()->show();
    picSplitter()->raise();
    // This flag is shared by both splitters; the move handlers ignore the mouse until a press sets
    // it.
    bSplitterMoving = true;
}

void frmMain::imgSplitter_MouseMove(double x) {
    if (!bSplitterMoving) return;
    const double width = clientWidth(*m_client);
    // x is the mouse offset from the splitter's left edge. The preview is kept a margin away from
    // both sides of the client area.
    const double pos = Twips::Left(*imgSplitter()) + x;
    constexpr double margin = editorlayout::kVerticalDragMargin;
    Twips::SetLeft(*picSplitter(),
                   pos < margin ? margin : (pos > width - margin ? width - margin : pos));
}

void frmMain::imgSplitter_MouseUp() {
    double x = Twips::Left(*picSplitter());
    // The preview's left becomes the tree width; SizeControls may clamp it.
    SizeControls(x);
    picSplitter()->hide();
    bSplitterMoving = false;
}

void frmMain::imgSplitter2_MouseDown() {
    // The horizontal preview starts exactly over its splitter.
    Twips::Move(*picSplitter2(), Twips::Left(*imgSplitter2()), Twips::Top(*imgSplitter2()),
                Twips::Width(*imgSplitter2()), Twips::Height(*imgSplitter2()));
    picSplitter2()->show();
    picSplitter2()->raise();
    bSplitterMoving = true;
}

void frmMain::imgSplitter2_MouseMove(double y) {
    if (!bSplitterMoving) return;
    const double height = clientHeight(*m_client);
    const double pos = Twips::Top(*imgSplitter2()) + y;
    constexpr double margin = editorlayout::kHorizontalDragMargin;
    Twips::SetTop(*picSplitter2(),
                  pos < margin ? margin : (pos > height - margin ? height - margin : pos));
}

void frmMain::imgSplitter2_MouseUp() {
    // The preview's top becomes the grid's new bottom.
    SizeControls2(Twips::Top(*picSplitter2()));
    picSplitter2()->hide();
    bSplitterMoving = false;
}

} // namespace korvel
