#include "ControlsTestSupport.h"
#include "platform/common/Picture.h"
#include "platform/common/Twips.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RedrawOff.h"

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

using korvel::FlexGrid;
using korvel::OleColor;
using korvel::Picture;
using korvel::RedrawOff;
using korvel::Twips;

using korvel::testing::ErrorNumberOf;
using korvel::testing::PaintCounter;

namespace {

// A shown grid of rows x cols plain cells (no fixed rows), 1000 twips wide columns and
// 300 twips high rows, so pixel positions are easy to work out at 15 twips per pixel.
std::unique_ptr<FlexGrid> MakeGrid(int rows, int cols, int fixedRows = 0) {
    auto grid = std::make_unique<FlexGrid>();
    grid->setFixedRows(0);
    grid->setRows(rows);
    grid->setCols(cols);
    grid->setFixedRows(fixedRows);
    for (int c = 0; c < cols; ++c)
        grid->setColWidth(c, 1000);
    for (int r = 0; r < rows; ++r)
        grid->setRowHeight(r, 300);
    grid->resize(400, 300);
    grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    return grid;
}

// Centre of a cell in viewport pixels, from the grid's own geometry in twips.
QPoint CellCentre(FlexGrid& grid, int row, int col) {
    const int oldRow = grid.Row();
    const int oldCol = grid.Col();
    grid.setRow(row);
    grid.setCol(col);
    const QPoint corner = grid.viewport()->mapFrom(
        &grid, QPoint(Twips::ToPixelsX(grid.CellLeft()), Twips::ToPixelsY(grid.CellTop())));
    const QPoint centre = corner + QPoint(Twips::ToPixelsX(grid.CellWidth()) / 2,
                                          Twips::ToPixelsY(grid.CellHeight()) / 2);
    grid.setRow(oldRow);
    grid.setCol(oldCol);
    return centre;
}

Picture SolidPicture(const QColor& colour, int w = 10, int h = 10) {
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return Picture::FromPixmap(pixmap);
}

} // namespace

TEST(ControlsFlexGrid, AddItemSplitsTabsAndInsertsAtIndex) {
    auto grid = MakeGrid(1, 3);
    grid->AddItem("a\tb\tc");
    grid->AddItem("\tlabel");           // a leading tab leaves column 0 empty
    grid->AddItem("x\ty\tz\textra", 1); // texts beyond the last column are dropped
    ASSERT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->TextMatrix(1, 0), "x");
    EXPECT_EQ(grid->TextMatrix(1, 2), "z");
    EXPECT_EQ(grid->TextMatrix(2, 1), "b");
    EXPECT_EQ(grid->TextMatrix(3, 0), "");
    EXPECT_EQ(grid->TextMatrix(3, 1), "label");
    grid->AddItem("end", grid->Rows());
    EXPECT_EQ(grid->TextMatrix(4, 0), "end");
    EXPECT_EQ(ErrorNumberOf([&] { grid->AddItem("too far", grid->Rows() + 1); }),
              korvel::controlerrors::InvalidRowValue);
}

TEST(ControlsFlexGrid, RowDataAndFormattingStayWithTheirRow) {
    auto grid = MakeGrid(1, 2);
    const Picture tick = SolidPicture(Qt::red);
    for (int n = 1; n <= 3; ++n) {
        grid->AddItem(QString("row %1").arg(n));
        grid->setRowData(n, 100 + n);
    }
    grid->setRow(2);
    grid->setCol(1);
    grid->setCellPicture(tick);
    grid->setRowHeight(2, 777);

    grid->AddItem("inserted", 1);
    EXPECT_EQ(grid->RowData(1), 0);
    EXPECT_EQ(grid->RowData(3), 102);
    EXPECT_EQ(grid->TextMatrix(3, 0), "row 2");
    EXPECT_EQ(grid->RowHeight(3), 777);
    grid->setRow(3);
    EXPECT_TRUE(grid->CellPicture() == tick);

    grid->RemoveItem(1);
    grid->RemoveItem(1);
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->RowData(1), 102);
    EXPECT_EQ(grid->RowData(2), 103);
    EXPECT_EQ(grid->TextMatrix(2, 0), "row 3");
    EXPECT_EQ(ErrorNumberOf([&] { grid->RemoveItem(3); }), korvel::controlerrors::InvalidRowValue);
}

