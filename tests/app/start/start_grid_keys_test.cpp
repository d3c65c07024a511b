#include "StartFixture.h"

#include "ShellRecorder.h"

namespace korvel::test {
namespace {

class StartGridKeysTest : public StartWindowTest {
protected:
    void activate() {
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    std::pair<int, int> current() { return {grid().Row(), grid().Col()}; }
    QImage shot() { return grid().viewport()->grab().toImage(); }
    void key(Qt::Key k) { QTest::keyClick(&grid(), k); }
    // Tabs on from the Open button until the grid has the focus.
    void tabIntoGrid() {
        form->cmdEdit()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20 && !grid().hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

// Panel table rows of the sample: 2 and 7 the Select cells of KV-200 and
// KV-400, 3 and 8 their Datasheet cells.
TEST_F(StartGridKeysTest, TabReachesThePanelTableAndTheKeysWalkAndClickItsCells) {
    ShellRecorder::Guard shell;
    start();
    activate();
    const QImage unfocused = shot();
    tabIntoGrid();
    ASSERT_TRUE(grid().hasFocus());
    EXPECT_TRUE(grid().CurrentCellMarked()) << "the keyboard's cell is marked";
    EXPECT_NE(shot(), unfocused) << "and the mark shows";
    EXPECT_EQ(current(), std::make_pair(2, 0));

    const struct {
        Qt::Key key;
        int row;
    } walk[] = {{Qt::Key_Down, 3}, {Qt::Key_Down, 7}, {Qt::Key_Down, 8}, {Qt::Key_Down, 8},
                {Qt::Key_Up, 7},   {Qt::Key_Home, 2}, {Qt::Key_End, 8},  {Qt::Key_Right, 8},
                {Qt::Key_Up, 7},   {Qt::Key_Up, 3}};
    for (const auto& step : walk) {
        key(step.key);
        EXPECT_EQ(current(), std::make_pair(step.row, 0)) << QTest::toString(step.key);
    }

    // Space on a Datasheet cell opens the datasheet as a click does.
    key(Qt::Key_Space);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened[0].toString(),
              QStringLiteral("https://datasheets.korvel.example/usa/KV200-datasheet.pdf"));
    EXPECT_EQ(pictureAt(3, 0), form->ImgDatasheet()->Item(1));
    EXPECT_EQ(lStartScreen, 1);

    // Enter on a Select cell chooses the panel.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(lStartScreen, 2);
    EXPECT_EQ(sPanelTemplatePath, sLocalePath + QStringLiteral("/KV200.xml"));

    // On the question screen the keys reach the tick boxes: Space ticks.
    grid().setFocus(Qt::TabFocusReason);
    const int tickRow = grid().Row();
    const Picture before = pictureAt(tickRow, 0);
    ASSERT_TRUE(before == form->ImageList1()->Item(1) || before == form->ImageList1()->Item(2));
    const QString id = grid().TextMatrix(tickRow, 4);
    const QString selected =
        xmlDoc.nodeFromID(id).attributeText(QStringLiteral("Selected")) == QStringLiteral("0")
            ? QStringLiteral("1")
            : QStringLiteral("0");
    key(Qt::Key_Space);
    EXPECT_NE(pictureAt(tickRow, 0), before);
    EXPECT_EQ(xmlDoc.nodeFromID(id).attributeText(QStringLiteral("Selected")), selected);
}

// A press with the mouse drops the keyboard's mark: its box would only cover
// the pictures the mouse user clicks.
TEST_F(StartGridKeysTest, TheMouseLeavesNoCurrentCellBox) {
    start();
    activate();
    tabIntoGrid();
    ASSERT_TRUE(grid().CurrentCellMarked());
    pressCell(4, 2);
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, cellPoint(4, 2));
    // As a focus change by the mouse leaves the window: the style then draws
    // no focus boxes.
    form->setAttribute(Qt::WA_KeyboardFocusChange, false);
    EXPECT_TRUE(grid().hasFocus());
    EXPECT_FALSE(grid().CurrentCellMarked());
    const QImage clicked = shot();
    // A key after the click shows the mark again, although the click ended
    // the keyboard's focus change.
    key(Qt::Key_Down);
    EXPECT_TRUE(grid().CurrentCellMarked());
    EXPECT_NE(shot(), clicked);
    EXPECT_EQ(current(), std::make_pair(7, 0));
}

// Tab walks the window as it reads, left to right along the top bar and
// then into the grid, and comes round again; Shift+Tab walks back. The name
// on the product line picture is no stop of its own. The question screens
// put Back and Next where Update and Help stand.
TEST_F(StartGridKeysTest, TabWalksTheTopBarFromLeftToRightThenTheGridAndComesRound) {
    start();
    activate();
    const auto walk = [&](const std::vector<QWidget*>& order) {
        order.front()->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* expected = order[i % order.size()];
            ASSERT_EQ(QApplication::focusWidget(), expected)
                << "after " << order[i - 1]->objectName().toStdString();
        }
        for (std::size_t i = order.size(); i-- > 0;) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            ASSERT_EQ(QApplication::focusWidget(), order[i])
                << "back from " << order[(i + 1) % order.size()]->objectName().toStdString();
        }
    };
    walk({form->cmdLocale(), form->cmdProductLine(), form->cmdEdit(), form->cmdUpdate(),
          form->cmdHelp(), form->cmdExit(), form->fgFlexGrid()});
    lStartScreen = 2;
    form->LayoutControls();
    walk({form->cmdBack(), form->cmdNext(), form->cmdExit(), form->fgFlexGrid()});
}

} // namespace
} // namespace korvel::test
