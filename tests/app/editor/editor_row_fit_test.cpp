// Row heights of the editor's grid: rows measured when they come into view
// must show, and give everything that scrolls or places by them, the very
// heights that measuring every row at once gives; and rows are fitted again
// when the columns change width. Measuring at once is done here, by the
// editor's formula, as the heights the rows are compared with.
#include "EditorFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/SplitterBar.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <random>

namespace korvel::test {
namespace {

// Outlines nine levels deep (long labels), texts from empty to many lines,
// every inclusion state.
QByteArray wrappingDocument(unsigned seed, int count) {
    std::mt19937 random(seed);
    auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* words[] = {"detector", "shall", "be", "addressable",  "[one]", "loop",
                                  "the",      "panel", "of", "notification", "a",     "zone"};
    QByteArray body;
    int level = 1;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) level = roll(3) == 0 ? std::min(level + 1, 9) : 1 + roll(level);
        const int s = roll(20);
        const char* selected = s < 4 ? "0" : (s < 18 ? "1" : "2");
        QByteArray text;
        const int length = roll(4) == 0 ? roll(140) : roll(14);
        for (int w = 0; w < length; ++w)
            text += QByteArray(w ? " " : "") + words[roll(12)];
        body += "<Paragraph ID=\"P" + QByteArray::number(i) + "\" Level=\"" +
                QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>" + text +
                "</Text></Paragraph>\n";
    }
    return body;
}

class EditorRowFitTest : public EditorTest {
protected:
    // The height measuring the row at once gives it: from the grid's default
    // height, fitted to the line count of its label at the number column's
    // width, then to that of its text at the text column's. A height of
    // exactly n lines is kept, any other becomes n + 1 lines with a tenth to
    // spare. Reads no row's height.
    int measuredAtOnce(int row) {
        const FlexGrid& g = grid();
        const QFont font = g.font();
        const int fontHeight = QFontMetrics(font).height();
        const double line = std::round(Twips::FromPixelsY(fontHeight));
        auto height = static_cast<int>(std::lround(Twips::FromPixelsY(fontHeight + 4)));
        for (const int col : {1, 2}) {
            const int width = std::max(1, Twips::ToPixelsX(g.ColWidth(col)) - 5);
            const int lines =
                std::max(1, RichTextBox::CountLines(g.TextMatrix(row, col), font, width));
            if (height != static_cast<int>(lines * line))
                height = static_cast<int>(std::lround((lines + 1) * line * 1.1));
        }
        return height;
    }

    // Every row's height as measuring each row at once, right after a build
    // or a refit, gives it; the header row keeps its own.
    std::vector<int> allMeasuredAtOnce() {
        std::vector<int> heights{grid().RowHeight(0)};
        for (int r = 1; r < grid().Rows(); ++r)
            heights.push_back(measuredAtOnce(r));
        return heights;
    }

    // Fits every row still waiting for its fit now, as measuring each row
    // when it is built would have: each gets the height measuring it at once
    // gives, while the columns have the widths the rows were built at.
    void fitWaitingRowsNow(const std::string& step) {
        const bool widthsAsBuilt = !editor->tmrRowRefit()->isActive();
        for (int r = 1; r < grid().Rows(); ++r) {
            if (!grid().RowFitPending(r)) continue;
            const int measured = measuredAtOnce(r);
            const int fitted = grid().RowHeight(r);
            if (widthsAsBuilt) {
                EXPECT_EQ(fitted, measured) << step << ", row " << r;
            }
        }
    }

    std::vector<int> allHeights() {
        std::vector<int> heights;
        for (int r = 0; r < grid().Rows(); ++r)
            heights.push_back(grid().RowHeight(r));
        return heights;
    }

    int pendingRows() {
        int pending = 0;
        for (int r = 0; r < grid().Rows(); ++r)
            pending += grid().RowFitPending(r) ? 1 : 0;
        return pending;
    }