TEST(ControlsFlexGrid, ARunOfRowsGoesAsOneByOneRemovalsWouldTakeIt) {
    struct Case {
        const char* what;
        int first, count, current, top;
    };
    const std::vector<Case> cases{
        {"a run in the middle, the current row after it", 10, 5, 30, 20},
        {"the last rows, the current and top rows among them", 35, 5, 38, 36},
        {"one row", 1, 1, 1, 1},
        {"every row but the fixed one", 1, 39, 20, 5},
    };
    const auto state = [](const FlexGrid& g) {
        QStringList s{QString::number(g.Rows()), QString::number(g.Row()),
                      QString::number(g.TopRow()), QString::number(g.FixedRows())};
        for (int r = 0; r < g.Rows(); ++r)
            s << QString::number(g.RowData(r)) + g.TextMatrix(r, 1);
        return s.join(QLatin1Char(' '));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = MakeGrid(40, 2, 1);
        auto oneByOne = MakeGrid(40, 2, 1);
        for (FlexGrid* g : {run.get(), oneByOne.get()}) {
            for (int r = 0; r < g->Rows(); ++r) {
                g->setRowData(r, 100 + r);
                g->setTextMatrix(r, 1, QString("text %1").arg(r));
            }
            g->setRow(c.current);
            g->setTopRow(c.top);
        }
        run->RemoveItems(c.first, c.count);
        for (int i = 0; i < c.count; ++i)
            oneByOne->RemoveItem(c.first);
        EXPECT_EQ(state(*run), state(*oneByOne));
    }

    // A run reaching past the last row is refused whole.
    auto grid = MakeGrid(5, 2, 1);
    EXPECT_EQ(ErrorNumberOf([&] { grid->RemoveItems(3, 3); }),
              korvel::controlerrors::InvalidRowValue);
    EXPECT_EQ(grid->Rows(), 5);
}

// Inserted at once, empty rows leave the grid, its current and top rows and
// the neighbouring rows (data, texts, heights, colours) as inserting them
// one by one does, and raise the same events, with Redraw on and off.
TEST(ControlsFlexGrid, ARunOfEmptyRowsGoesInAsOneByOneInsertionsWouldPutIt) {
    struct Case {
        const char* what;
        int index, count, current, top;
        bool redraw;
    };
    const std::vector<Case> cases{
        {"in the middle, the current row after it", 10, 5, 30, 20, false},
        {"before the first scrollable row", 1, 3, 2, 1, false},
        {"after the last row", 40, 4, 39, 30, false},
        {"one row, the current row on the place", 20, 1, 20, 10, false},
        {"shown as it goes", 10, 5, 30, 35, true},
        {"shown as it goes, at the end", 40, 2, 39, 39, true},
    };
    const auto state = [](FlexGrid& g) {
        QStringList s{QString::number(g.Rows()), QString::number(g.Row()),
                      QString::number(g.Col()), QString::number(g.TopRow())};
        for (int r = 0; r < g.Rows(); ++r)
            s << QString::number(g.RowData(r)) + g.TextMatrix(r, 0) + g.TextMatrix(r, 1) + "/" +
                     QString::number(g.RowHeight(r)) + "/" +
                     QString::number(g.CellForeColorAt(r, 1));
        return s.join(QLatin1Char(' '));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = MakeGrid(40, 2, 1);
        auto oneByOne = MakeGrid(40, 2, 1);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (FlexGrid* g : {run.get(), oneByOne.get()}) {
            g->resize(300, 200);
            for (int r = 0; r < g->Rows(); ++r) {
                g->setRowData(r, 100 + r);
                g->setTextMatrix(r, 1, QString("text %1").arg(r));
                if (r % 3 == 0) g->setCellForeColorAt(r, 1, 0x808080);
                if (r % 4 == 0) g->setRowHeight(r, 600);
            }
            g->setRow(c.current);
            g->setTopRow(c.top);
            g->setRedraw(c.redraw);
            spies.push_back(std::make_unique<QSignalSpy>(g, &FlexGrid::Scroll));
            spies.push_back(std::make_unique<QSignalSpy>(g, &FlexGrid::LeaveCell));
        }
        run->InsertItems(c.index, c.count);
        for (int i = 0; i < c.count; ++i)
            oneByOne->AddItem(QString(), c.index);
        EXPECT_EQ(state(*run), state(*oneByOne));
        EXPECT_EQ(spies[0]->count(), spies[2]->count());
        EXPECT_EQ(spies[1]->count(), spies[3]->count());
        run->setRedraw(true);
        oneByOne->setRedraw(true);
        EXPECT_EQ(state(*run), state(*oneByOne));
        EXPECT_EQ(spies[0]->count(), spies[2]->count());
    }

    // A place past the last row is refused, and nothing goes in.
    auto grid = MakeGrid(5, 2, 1);
    grid->setRedraw(false);
    EXPECT_EQ(ErrorNumberOf([&] { grid->InsertItems(6, 2); }),
              korvel::controlerrors::InvalidRowValue);
    EXPECT_EQ(grid->Rows(), 5);
}

TEST(ControlsFlexGrid, ClearEmptiesTextsAndPicturesButKeepsRows) {
    auto grid = MakeGrid(3, 2);
    grid->setTextMatrix(1, 1, "text");
    grid->setRowData(1, 42);
    grid->setRow(1);
    grid->setCol(1);
    grid->setCellPicture(SolidPicture(Qt::blue));
    grid->setCellBackColor(0x0000FF);
    grid->Clear();
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->RowData(1), 42);
    EXPECT_EQ(grid->Text(), "");
    EXPECT_TRUE(grid->CellPicture().IsNull());
    EXPECT_EQ(grid->CellBackColor(), grid->BackColor());
}

