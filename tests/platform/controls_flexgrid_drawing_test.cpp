#include "platform/controls/FlexGrid.h"

#include "PixelsAround.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using korvel::FlexGrid;

namespace {

// Cell texts of every kind the grid draws: a paragraph that wraps, numbers
// (drawn on the right), short and empty texts, a text wider and one taller
// than its cell, line feeds, a carriage return and a tab.
const char* const kTexts[] = {
    "1.2.3",
    "Paragraph 12 shall be installed as shown on the drawings, with a text that wraps "
    "over several lines of the column",
    "42",
    "",
    "A single word that is far too wide: Supercalifragilisticexpialidocious",
    "first line\nsecond line\nthird line\nfourth line\nfifth line",
    "tab\tand carriage\rreturn",
    "   spaces around   ",
    "-3.5",
    "[addressable] [conventional]",
};

using korvel::testing::DifferentPixels;
using korvel::testing::RenderedAt;

// The grid keeps the laid-out text of the cells it drew; a cell drawn again
// from what was kept looks exactly as the painter drew it the first time,
// in every alignment, wrapped or not, in the cell fonts, at 1x and 2x.
TEST(ControlsFlexGridDrawing, KeptCellTextsLookAsThePainterDrewThemPixelForPixel) {
    struct Case {
        const char* name;
        bool wrap;
        qreal ratio;
    };
    const Case cases[] = {
        {"wrapped", true, 1},
        {"one line", false, 1},
        {"wrapped at 2x", true, 2},
        {"one line at 2x", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlexGrid grid;
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        const int textCount = static_cast<int>(std::size(kTexts));
        grid.setRows(1 + 10);
        grid.setCols(1 + textCount);
        grid.setWordWrap(c.wrap);
        grid.setColWidth(0, 600);
        for (int col = 1; col <= textCount; ++col)
            grid.setColWidth(col, col % 3 == 0 ? 700 : 1900);
        for (int row = 1; row <= 10; ++row) {
            grid.setRowHeight(row, row % 4 == 0 ? 260 : 700);
            grid.setTextMatrix(row, 0, QString::number(row));
            for (int col = 1; col <= textCount; ++col) {
                grid.setTextMatrix(row, col, QString::fromUtf8(kTexts[(row + col) % textCount]));
                grid.setRow(row);
                grid.setCol(col);
                // Every alignment, the general one too, across the rows.
                grid.setCellAlignment((row + 2 * col) % 10);
                if ((row + col) % 5 == 0) grid.setCellFontBold(true);
                if ((row * col) % 7 == 3) grid.setCellFontSize(11.5);
                if ((row + col) % 4 == 1) grid.setCellForeColor(0x0000FF);
                if ((row + col) % 6 == 2) grid.setCellForeColor(0x808080);
            }
        }
        for (int col = 1; col <= textCount; ++col)
            grid.setTextMatrix(0, col, QStringLiteral("Column %1").arg(col));
        // Laid out as shown, and rendered before any paint event comes:
        // the first drawing is the one rendered here.
        grid.setAttribute(Qt::WA_DontShowOnScreen);
        grid.resize(2200, 760);
        grid.show();
        QWidget& viewport = *grid.viewport();
        const QImage drawn = RenderedAt(viewport, c.ratio);
        const QImage again = RenderedAt(viewport, c.ratio);
        EXPECT_EQ(DifferentPixels(again, drawn), 0);
        // Scrolled on and back: the cells come back from what was kept.
        grid.setTopRow(4);
        const QImage scrolled = RenderedAt(viewport, c.ratio);
        grid.setTopRow(1);
        EXPECT_EQ(DifferentPixels(RenderedAt(viewport, c.ratio), drawn), 0);
        grid.setTopRow(4);
        EXPECT_EQ(DifferentPixels(RenderedAt(viewport, c.ratio), scrolled), 0);
    }
}

} // namespace