    // What the grid shows and scrolls by, reading no more heights than its
    // own painting does, and the heights of a few rows picked at random.
    std::string view(std::mt19937& random, bool letEventsRun = true) {
        FlexGrid& g = grid();
        if (letEventsRun) QApplication::processEvents();
        std::string out = "top " + std::to_string(g.TopRow()) + " cell " + std::to_string(g.Row()) +
                          "," + std::to_string(g.Col()) + " bar " +
                          std::to_string(g.verticalScrollBar()->maximum()) + "/" +
                          std::to_string(g.verticalScrollBar()->value()) + " rows";
        for (int r = g.TopRow(); r < g.Rows() && g.RowIsVisible(r); ++r)
            out += " " + std::to_string(g.RowHeight(r));
        for (int i = 0; i < 3 && g.Rows() > 1; ++i) {
            const int r = 1 + static_cast<int>(random() % static_cast<unsigned>(g.Rows() - 1));
            out += " r" + std::to_string(r) + "=" + std::to_string(g.RowHeight(r));
        }
        return out;
    }

    void waitForRefit() {
        QApplication::processEvents();
        for (int i = 0; i < 250 && editor->tmrRowRefit()->isActive(); ++i)
            QTest::qWait(20);
        ASSERT_FALSE(editor->tmrRowRefit()->isActive());
        QApplication::processEvents();
    }

    long shownAt(std::mt19937& random) {
        return grid().RowData(
            1 + static_cast<int>(random() % static_cast<unsigned>(grid().Rows() - 1)));
    }

    // Opens the document and walks through scrolling, selecting, editing,
    // toggling, adding, deleting and resizing, noting what is seen after
    // each step, and at the end every row's height. With atOnce, every row
    // waiting for its fit is fitted after each step, before anything is
    // seen.
    std::vector<std::string> walk(const QByteArray& doc, unsigned seed, bool atOnce) {
        lMaxParagraphNumber = 0;
        // Each walk starts from a shown window of the same size and layout.
        if (!editor) openXml(doc);
        editor->resize(1200, 800);
        double x = 5400;
        editor->SizeControls(x);
        waitForRefit();
        openXml(doc);
        waitForRefit();
        FlexGrid& g = grid();
        std::mt19937 random(seed);
        std::vector<std::string> seen;
        const auto note = [&](const std::string& step, bool letEventsRun = true) {
            if (atOnce) {
                if (letEventsRun) QApplication::processEvents();
                fitWaitingRowsNow(step + " seed " + std::to_string(seed));
            }
            seen.push_back(step + ": " + view(random, letEventsRun));
        };
        note("open");

        g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum() / 2);
        note("scroll bar");
        g.setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&g, Qt::Key_PageDown);
        note("page down");

        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        const TreeNodePtr far = nodes.Item(nodes.Count() - 3);
        editor->tvTreeView()->setSelectedItem(far);
        editor->tvTreeView_NodeClick(far);
        note("tree click");

        const long edited = shownAt(random);
        g.setRow(rowOf(edited));
        g.setCol(2);
        editor->txBox()->setTag(QStringLiteral("P") + QString::number(edited));
        editor->txBox()->setText(QStringLiteral("now a longer text [one] that wraps ").repeated(6));
        editor->txBox()->show();
        editor->fgflexgrid_LeaveCell();
        note("commit");

        editor->ToggleInclusion(QStringLiteral("P") + QString::number(shownAt(random)));
        note("toggle");

        g.setRow(rowOf(shownAt(random)));
        g.setCol(2);
        editor->AddParagraph_Click();
        editor->txBox()->setText(QStringLiteral("added"));
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        note("add");

        g.setRow(rowOf(shownAt(random)));
        g.setCol(2);
        answers = {vbYes};
        editor->DeleteParagraph_Click();
        note("delete");

        editor->resize(900, 700);
        waitForRefit();
        note("resize");

        // Until the refit, rows that come into view have the heights of
        // the widths they were built at.
        x = 3000;
        editor->SizeControls(x);
        g.setTopRow(g.Rows() / 3);
        note("splitter moved", false);
        // A paragraph added while the refit is due: once it has run, every
        // row has the heights of the new widths.
        g.setRow(rowOf(shownAt(random)));
        g.setCol(2);
        editor->AddParagraph_Click();
        editor->txBox()->setText(
            QStringLiteral("added before the refit, with a text that wraps ").repeated(4));
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        waitForRefit();
        note("splitter");

        std::string heights = "heights";
        for (int h : allHeights())
            heights += " " + std::to_string(h);
        seen.push_back(heights);
        return seen;
    }
};