TEST(ControlsFlexGrid, CellPictureIsTheSameObjectNotACopy) {
    auto grid = MakeGrid(2, 2);
    const Picture select = SolidPicture(Qt::green);
    const Picture lookalike = Picture::FromPixmap(select.Pixmap());
    grid->setRow(1);
    grid->setCol(0);
    grid->setCellPicture(select);
    EXPECT_TRUE(grid->CellPicture() == select);
    EXPECT_FALSE(grid->CellPicture() == lookalike);
    grid->setCol(1);
    EXPECT_TRUE(grid->CellPicture().IsNull());
}

TEST(ControlsFlexGrid, CurrentCellPropertiesActOnTheCurrentCell) {
    auto grid = MakeGrid(3, 3);
    grid->setRow(2);
    grid->setCol(1);
    grid->setText("current");
    grid->setCellAlignment(FlexGrid::LeftTop);
    grid->setCellForeColor(0x808080);
    grid->setCellFontBold(true);
    grid->setCellFontSize(8);
    EXPECT_EQ(grid->TextMatrix(2, 1), "current");
    EXPECT_EQ(grid->CellAlignment(), FlexGrid::LeftTop);
    EXPECT_EQ(grid->CellForeColor(), 0x808080u);
    EXPECT_TRUE(grid->CellFontBold());
    EXPECT_DOUBLE_EQ(grid->CellFontSize(), 8.0);
    grid->setCol(2);
    EXPECT_EQ(grid->CellForeColor(), grid->ForeColor());
    EXPECT_EQ(grid->CellAlignment(), grid->ColAlignment(2));
    EXPECT_EQ(ErrorNumberOf([&] { grid->setRow(3); }), korvel::controlerrors::InvalidRowValue);
    EXPECT_EQ(ErrorNumberOf([&] { grid->setCol(-1); }), korvel::controlerrors::InvalidColValue);
    EXPECT_EQ(ErrorNumberOf([&] { grid->setCellAlignment(12); }),
              korvel::controlerrors::InvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { grid->setCellBackColor(0x01000000); }),
              korvel::controlerrors::InvalidPropertyValue);
}

TEST(ControlsFlexGrid, GeometryIsInTwips) {
    auto grid = MakeGrid(4, 3);
    ASSERT_DOUBLE_EQ(Twips::PerPixelX(), 15.0);
    grid->setColWidth(0, 250);
    grid->setColWidth(1, 2500);
    grid->setRowHeight(1, 1000);
    grid->setRow(2);
    grid->setCol(2);
    // Positions come from whole pixels: 250 twips is 17 pixels, 2500 is 167.
    const double frameX = Twips::FromPixelsX(grid->contentsRect().left());
    const double frameY = Twips::FromPixelsY(grid->contentsRect().top());
    EXPECT_DOUBLE_EQ(grid->CellLeft(), frameX + (17 + 167) * 15.0);
    EXPECT_DOUBLE_EQ(grid->CellTop(), frameY + (20 + 67) * 15.0);
    EXPECT_DOUBLE_EQ(grid->CellWidth(), 1000.0);
    grid->setRow(1);
    EXPECT_DOUBLE_EQ(grid->CellHeight(), 1000.0);
    grid->setColWidth(1, -1);
    EXPECT_GT(grid->ColWidth(1), 0);
}

TEST(ControlsFlexGrid, ZeroWidthColumnIsHiddenButKeepsItsTexts) {
    auto grid = MakeGrid(2, 3);
    grid->setTextMatrix(1, 2, "Panel.xml");
    grid->setColWidth(2, 0);
    EXPECT_EQ(grid->TextMatrix(1, 2), "Panel.xml");
    // A click right of column 1 is off the cells: column 2 takes no room.
    const QPoint right = CellCentre(*grid, 1, 1) + QPoint(Twips::ToPixelsX(1000), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, right);
    EXPECT_EQ(grid->MouseCol(), -1);
}

