/*
 * Tests how the start window fills its panel table from the USA locale template: rows per product
 * group and panel, the text and pictures of their cells, row heights and colours. It also covers
 * what clicking the select and datasheet cells does. Most tests edit the template on disk before
 * start(), then read the grid through grid(), pictureAt() and rowWithText(). ShellRecorder::Guard
 * captures the URLs the window asks to open.
 */
#include "StartFixture.h"

#include "ShellRecorder.h"

#include <QFile>
#include <QFontMetrics>

namespace korvel::test {
namespace {

class PanelTableTest : public StartWindowTest {
protected:
    // Replaces every occurrence of from with to in the locale template; asserting that from is
    // present first makes a stale edit fail the test instead of quietly leaving the template
    // unchanged.
    void editLocaleTemplate(const QByteArray& from, const QByteArray& to) {
        QFile f(path("Locales/USA/KorvelUSA.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray xml = f.readAll();
        f.close();
        ASSERT_TRUE(xml.contains(from)) << from.toStdString();
        WriteFile(path("Locales/USA/KorvelUSA.xml"), xml.replace(from, to));
    }
};

TEST_F(PanelTableTest, RowsPerGroupAndPanelWithTheirCellsAndPictures) {
    start();
    const QString blanks(33, QLatin1Char(' '));
    // Expected first six rows: the merged group caption, the column headings, the select row with
    // its name after 33 blanks, the datasheet row naming its file in column 5, the description row
    // holding the panel's file name in column 5, then the next group's caption.
    const QStringList expected[] = {
        {"Addressable Panels", "Addressable Panels", "Addressable Panels", "Addressable Panels",
         "Addressable Panels", ""},
        {"SYSTEM", "", "SIZE", "CAPACITY", "WHEN TO CHOOSE", ""},
        QStringList(5, blanks + "KV-200 :   Addressable fire alarm control panel") << "",
        {"", "", "", "", " ", "KV200-datasheet.pdf"},
        {"Compact addressable panel with one signalling line circuit, four notification appliance "
         "circuits and an integral 80-character display.",
         "", "16 x 20 in", "Up to 250 points",
         "Small to mid-size buildings: schools, offices, retail units.", "KV200"},
        {"Networked Panels", "Networked Panels", "Networked Panels", "Networked Panels",
         "Networked Panels", ""},
    };
    ASSERT_EQ(grid().Rows(), 10);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(grid().TextMatrix(r, c), expected[r][c]) << r << "," << c;

    EXPECT_TRUE(grid().MergeRow(0));
    EXPECT_FALSE(grid().MergeRow(1));
    EXPECT_TRUE(grid().MergeRow(2));
    EXPECT_GE(grid().RowHeight(1), 180);
    // Select and datasheet rows have a fixed height of 525 twips.
    EXPECT_EQ(grid().RowHeight(2), 525);
    EXPECT_EQ(grid().RowHeight(3), 525);
    // Select and datasheet cells hold the very pictures of the lists, and no
    // other cell of column 0 holds either.
    EXPECT_EQ(pictureAt(2, 0), form->imgSelect()->Item(1));
    EXPECT_EQ(pictureAt(3, 0), form->ImgDatasheet()->Item(1));
    for (int r : {0, 1, 4, 5, 6})
        EXPECT_TRUE(pictureAt(r, 0).IsNull()) << r;
    // Colours of the product line.
    grid().setRow(0);
    grid().setCol(0);
    EXPECT_EQ(grid().CellBackColor(), 15784128u);
    EXPECT_EQ(grid().CellForeColor(), 6299648u);
    EXPECT_TRUE(grid().CellFontBold());
    grid().setRow(2);
    EXPECT_EQ(grid().CellBackColor(), 15658734u);
    grid().setRow(4);
    grid().setCol(3);
    EXPECT_EQ(grid().CellBackColor(), 16119285u);
    EXPECT_EQ(grid().CellForeColor(), 3355443u);
    // The form keeps the group row's and the description row's fore colours as decimal strings
    // equal to the numbers read from the grid.
    EXPECT_EQ(form->sR1Color, QStringLiteral("6299648"));
    EXPECT_EQ(form->sR6Color, QStringLiteral("3355443"));
}

// A heading row is tall enough for its bold caption in whatever font the
// grid has, and never lower than its nominal height.
TEST_F(PanelTableTest, HeadingRowsAreTallEnoughForTheirCaptions) {
    start();
    const QString line = QStringLiteral("Fire Alarm Systems");
    // Each point size refills the grid, so the heading height is recomputed from the current font
    // rather than kept from an earlier fill.
    for (double points : {6.0, 8.0, 12.0, 20.0}) {
        QFont font = grid().font();
        font.setPointSizeF(points);
        grid().setFont(font);
        form->PopulateFlexGridScreen1(line);
        QFont bold = font;
        bold.setBold(true);
        const int needed = QFontMetrics(bold).height() + 2 * FlexGrid::kTextMarginY;
        ASSERT_EQ(grid().TextMatrix(1, 0), QStringLiteral("SYSTEM"));
        EXPECT_GE(Twips::ToPixelsY(grid().RowHeight(1)), needed) << points;
        EXPECT_GE(grid().RowHeight(1), 180) << points;
    }
}

TEST_F(PanelTableTest, DescriptionRowShowsBothItsTextAndItsPicture) {
    // Sixty repetitions of an 18-character sentence, 1080 characters, long enough to need many
    // lines in the description column.
    const QByteArray longText = QByteArray("Long description. ").repeated(60);
    editLocaleTemplate("Modular networked panel with up to ten signalling line circuits, voice "
                       "evacuation option and peer-to-peer networking of up to 64 nodes.",
                       longText);
    start();
    const int shortRow = 4;
    const int longRow = rowWithText(5, QStringLiteral("KV400"));
    ASSERT_GT(longRow, shortRow);
    const Picture picture = pictureAt(shortRow, 1);
    ASSERT_FALSE(picture.IsNull());
    // Short text: the picture decides, with its margin.
    EXPECT_EQ(grid().RowHeight(shortRow), std::lround(picture.ScaledHeight() + 100));
    // Long text: the text decides and the picture still fits.
    const QFontMetrics metrics(grid().font());
    // One text line in twips, rounded, so the long row's height can be checked as a whole number
    // of lines.
    const int lineTwips = static_cast<int>(std::lround(Twips::FromPixelsY(metrics.height())));
    EXPECT_GT(grid().RowHeight(longRow), picture.ScaledHeight() + 100);
    // Above 750 twips the long row grows in whole text lines only, and by at least ten of them.
    EXPECT_EQ((grid().RowHeight(longRow) - 750) % lineTwips, 0);
    EXPECT_GE((grid().RowHeight(longRow) - 750) / lineTwips, 10);
}

TEST_F(PanelTableTest, MissingProductPictureShowsDefaultAndAnEmptyNameShowsNone) {
    editLocaleTemplate("<Picture>KV400.jpg</Picture>", "<Picture>gone.jpg</Picture>");
    editLocaleTemplate("<Picture>KN10.jpg</Picture>", "<Picture></Picture>");
    start();
    // Default.jpg in the locale's Images folder is drawn instead of a product picture whose file
    // is missing; the drawn pixels are compared with it.
    const Picture fallback = Picture::LoadFromFile(path("Locales/USA/Images/Default.jpg"));
    const int fx4000 = rowWithText(5, QStringLiteral("KV400"));
    ASSERT_GE(fx4000, 0);
    const Picture drawn = pictureAt(fx4000, 1);
    ASSERT_FALSE(drawn.IsNull());
    EXPECT_EQ(drawn.Pixmap().toImage(), fallback.Pixmap().toImage());

    clickListEntry(form->cmbProductLine(), QStringLiteral("Nurse Call Systems"));
    const int nc100 = rowWithText(5, QStringLiteral("KN10"));
    ASSERT_GE(nc100, 0);
    EXPECT_TRUE(pictureAt(nc100, 1).IsNull());
    // Without a datasheet the datasheet row has no picture and its default height.
    EXPECT_TRUE(pictureAt(nc100 - 1, 0).IsNull());
    // The row above the description is the datasheet row; with no datasheet name its file column
    // is empty and it does not take the fixed 525 height.
    EXPECT_TRUE(grid().TextMatrix(nc100 - 1, 5).isEmpty());
    EXPECT_NE(grid().RowHeight(nc100 - 1), 525);

    // Default.jpg gone as well: no picture at all.
    ASSERT_TRUE(QFile::remove(path("Locales/USA/Images/Default.jpg")));
    // Refilling after Default.jpg is removed leaves the missing picture with nothing to fall back
    // on.
    clickListEntry(form->cmbProductLine(), QStringLiteral("Fire Alarm Systems"));
    EXPECT_TRUE(pictureAt(rowWithText(5, QStringLiteral("KV400")), 1).IsNull());
}

TEST_F(PanelTableTest, ANameOfNoProductLineLeavesOneEmptyRowAndThePreviousColours) {
    start();
    const QString datasheets = sDatasheetPath;
    // An unknown product line name cuts the grid to one blank row and keeps the colours and
    // datasheet path of the previous fill.
    form->PopulateFlexGridScreen1(QStringLiteral("No Such Line"));
    EXPECT_EQ(grid().Rows(), 1);
    EXPECT_TRUE(grid().TextMatrix(0, 0).isEmpty());
    EXPECT_EQ(form->sR1Color, QStringLiteral("6299648"));
    EXPECT_EQ(sDatasheetPath, datasheets);
    // An empty name leaves the grid exactly as it was.
    form->PopulateFlexGridScreen1(QStringLiteral("Fire Alarm Systems"));
    // Refilled first so that the empty name is checked against a known ten-row grid.
    form->PopulateFlexGridScreen1(QString());
    EXPECT_EQ(grid().Rows(), 10);
}

TEST_F(PanelTableTest, DatasheetCellOpensThePrefixedNameAndComesBackUnpressed) {
    ShellRecorder::Guard shell;
    start();
    clickCell(3, 0);
    ASSERT_EQ(shell->opened.size(), 1u);
    // The datasheet file name from row 3, column 5, joined to the product line's datasheet prefix.
    EXPECT_EQ(shell->opened[0].toString(),
              QStringLiteral("https://datasheets.korvel.example/usa/KV200-datasheet.pdf"));
    EXPECT_EQ(pictureAt(3, 0), form->ImgDatasheet()->Item(1));
    EXPECT_EQ(lStartScreen, 1);
}

TEST_F(PanelTableTest, SelectWithoutAFileNameOnlyShowsThePressedPictureUntilRelease) {
    start();
    // The select row reads the panel's file name from the description row two rows below it,
    // column 5; clearing that cell leaves the press with nothing to load.
    grid().setTextMatrix(4, 5, QString());
    pressCell(2, 0);
    EXPECT_EQ(pictureAt(2, 0), form->imgSelect()->Item(2));
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, cellPoint(2, 0));
    // Release restores the unpressed picture, and no message is shown.
    EXPECT_EQ(pictureAt(2, 0), form->imgSelect()->Item(1));
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace korvel::test
