#include "NimbrelFixture.h"

#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace korvel {
namespace {

using test::Group;
using test::Package;

class UpdateWindowFitTest : public test::NimbrelTest {
protected:
    // The room a cell gives its text, in pixels.
    static int textRoom(const FlexGrid& grid, int col) {
        return Twips::ToPixelsX(grid.ColWidth(col)) - 2 * FlexGrid::kTextMarginX - 1;
    }
    static void expectWholeText(const QLabel* label) {
        const QFontMetrics metrics(label->font());
        const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                                  Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
    }
    static void expectInside(const QWidget* outer, const QWidget* inner) {
        EXPECT_TRUE(QRect(QPoint(), outer->size()).contains(inner->geometry()))
            << inner->objectName().toStdString() << " leaves " << outer->objectName().toStdString();
    }
};

// Captions, dates, versions and the status line show whole; the window is
// never smaller than designed.
TEST_F(UpdateWindowFitTest, EveryTextOfTheWindowShowsWhole) {
    writeLocal({{"KorvelV3", "3.1.1"}});
    Package main{"KorvelV3", "3.2"};
    main.label = "KorvelV3";
    main.releaseDate = "2026-11-30";
    main.size = "2048";
    Package templates{"LocaleVARDEN_UK", "2026.12"};
    templates.label = "Varden UK fire and voice templates";
    templates.releaseDate = "2026-12-01";
    templates.size = "123456";
    templates.description = "Panel templates";
    serveManifest({{"Programs and templates", "", {main, templates}}});
    auto& w = check();
    QApplication::processEvents();
    ASSERT_EQ(caption(), "Update");

    FlexGrid& g = *w.fg;
    QFont bold = g.font();
    bold.setBold(true);
    for (int row = 0; row < g.Rows(); ++row) {
        if (g.MergeRow(row) && row > 0) continue;
        for (int col = 1; col <= 5; ++col) {
            const QFontMetrics metrics(col == 1 && row > 0 ? bold : g.font());
            const QString text = g.TextMatrix(row, col);
            EXPECT_LE(metrics.horizontalAdvance(text), textRoom(g, col))
                << "row " << row << ": " << text.toStdString();
        }
    }
    // A run's status texts fit the Status column from the start.
    for (const char* text : {"Download is unsuccessfull", "File is updated successfully."})
        EXPECT_LE(QFontMetrics(g.font()).horizontalAdvance(QLatin1String(text)), textRoom(g, 5));
    int columns = 0;
    for (int col = 0; col < 7; ++col)
        columns += Twips::ToPixelsX(g.ColWidth(col));
    EXPECT_LE(columns, g.viewport()->width());
    EXPECT_GE(Twips::Width(w) + 1, 7870.0);
    EXPECT_GE(Twips::Height(w) + 1, 5655.0);

    // The client area fills the window: the window has no menu or status bar.
    QWidget* client = &w;
    for (QWidget* inner : std::initializer_list<QWidget*>{&g, w.frame1, w.lblNotice})
        expectInside(client, inner);
    expectInside(w.frame1, w.lblstatus);
    expectInside(w.frame1, w.cmdUpdate);
    EXPECT_LT(w.lblstatus->geometry().right(), w.cmdUpdate->x());
    // The check's own status line takes one line.
    EXPECT_LE(QFontMetrics(w.lblstatus->font()).horizontalAdvance(status()), w.lblstatus->width());
    expectWholeText(w.lblstatus);
    expectWholeText(w.lblNotice);
    EXPECT_FALSE(
        w.lblNotice->geometry().intersects(w.lblstatus->geometry().translated(w.frame1->pos())));
    // The notice lines up with the status text and keeps off the window's edges.
    EXPECT_EQ(w.lblNotice->x(), w.frame1->x() + w.lblstatus->x());
    EXPECT_GE(w.height() - w.lblNotice->geometry().bottom(), Twips::ToPixelsY(60));

    // A longer text of a run takes more lines, and the window grows for them.
    w.lblstatus->setText(QStringLiteral("Error extracting files. Check your internet connection "
                                        "and download the update again"));
    QApplication::processEvents();
    expectWholeText(w.lblstatus);
    expectInside(w.frame1, w.lblstatus);
    expectInside(client, w.frame1);
    expectInside(client, w.lblNotice);
    EXPECT_GE(w.lblNotice->y(), w.frame1->geometry().bottom() - Twips::ToPixelsY(15));
}

} // namespace
} // namespace korvel