TEST(ControlsFlexGrid, ClickMakesTheCellCurrentThenRaisesMouseDown) {
    auto grid = MakeGrid(4, 3, 1);
    const QPoint pos = CellCentre(*grid, 2, 2);
    const QPoint rightPos = CellCentre(*grid, 3, 1);
    const QPoint headerPos = CellCentre(*grid, 0, 1);
    grid->setRow(1);
    grid->setCol(0);
    std::vector<QString> order;
    int mouseRow = -2;
    int mouseCol = -2;
    int currentAtDown = -2;
    double xAtDown = 0;
    QObject::connect(grid.get(), &FlexGrid::LeaveCell, [&] {
        order.push_back(QString("leave %1,%2").arg(grid->Row()).arg(grid->Col()));
    });
    QObject::connect(grid.get(), &FlexGrid::MouseDown, [&](int button, int, double x, double) {
        order.push_back(QString("down %1").arg(button));
        mouseRow = grid->MouseRow();
        mouseCol = grid->MouseCol();
        currentAtDown = grid->Row() * 10 + grid->Col();
        xAtDown = x;
    });
    QObject::connect(grid.get(), &FlexGrid::MouseUp, [&](int button, int, double, double) {
        order.push_back(QString("up %1").arg(button));
    });

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pos);
    EXPECT_EQ(order, (std::vector<QString>{"leave 1,0", "down 1", "up 1"}));
    EXPECT_EQ(mouseRow, 2);
    EXPECT_EQ(mouseCol, 2);
    EXPECT_EQ(currentAtDown, 22);
    EXPECT_DOUBLE_EQ(xAtDown, Twips::FromPixelsX(grid->viewport()->mapTo(grid.get(), pos).x()));

    // The right button reports the cell under the pointer but leaves the current cell.
    order.clear();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, rightPos);
    EXPECT_EQ(order, (std::vector<QString>{"down 2", "up 2"}));
    EXPECT_EQ(mouseRow, 3);
    EXPECT_EQ(mouseCol, 1);
    EXPECT_EQ(grid->Row(), 2);

    // A click on the fixed header row does not make it current.
    order.clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerPos);
    EXPECT_EQ(order, (std::vector<QString>{"down 1", "up 1"}));
    EXPECT_EQ(mouseRow, 0);
    EXPECT_EQ(grid->Row(), 2);
}

TEST(ControlsFlexGrid, LeaveCellComesBeforeEveryMoveToAnotherCell) {
    auto grid = MakeGrid(4, 3);
    const QPoint target = CellCentre(*grid, 3, 2);
    grid->setRow(1);
    grid->setCol(2);
    QString pendingEdit = "edited text";
    int leaves = 0;
    // The editor's commit: write the pending text into the cell being left.
    QObject::connect(grid.get(), &FlexGrid::LeaveCell, [&] {
        ++leaves;
        if (!pendingEdit.isEmpty()) {
            const QString text = pendingEdit;
            pendingEdit.clear();
            grid->setText(text);
        }
    });
    grid->setRow(1); // the same cell: nothing is left
    EXPECT_EQ(leaves, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(grid->TextMatrix(1, 2), "edited text");
    EXPECT_EQ(grid->Row(), 3);
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(leaves, 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST(ControlsFlexGrid, TopRowScrollsAndRaisesScroll) {
    auto grid = MakeGrid(40, 2, 1);
    QSignalSpy scrolls(grid.get(), &FlexGrid::Scroll);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_TRUE(grid->RowIsVisible(2));
    EXPECT_FALSE(grid->RowIsVisible(30));
    grid->setTopRow(25);
    EXPECT_EQ(grid->TopRow(), 25);
    EXPECT_EQ(scrolls.count(), 1);
    EXPECT_TRUE(grid->RowIsVisible(25));
    EXPECT_TRUE(grid->RowIsVisible(0)); // the fixed row stays in view
    EXPECT_FALSE(grid->RowIsVisible(24));
    // The top row cannot go beyond the row that shows the last rows in full.
    grid->setTopRow(39);
    EXPECT_LT(grid->TopRow(), 39);
    EXPECT_TRUE(grid->RowIsVisible(39));
    // The user's scrolling raises Scroll too.
    grid->setTopRow(5);
    scrolls.clear();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 3);
    EXPECT_EQ(grid->TopRow(), 8);
    EXPECT_EQ(scrolls.count(), 1);
}

TEST(ControlsFlexGrid, RedrawOffHoldsBackRepaintsUntilOn) {
    auto grid = MakeGrid(2, 3);
    PaintCounter counter;
    grid->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    grid->setRedraw(false);
    for (int n = 0; n < 200; ++n) {
        grid->AddItem(QString("\t%1\ttext").arg(n));
        grid->setRow(grid->Rows() - 1);
        grid->setCol(1);
        grid->setCellForeColor(0x808080);
        grid->setRowHeight(grid->Rows() - 1, 600);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    grid->setRedraw(true);
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    // The scroll range caught up with the rows added while drawing was off.
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 150);
}

// The colour at a point given in the widget's own pixels, on a grab taken
// at any device pixel ratio.
QColor ColorAt(const QImage& image, int x, int y) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(qRound(x * ratio), qRound(y * ratio));
}

TEST(ControlsFlexGrid, MergedRowShowsEqualNeighboursAsOneCell) {
    auto grid = MakeGrid(3, 4);
    grid->setGridColor(0x000000);
    grid->setMergeCells(2);
    for (int c = 0; c < 4; ++c)
        grid->setMergeCol(c, true);
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 3; ++c)
            grid->setTextMatrix(r, c, "Group"); // column 3 stays empty
    grid->setMergeRow(1, true);
    for (int r = 1; r <= 2; ++r) {
        grid->setRow(r);
        grid->setCol(0);
        grid->setCellBackColor(0x00FF00); // green, column 0 only
    }
    grid->setRow(0);
    grid->setCol(3);
    const QImage image = grid->viewport()->grab().toImage();
    const int lineX = Twips::ToPixelsX(1000) - 1; // the right edge of column 0
    const int mergedY = CellCentre(*grid, 1, 0).y();
    const int plainY = CellCentre(*grid, 2, 0).y();
    // In the merged row the band is drawn with the first cell's colour across
    // the merged columns, without grid lines between them.
    EXPECT_EQ(ColorAt(image, lineX, mergedY), QColor(0, 255, 0));
    EXPECT_EQ(ColorAt(image, lineX + 1 + Twips::ToPixelsX(1000) / 2, mergedY), QColor(0, 255, 0));
    // The band ends where the texts differ.
    EXPECT_EQ(ColorAt(image, 3 * Twips::ToPixelsX(1000) - 1, mergedY), QColor(0, 0, 0));
    // The same texts in a row without MergeRow stay separate cells.
    EXPECT_EQ(ColorAt(image, lineX, plainY), QColor(0, 0, 0));
    EXPECT_NE(ColorAt(image, lineX + 1 + Twips::ToPixelsX(1000) / 2, plainY), QColor(0, 255, 0));
}