TEST_F(EditorRowFitTest, OpeningMeasuresTheRowsInViewWithTheHeightsOfMeasuringAll) {
    openXml(wrappingDocument(5, 600));
    // Built again once the window has its final widths, which the rows are
    // measured at.
    waitForRefit();
    editor->LoadMainForm();
    const int rows = grid().Rows();
    ASSERT_GT(rows, 400);
    EXPECT_GT(pendingRows(), rows * 9 / 10);
    const std::vector<int> measured = allMeasuredAtOnce();
    EXPECT_EQ(allHeights(), measured);
}

TEST_F(EditorRowFitTest, EveryActionSeesTheHeightsOfMeasuringEveryRowAtOnce) {
    for (const unsigned seed : {1u, 29u, 404u}) {
        const QByteArray doc = wrappingDocument(seed, 300);
        const std::vector<std::string> eager = walk(doc, seed, true);
        const std::vector<std::string> lazy = walk(doc, seed, false);
        ASSERT_EQ(lazy.size(), eager.size());
        for (size_t i = 0; i < eager.size(); ++i)
            EXPECT_EQ(lazy[i], eager[i]) << "seed " << seed;
    }
}

TEST_F(EditorRowFitTest, ResizeAndSplitterDragRefitTheRowsAsAFreshBuildDoes) {
    const QByteArray doc = wrappingDocument(8, 200);
    openXml(doc);
    const std::vector<int> wide = allHeights();

    // A drag of the vertical splitter: the grid loses a third of its width.
    SplitterBar* bar = editor->imgSplitter();
    const QPoint press(2, 10);
    const QPointF to(press.x() + Twips::ToPixelsX(grid().Width() / 3), press.y());
    QTest::mousePress(bar, Qt::LeftButton, {}, press);
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to.toPoint());
    ASSERT_TRUE(editor->tmrRowRefit()->isActive());
    waitForRefit();
    const std::vector<int> measured = allMeasuredAtOnce();
    const std::vector<int> dragged = allHeights();
    EXPECT_NE(dragged, wide);
    EXPECT_EQ(dragged, measured);
    editor->LoadMainForm();
    EXPECT_EQ(dragged, allHeights());

    // A smaller window.
    editor->resize(800, 700);
    waitForRefit();
    const std::vector<int> measuredNarrow = allMeasuredAtOnce();
    const std::vector<int> narrow = allHeights();
    EXPECT_NE(narrow, dragged);
    EXPECT_EQ(narrow, measuredNarrow);
    editor->LoadMainForm();
    EXPECT_EQ(narrow, allHeights());
}

TEST_F(EditorRowFitTest, ABurstOfResizesFitsTheRowsOnce) {
    openXml(wrappingDocument(12, 200));
    // Long enough that no pause of a busy machine ends the burst early.
    editor->tmrRowRefit()->setInterval(1000);
    QSignalSpy refits(editor->tmrRowRefit(), &QTimer::timeout);
    for (int width = 1150; width >= 850; width -= 50) {
        editor->resize(width, 800);
        QApplication::processEvents();
    }
    // Until the widths settle the rows keep the heights they had.
    EXPECT_EQ(refits.count(), 0);
    waitForRefit();
    EXPECT_EQ(refits.count(), 1);
    const std::vector<int> heights = allHeights();
    editor->LoadMainForm();
    EXPECT_EQ(heights, allHeights());
    // A layout at the same widths fits nothing again.
    editor->LayoutNow();
    EXPECT_FALSE(editor->tmrRowRefit()->isActive());
}

TEST_F(EditorRowFitTest, ARefitKeepsTheOpenEditOverItsRow) {
    openXml(wrappingDocument(3, 120));
    // An included paragraph a few rows down: the rows above it change height.
    int row = 4;
    while (colParagraphs()
               .Item(QStringLiteral("P") + QString::number(grid().RowData(row)))
               ->Selected() != QLatin1String("1"))
        ++row;
    const QPoint at = cellPoint(row, 2);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_TRUE(editor->txBox()->isVisible());
    ASSERT_EQ(grid().Row(), row);
    const int editedHeight = grid().RowHeight(row);
    editor->resize(850, 800);
    waitForRefit();
    EXPECT_TRUE(editor->txBox()->isVisible());
    EXPECT_EQ(grid().RowHeight(row), editedHeight);
    EXPECT_NEAR(editor->txBox()->Top(), grid().Top() + grid().CellTop(), 15);
    EXPECT_NEAR(editor->txBox()->Width(), grid().CellWidth(), 15);
}

} // namespace
} // namespace korvel::test
