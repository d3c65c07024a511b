// Row heights of the editor's grid: rows measured when they come into view
// must show, and give everything that scrolls or places by them, the very
// heights that measuring every row at once gives; and rows are fitted again
// when the columns change width.
#include "EditorFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/SplitterBar.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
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
    void TearDown() override {
        frmMain::SetRowsFittedWhenShown(true);
        EditorTest::TearDown();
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
    // each step, and at the end every row's height.
    std::vector<std::string> walk(const QByteArray& doc, unsigned seed, bool whenShown) {
        frmMain::SetRowsFittedWhenShown(whenShown);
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
        const auto note = [&](const std::string& step) {
            seen.push_back(step + ": " + view(random));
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
        seen.push_back("splitter moved: " + view(random, false));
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
    const QByteArray doc = wrappingDocument(5, 600);
    frmMain::SetRowsFittedWhenShown(false);
    openXml(doc);
    const std::vector<int> eager = allHeights();
    frmMain::SetRowsFittedWhenShown(true);
    openXml(doc);
    const int rows = grid().Rows();
    ASSERT_GT(rows, 400);
    EXPECT_GT(pendingRows(), rows * 9 / 10);
    EXPECT_EQ(allHeights(), eager);
}

TEST_F(EditorRowFitTest, EveryActionSeesTheHeightsOfMeasuringEveryRowAtOnce) {
    for (const unsigned seed : {1u, 29u, 404u}) {
        const QByteArray doc = wrappingDocument(seed, 300);
        const std::vector<std::string> eager = walk(doc, seed, false);
        const std::vector<std::string> lazy = walk(doc, seed, true);
        ASSERT_EQ(lazy.size(), eager.size());
        for (size_t i = 0; i < eager.size(); ++i)
            EXPECT_EQ(lazy[i], eager[i]) << "seed " << seed;
    }
}

TEST_F(EditorRowFitTest, ResizeAndSplitterDragRefitTheRowsAsAFreshBuildDoes) {
    const QByteArray doc = wrappingDocument(8, 200);
    for (const bool whenShown : {true, false}) {
        frmMain::SetRowsFittedWhenShown(whenShown);
        openXml(doc);
        const std::vector<int> wide = allHeights();

        // A drag of the vertical splitter: the grid loses a third of its width.
        SplitterBar* bar = editor->imgSplitter();
        const QPoint press(2, 10);
        const QPointF to(press.x() + Twips::ToPixelsX(grid().Width() / 3), press.y());
        QTest::mousePress(bar, Qt::LeftButton, {}, press);
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to.toPoint());
        ASSERT_TRUE(editor->tmrRowRefit()->isActive()) << whenShown;
        waitForRefit();
        const std::vector<int> dragged = allHeights();
        EXPECT_NE(dragged, wide) << whenShown;
        editor->LoadMainForm();
        EXPECT_EQ(dragged, allHeights()) << whenShown;

        // A smaller window.
        editor->resize(800, 700);
        waitForRefit();
        const std::vector<int> narrow = allHeights();
        EXPECT_NE(narrow, dragged) << whenShown;
        editor->LoadMainForm();
        EXPECT_EQ(narrow, allHeights()) << whenShown;
    }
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

// A test that switched to measuring every row at once and ended early leaves
// the next one the usual start: the module reset of every test's set-up
// switches back to measuring rows when shown.
class EditorRowFitAfterAnEarlyEndTest : public EditorRowFitTest {
protected:
    void SetUp() override {
        frmMain::SetRowsFittedWhenShown(false);
        EditorRowFitTest::SetUp();
    }
};

TEST_F(EditorRowFitAfterAnEarlyEndTest, RowsAreMeasuredWhenShown) {
    openXml(wrappingDocument(5, 600));
    ASSERT_GT(grid().Rows(), 400);
    EXPECT_GT(pendingRows(), grid().Rows() * 9 / 10);
}

} // namespace
} // namespace korvel::test