TEST(ControlsFlexGrid, ShapeChangesKeepTheCurrentCellValid) {
    auto grid = MakeGrid(5, 4);
    grid->setRow(4);
    grid->setCol(3);
    grid->setRows(2);
    grid->setCols(2);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    grid->setText("still works");
    EXPECT_EQ(grid->TextMatrix(1, 1), "still works");
    grid->setRows(0);
    EXPECT_EQ(grid->Rows(), 0);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(ErrorNumberOf([&] { (void)grid->Text(); }), korvel::controlerrors::InvalidRowValue);
    grid->AddItem("again");
    grid->setCol(0);
    EXPECT_EQ(grid->Text(), "again");
}

TEST(ControlsFlexGrid, PicturesAndTextsSitWhereTheirAlignmentSays) {
    auto grid = MakeGrid(2, 2);
    grid->setColWidth(0, 1500); // 100 x 20 pixel cells
    grid->setRowHeight(1, 300);
    grid->setRow(1);
    grid->setCol(0);
    grid->setCellPicture(SolidPicture(Qt::red, 10, 10));
    grid->setCellPictureAlignment(FlexGrid::CenterTop);
    grid->setRow(0);
    grid->setCellPicture(SolidPicture(Qt::blue, 10, 10));
    grid->setCellPictureAlignment(FlexGrid::LeftCenter);
    grid->setCol(1);
    const QImage image = grid->viewport()->grab().toImage();
    // Row 1 starts at y = 20; its cell is 99 pixels wide inside the grid lines.
    EXPECT_EQ(ColorAt(image, 49, 21), QColor(Qt::red));
    EXPECT_NE(ColorAt(image, 5, 21), QColor(Qt::red));
    EXPECT_EQ(ColorAt(image, 2, 10), QColor(Qt::blue));
    EXPECT_NE(ColorAt(image, 50, 10), QColor(Qt::blue));
}

TEST(ControlsFlexGrid, KeyboardMovesTheCurrentCellIntoView) {
    auto grid = MakeGrid(60, 2, 1);
    grid->setRow(1);
    grid->setCol(0);
    grid->setFocus();
    QSignalSpy scrolls(grid.get(), &FlexGrid::Scroll);
    for (int n = 0; n < 30; ++n)
        QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 31);
    EXPECT_TRUE(grid->RowIsVisible(31));
    EXPECT_GT(grid->TopRow(), 1);
    EXPECT_GE(scrolls.count(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 1); // the fixed row is never made current by the keys
    EXPECT_EQ(grid->TopRow(), 1);
}

TEST(ControlsFlexGrid, ScrollBarsSettingDecidesWhichBarsCanShow) {
    auto grid = MakeGrid(60, 8, 1);
    grid->setScrollBars(FlexGrid::ScrollNone);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    grid->setScrollBars(FlexGrid::ScrollVertical);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(ErrorNumberOf([&] { grid->setScrollBars(4); }),
              korvel::controlerrors::InvalidPropertyValue);
}

namespace {

// The guard gives back the state the grid had, or the one it is told to end
// in, whether the block ends normally, early or by an exception.
TEST(ControlsFlexGrid, RedrawOffSwitchesBackOnEveryWayOut) {
    auto grid = MakeGrid(2, 3);
    EXPECT_THROW(
        {
            const RedrawOff off(*grid);
            EXPECT_FALSE(grid->Redraw());
            throw std::runtime_error("failed mid-change");
        },
        std::runtime_error);
    EXPECT_TRUE(grid->Redraw());

    grid->setRedraw(false);
    { const RedrawOff off(*grid); }
    EXPECT_FALSE(grid->Redraw()) << "an outer block that held redraw off keeps it off";
    { const RedrawOff off(*grid, true); }
    EXPECT_TRUE(grid->Redraw()) << "a block told to end with redraw on ends with it on";

    {
        RedrawOff off(*grid);
        off.end();
        EXPECT_TRUE(grid->Redraw());
        grid->setRedraw(false);
    }
    EXPECT_FALSE(grid->Redraw()) << "a guard ended early leaves later changes alone";
}

// A grid of 2,000 rows waiting for their fits, each fit giving 300 twips
// plus 15 for every character of the row's column-1 text, and counting the
// rows it was asked for.
struct PendingGrid {
    std::unique_ptr<FlexGrid> grid = MakeGrid(2000, 2, 1);
    std::vector<int> fitted;
    PendingGrid() {
        grid->setRedraw(false);
        grid->setRowFit(1, [this](int row, int height) {
            fitted.push_back(row);
            return height + 15 * static_cast<int>(grid->TextMatrix(row, 1).size());
        });
        for (int r = 1; r < grid->Rows(); ++r) {
            grid->setTextMatrix(r, 1, QString(r % 7, 'x'));
            grid->setRowFitPending(r);
        }
        grid->setRedraw(true);
        grid->repaint();
    }
    static int expected(int row) { return 300 + 15 * (row % 7); }
};

} // namespace

TEST(ControlsFlexGrid, DroppingATextsStartIsSettingTheRest) {
    PendingGrid p;
    FlexGrid& grid = *p.grid;
    QSignalSpy leaves(&grid, &FlexGrid::LeaveCell);
    grid.setTextMatrix(1500, 0, QStringLiteral("   label"));
    grid.setRow(1500);
    grid.setCol(0);
    leaves.clear();
    grid.DropTextStart(2);
    EXPECT_EQ(grid.TextMatrix(1500, 0), QStringLiteral(" label"));
    EXPECT_EQ(leaves.count(), 0);
    // Another column leaves the row's fit waiting; the column the fit reads
    // has the row fitted to the text it had first.
    EXPECT_TRUE(grid.RowFitPending(1500));
    ASSERT_TRUE(grid.RowFitPending(1502));
    grid.setRow(1502);
    grid.setCol(1);
    grid.DropTextStart(3);
    EXPECT_FALSE(grid.RowFitPending(1502));
    EXPECT_EQ(grid.RowHeight(1502), PendingGrid::expected(1502));
    EXPECT_EQ(grid.TextMatrix(1502, 1), QString(1502 % 7 - 3, 'x'));
}

TEST(ControlsFlexGrid, PendingRowsAreFittedOnlyWhenTheirHeightsAreNeeded) {
    PendingGrid p;
    FlexGrid& grid = *p.grid;
    // Painting and the scroll range measure the rows in view and the last
    // ones, not the 2,000.
    EXPECT_GT(p.fitted.size(), 0u);
    EXPECT_LT(p.fitted.size(), 60u);
    EXPECT_TRUE(grid.RowFitPending(1000));
    // A row far below is not visible, found without measuring the rows
    // between.
    const size_t before = p.fitted.size();
    EXPECT_FALSE(grid.RowIsVisible(1500));
    EXPECT_LT(p.fitted.size() - before, 20u);
    // Reading a height, scrolling to a row and a cell's geometry all give
    // the fitted heights, each row fitted once.
    EXPECT_EQ(grid.RowHeight(1000), PendingGrid::expected(1000));
    grid.setTopRow(1200);
    grid.setRow(1203);
    grid.setCol(1);
    int top = Twips::ToPixelsY(grid.RowHeight(0));
    for (int r = 1200; r < 1203; ++r)
        top += Twips::ToPixelsY(PendingGrid::expected(r));
    EXPECT_NEAR(grid.CellTop(), Twips::FromPixelsY(top + grid.contentsRect().top()), 0.5);
    EXPECT_EQ(grid.CellHeight(), PendingGrid::expected(1203));
    std::vector<int> sorted = p.fitted;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(ControlsFlexGrid, APendingRowIsFittedToTheTextItWasMarkedWith) {
    PendingGrid p;
    FlexGrid& grid = *p.grid;
    // A new text in the column the fit reads: fitted to the old one first.
    grid.setTextMatrix(900, 1, QString(30, 'y'));
    EXPECT_FALSE(grid.RowFitPending(900));
    EXPECT_EQ(grid.RowHeight(900), PendingGrid::expected(900));
    grid.setRow(901);
    grid.setCol(1);
    grid.setText(QString());
    EXPECT_EQ(grid.RowHeight(901), PendingGrid::expected(901));
    // Another column's text leaves the row waiting.
    grid.setTextMatrix(902, 0, QStringLiteral("other"));
    EXPECT_TRUE(grid.RowFitPending(902));
    // Rows keep their pending fits when rows above them come and go.
    grid.RemoveItem(10);
    grid.AddItem(QStringLiteral("\tnew"), 10);
    EXPECT_TRUE(grid.RowFitPending(903));
    EXPECT_EQ(grid.RowHeight(903), PendingGrid::expected(903));
    // A height set outright ends the pending fit.
    grid.setRowHeight(904, 1234);
    EXPECT_FALSE(grid.RowFitPending(904));
    EXPECT_EQ(grid.RowHeight(904), 1234);
    // Clearing the texts fits the rows to what they had.
    ASSERT_TRUE(grid.RowFitPending(1500));
    grid.Clear();
    EXPECT_FALSE(grid.RowFitPending(1500));
    EXPECT_EQ(grid.RowHeight(1500), PendingGrid::expected(1500));
}

// Marking the rows of one RowData in a column ends as colouring each cell of
// that column in turn would, fixed cells included, and finds the first match.
TEST(ControlsFlexGrid, ColouringAColumnByRowDataIsColouringEachCellThatDiffers) {
    const std::vector<long> data = {0, 7, 3, 7, 0, 9, 3};
    const auto build = [&](int fixedRows, int fixedCols) {
        auto grid = MakeGrid(static_cast<int>(data.size()), 3, fixedRows);
        grid->setFixedCols(fixedCols);
        for (int r = 0; r < grid->Rows(); ++r)
            grid->setRowData(r, data[r]);
        grid->setCellBackColorAt(2, 0, 0x00FF00);
        grid->setCellBackColorAt(3, 1, 0x0000FF);
        return grid;
    };
    const OleColor matched = 0x112233;
    const OleColor other = 0x445566;
    for (const auto& [fixedRows, fixedCols, col] :
         std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {1, 0, 2}}) {
        auto bulk = build(fixedRows, fixedCols);
        auto oracle = build(fixedRows, fixedCols);
        for (const long value : {7L, 3L, 42L, 0L}) {
            SCOPED_TRACE(QStringLiteral("fixed %1/%2 col %3 value %4")
                             .arg(fixedRows)
                             .arg(fixedCols)
                             .arg(col)
                             .arg(value)
                             .toStdString());
            int first = -1;
            for (int r = 0; r < oracle->Rows(); ++r) {
                const bool match = oracle->RowData(r) == value;
                const OleColor c = match ? matched : other;
                if (oracle->CellBackColorAt(r, col) != c) oracle->setCellBackColorAt(r, col, c);
                if (match && first < 0) first = r;
            }
            EXPECT_EQ(bulk->setColBackColorsByData(col, value, matched, other), first);
            EXPECT_EQ(bulk->FindRowData(value), first);
            for (int r = 0; r < bulk->Rows(); ++r)
                for (int c = 0; c < bulk->Cols(); ++c)
                    EXPECT_EQ(bulk->CellBackColorAt(r, c), oracle->CellBackColorAt(r, c))
                        << "row " << r << " col " << c;
        }
    }
    auto grid = build(0, 0);
    EXPECT_EQ(ErrorNumberOf([&] { grid->setColBackColorsByData(3, 7, matched, other); }),
              ErrorNumberOf([&] { grid->setCellBackColorAt(0, 3, matched); }));
    EXPECT_EQ(ErrorNumberOf([&] { grid->setColBackColorsByData(0, 7, 0x01000000, other); }),
              ErrorNumberOf([&] { grid->setCellBackColorAt(0, 0, 0x01000000); }));
}

namespace {

// The region of every paint event a widget gets while it watches.
class PaintRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

// The points of the viewport, in its own pixels, where two grabs of the
// grid differ and that lie outside region.
int DifferentOutside(const FlexGrid& grid, const QImage& before, const QImage& after,
                     const QRegion& region) {
    const QRect viewport = grid.viewport()->geometry();
    const qreal ratio = after.devicePixelRatio();
    int different = 0;
    for (int y = 0; y < viewport.height(); ++y)
        for (int x = 0; x < viewport.width(); ++x) {
            if (region.contains(QPoint(x, y))) continue;
            const QPoint at =
                QPoint(qRound((viewport.x() + x) * ratio), qRound((viewport.y() + y) * ratio));
            if (before.pixel(at) != after.pixel(at)) ++different;
        }
    return different;
}

} // namespace

// Switched back on after a block of changes, the grid draws again every
// cell those changes show differently: the texts set, the current cell's old
// and new place (marked while the grid has the focus), and after any other
// change (colours, heights, merging, scrolling, a fit still to come)
// everything. What it leaves undrawn looks as a full drawing shows it.
TEST(ControlsFlexGrid, RedrawOnDrawsAgainAllThatTheChangesWhileOffShowDifferently) {
    struct Case {
        const char* name;
        std::function<void(FlexGrid&)> change;
        // Whether the cells of the texts set are all that must be drawn.
        bool textsOnly;
        // Done before the first drawing.
        std::function<void(FlexGrid&)> before = [](FlexGrid&) {};
    };
    const auto numbers = [](FlexGrid& grid) {
        for (int r = 0; r < grid.Rows(); ++r) {
            grid.setRow(r);
            grid.setCol(1);
            grid.setText(QStringLiteral("  %1.%2").arg(r).arg(r % 3));
        }
    };
    const Case cases[] = {
        {"a column's texts, the current cell walking through it", numbers, true},
        {"texts in a fixed row and out of sight",
         [](FlexGrid& grid) {
             grid.setTextMatrix(0, 2, QStringLiteral("head"));
             grid.setTextMatrix(grid.Rows() - 1, 0, QStringLiteral("far below"));
             grid.setTextMatrix(3, 0, QStringLiteral("x"));
         },
         true},
        {"the current cell moved alone",
         [](FlexGrid& grid) {
             grid.setRow(6);
             grid.setCol(0);
         },
         true},
        {"a text taken off at its start",
         [](FlexGrid& grid) {
             grid.setRow(4);
             grid.setCol(2);
             grid.DropTextStart(2);
         },
         true},
        {"texts and a colour",
         [numbers](FlexGrid& grid) {
             numbers(grid);
             grid.setCellForeColorAt(7, 2, 0x0000FF);
         },
         false},
        {"texts and a row height",
         [numbers](FlexGrid& grid) {
             numbers(grid);
             grid.setRowHeight(2, 700);
         },
         false},
        {"texts and a scroll",
         [numbers](FlexGrid& grid) {
             numbers(grid);
             grid.setTopRow(4);
         },
         false},
        {"a text that merges with its neighbour",
         [](FlexGrid& grid) { grid.setTextMatrix(5, 1, grid.TextMatrix(5, 0)); }, false,
         [](FlexGrid& grid) {
             grid.setMergeCells(1);
             for (int r = 0; r < grid.Rows(); ++r)
                 grid.setMergeRow(r, true);
         }},
        {"a text in a row whose height is still to be fitted",
         [](FlexGrid& grid) {
             grid.setTextMatrix(3, 1, QStringLiteral("taller"));
             grid.setRowFitPending(5);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = MakeGrid(30, 3, 1);
        grid->setGridColor(0x000000);
        grid->setRowFit(1, [](int, int height) { return height + 150; });
        for (int r = 0; r < grid->Rows(); ++r)
            for (int col = 0; col < grid->Cols(); ++col)
                grid->setTextMatrix(r, col, QStringLiteral("r%1c%2").arg(r).arg(col));
        c.before(*grid);
        grid->activateWindow();
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        ASSERT_TRUE(grid->hasFocus()) << "the current cell is marked";
        grid->setRow(2);
        grid->setCol(2);
        QCoreApplication::processEvents();
        const QImage before = grid->grab().toImage();
        const QPoint markedBefore = CellCentre(*grid, 2, 2);

        PaintRegions painted;
        grid->viewport()->installEventFilter(&painted);
        {
            const RedrawOff off(*grid);
            c.change(*grid);
        }
        QCoreApplication::processEvents();
        grid->viewport()->removeEventFilter(&painted);
        const QImage after = grid->grab().toImage();

        EXPECT_FALSE(painted.region.isEmpty());
        EXPECT_EQ(DifferentOutside(*grid, before, after, painted.region), 0);
        // Inside the part drawn, a drawing of that part alone shows what a
        // drawing of the whole viewport shows.
        const auto drawn = [&grid](const QRegion& region) {
            const qreal ratio = grid->devicePixelRatioF();
            QImage image(grid->viewport()->size() * ratio, QImage::Format_ARGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::magenta);
            // The region's corner goes to the offset given.
            grid->viewport()->render(&image, region.boundingRect().topLeft(), region);
            return image;
        };
        const QImage part = drawn(painted.region);
        const QImage full = drawn(QRegion(grid->viewport()->rect()));
        int differentInside = 0;
        for (const QRect& rect : painted.region)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QPoint at(qRound(x * part.devicePixelRatio()),
                                    qRound(y * part.devicePixelRatio()));
                    if (part.valid(at) && part.pixel(at) != full.pixel(at)) ++differentInside;
                }
        EXPECT_EQ(differentInside, 0);
        const QRegion whole(grid->viewport()->rect());
        if (c.textsOnly) {
            EXPECT_NE(painted.region, whole) << "the texts' cells alone are drawn";
            // The style may draw the mark only after keys moved the focus:
            // its places are drawn again all the same.
            EXPECT_TRUE(painted.region.contains(markedBefore));
            const QPoint marked = CellCentre(*grid, grid->Row(), grid->Col());
            if (whole.contains(marked)) EXPECT_TRUE(painted.region.contains(marked));
        } else
            EXPECT_EQ(painted.region, whole);
    }
}
