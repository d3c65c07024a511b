/*
 * Fills the start window's grid for the two screens and sizes its rows and columns to their texts
 * and pictures. Screen 1 takes the chosen product line from ProductLines in xmlDoc. It lists group
 * bands and, for each panel, a title row, a datasheet row and a description row, reading the
 * product nodes the groups reference by ID. Screen 2 lists the question groups of
 * xmlCurrentScreen, with a title, heading and detail row for each question. The click handlers
 * find their data by fixed columns of these rows: the template file name in column 5, a question's
 * ID in column 4, and a datasheet name in column 5 or 4. Screen 1 stores the product line's six
 * colours for screen 2 to reuse, and InitializeFlexGrid reads lStartScreen, so the screen must be
 * set before a fill.
 */
#include "app/start/frmFirst.h"

#include "app/core/ModuleState.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RedrawOff.h"
#include "platform/dialogs/MsgBox.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Taken off a column's pixel width before wrapped lines are counted, so the count errs toward more
// lines.
constexpr int kTextMarginPixels = 5;

// The error raised when a required node or child is missing; the missing name goes into the
// message.
Error notSet(const QString& what) {
    return Error(errors::ObjectNotSet, QStringLiteral("Object variable not set (%1)").arg(what),
                 QStringLiteral("frmFirst"));
}

// Colours come as decimal text. Surrounding spaces are allowed, while empty, non-numeric or
// negative text throws a type mismatch; "255" gives 255.
OleColor colorOf(const QString& decimal) {
    bool ok = false;
    const qlonglong value = decimal.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"),
                    QStringLiteral("frmFirst"));
    return static_cast<OleColor>(value);
}

// A required child: a missing one throws, so a product or question lacking any listed child stops
// the fill.
QString childText(const xml::Node& element, const char* name) {
    const xml::Node child = element.selectSingleNode(QString::fromLatin1(name));
    if (child.isNull()) throw notSet(QString::fromLatin1(name));
    return child.text();
}

// AddItem takes one row as tab-separated cells, so six entries fill columns 0 to 5.
QString joinCells(std::initializer_list<QString> cells) {
    return QStringList(cells).join(QLatin1Char('\t'));
}

// The number of lines a text takes when wrapped at a width, as an edit box
// counts them: an empty text is one line.
int wrappedLineCount(const QString& text, const QFont& font, int widthPixels) {
    // Each line break starts a paragraph laid out on its own. A width of 0 or less is clamped to 1
    // so the layout still ends. Three paragraphs "a", empty and "b" give 3 lines at any width that
    // fits a letter.
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(widthPixels, 1));
            ++count;
        }
        layout.endLayout();
        lines += std::max(count, 1);
    }
    return lines;
}

// A group or title band: its first cell carries the formatting of the merged row.
void formatBand(FlexGrid& grid, int row, OleColor back, OleColor fore) {
    grid.setRow(row);
    grid.setCol(0);
    grid.setCellAlignment(FlexGrid::LeftCenter);
    grid.setCellBackColor(back);
    grid.setCellForeColor(fore);
    grid.setCellFontBold(true);
    grid.setCellFontSize(8);
}

// A column-heading or question title row is at least its nominal height and
// never lower than its bold text with the grid's own cell margins.
int headingRowHeight(const FlexGrid& grid, int nominal) {
    // The bold line height plus the grid's top and bottom text margins and 2 pixels, converted to
    // twips and rounded up; the nominal value wins when it is larger.
    QFont bold = grid.font();
    bold.setBold(true);
    const int pixels = QFontMetrics(bold).height() + 2 * FlexGrid::kTextMarginY + 2;
    return std::max(nominal, static_cast<int>(std::ceil(Twips::FromPixelsY(pixels))));
}

// A column-heading row: every cell bold in the heading colours.
void formatHeadingRow(FlexGrid& grid, int row, int alignment, OleColor back, OleColor fore) {
    // 180 twips is the nominal height; each of the six cells gets the same alignment and colours.
    grid.setRowHeight(row, headingRowHeight(grid, 180));
    for (int c = 0; c < 6; ++c) {
        grid.setRow(row);
        grid.setCol(c);
        grid.setCellAlignment(alignment);
        grid.setCellBackColor(back);
        grid.setCellForeColor(fore);
        grid.setCellFontBold(true);
    }
}

} // namespace

// Sizes the question-screen columns from the window's width W in twips. With d = (W − 1600) / 13,
// the tick column gets 1600, the next three get 4.5·d, 4.5·d and 3·d, and the ID and
// related-paragraph columns are hidden at width 0. The grid is 0.3·d wider than its columns and
// centred. For example, W = 14600 gives d = 1000, columns of 1600, 4500, 4500 and 3000, and a grid
// of 13900 twips at left 350.
void frmFirst::SetScreenTwoColumns() {
    const double W = static_cast<double>(std::lrint(Twips::Width(*this)));
    const double d = static_cast<double>(std::lrint((W - 1600) / 13));
    const double widths[] = {1600,
                             static_cast<double>(std::lrint(4.5 * d)),
                             static_cast<double>(std::lrint(4.5 * d)),
                             3 * d,
                             0,
                             0};
    for (int c = 0; c < 6; ++c)
        fgFlexGrid()->setColWidth(c, static_cast<int>(widths[c]));
    fgFlexGrid()->setWidth(12.3 * d + 1600);
    fgFlexGrid()->setLeft(W / 2 - fgFlexGrid()->Width() / 2);
}

// Resets the grid to one empty row of six columns for the screen in lStartScreen; any other value
// leaves it untouched. Screen 1 merges all six columns and screen 2 only columns 0 to 4. Screen 2
// also hides the top bar's controls and shows Next and Back.
void frmFirst::InitializeFlexGrid() {
    try {
        if (lStartScreen == 1) {
            fgFlexGrid()->Clear();
            fgFlexGrid()->setRows(1);
            fgFlexGrid()->setCols(6);
            for (int c = 0; c < 6; ++c)
                fgFlexGrid()->setMergeCol(c, true);
            fgFlexGrid()->setMergeCells(2);
        } else if (lStartScreen == 2) {
            for (QWidget* w :
                 {static_cast<QWidget*>(cmdHelp()), static_cast<QWidget*>(cmdUpdate()),
                  static_cast<QWidget*>(cmdProductLine()), static_cast<QWidget*>(lblProductLine()),
                  static_cast<QWidget*>(lbProductLine()), static_cast<QWidget*>(cmdLocale()),
                  static_cast<QWidget*>(lbLocale()), static_cast<QWidget*>(cmdEdit()),
                  static_cast<QWidget*>(lblupdate())})
                w->hide();
            cmdNext()->show();
            cmdBack()->show();
            fgFlexGrid()->Clear();
            fgFlexGrid()->setRows(1);
            fgFlexGrid()->setCols(6);
            for (int c = 0; c < 5; ++c)
                fgFlexGrid()->setMergeCol(c, true);
            fgFlexGrid()->setMergeCells(2);
            SetScreenTwoColumns();
        }
    } catch (const std::exception&) {
        // The grid stays as far as it was reset.
    }
}

// Grows a row so the text of one cell fits. Lines are counted at the column's width, and a row
// lower than lines × line height is set to that plus 750 twips; a row never shrinks here. For
// example, 9 lines of 195 twips need 1755, so a 1500-twip row becomes 2505. The current cell is
// left on row and col.
void frmFirst::AdjustRowHeightToText(int row, int col) {
    try {
        fgFlexGrid()->setRow(row);
        fgFlexGrid()->setCol(col);
        const int widthTwips = fgFlexGrid()->ColWidth(col);
        // A hidden column shows no text, so it has nothing to make room for.
        if (widthTwips <= 0) return;
        Twips::SetWidth(*txBox(), widthTwips);
        Twips::SetHeight(*txBox(), fgFlexGrid()->RowHeight(row));
        const QFont font = fgFlexGrid()->font();
        txBox()->setFont(font);
        setFont(font);
        const QString text = fgFlexGrid()->Text();
        txBox()->setPlainText(text);
        const QFontMetrics metrics(font);
        const long lineHeight = std::lround(Twips::FromPixelsY(metrics.height()));
        const int lines =
            wrappedLineCount(text, font, Twips::ToPixelsX(widthTwips) - kTextMarginPixels);
        if (fgFlexGrid()->RowHeight(row) < lines * lineHeight)
            fgFlexGrid()->setRowHeight(row, static_cast<int>(lines * lineHeight + 750));
    } catch (const std::exception&) {
        // The row keeps the height it had.
    }
}

// An empty product line fills nothing and leaves the grid as it was. Errors from missing nodes or
// bad colours propagate to the caller; RefillPanelTable reports them.
void frmFirst::PopulateFlexGridScreen1(const QString& stProductLine) {
    if (stProductLine.isEmpty()) return;
    FlexGrid& grid = *fgFlexGrid();
    const RedrawOff redrawOff(grid, true);
    InitializeFlexGrid();
    const xml::Node lines =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("ProductLines"));
    if (lines.isNull()) throw notSet(QStringLiteral("ProductLines"));
    if (lines.hasChildNodes()) {
        bool firstGroup = true;
        for (const xml::Node& line : lines.childNodes()) {
            // A product line is matched by the text of its first attribute, and every matching
            // line is added.
            if (line.attributes().item(0).text() != stProductLine) continue;
            sR1Color = line.attributeText(QStringLiteral("R1Color"));
            sR2Color = line.attributeText(QStringLiteral("R2Color"));
            sR3Color = line.attributeText(QStringLiteral("R3Color"));
            sR4Color = line.attributeText(QStringLiteral("R4Color"));
            sR5Color = line.attributeText(QStringLiteral("R5Color"));
            sR6Color = line.attributeText(QStringLiteral("R6Color"));
            const OleColor r1 = colorOf(sR1Color), r2 = colorOf(sR2Color), r3 = colorOf(sR3Color),
                           r4 = colorOf(sR4Color), r5 = colorOf(sR5Color), r6 = colorOf(sR6Color);

            QString iconFile;
            // The locale list's text decides, case-sensitively, which datasheet attribute and
            // window icon the line uses.
            if (ListText(cmbLocale()).contains(QStringLiteral("VARDEN"), Qt::CaseSensitive)) {
                sDatasheetPath = line.attributeText(QStringLiteral("CDDatasheetPath"));
                iconFile = sImagesPath + QStringLiteral("/vdicon.ico");
            } else {
                sDatasheetPath = line.attributeText(QStringLiteral("DatasheetURL"));
                iconFile = sImagesPath + QStringLiteral("/icon.ico");
            }
            setWindowIcon(QIcon(Picture::LoadFromFile(iconFile).Pixmap()));
            sCDDatasheetFolder.clear();

            for (const xml::Node& group : line.childNodes()) {
                const QString title = group.attributes().item(0).text();
                grid.AddItem(joinCells({title, title, title, title, title, QString()}));
                if (firstGroup) {
                    // The first band replaces the empty row that InitializeFlexGrid leaves, once
                    // per fill.
                    grid.RemoveItem(0);
                    firstGroup = false;
                }
                int row = grid.Rows() - 1;
                grid.setMergeRow(row, true);
                formatBand(grid, row, r2, r1);

                grid.AddItem(joinCells({QStringLiteral("SYSTEM"), QString(), QStringLiteral("SIZE"),
                                        QStringLiteral("CAPACITY"),
                                        QStringLiteral("WHEN TO CHOOSE"), QString()}));
                row = grid.Rows() - 1;
                formatHeadingRow(grid, row, FlexGrid::CenterTop, r5, r1);

                for (const xml::Node& reference : group.childNodes()) {
                    // Groups reference products by ID; an unknown ID stops the fill.
                    const xml::Node product = xmlDoc.nodeFromID(reference.text());
                    if (product.isNull()) throw notSet(reference.text());
                    const QString name = childText(product, "Name");
                    const QString comment = childText(product, "Comment");
                    const QString description = childText(product, "Description");
                    const QString pictureName = childText(product, "Picture");
                    const QString size = childText(product, "Size");
                    const QString capacity = childText(product, "Capacity");
                    const QString whenToChoose = childText(product, "WhentoChoose");
                    const QString datasheet = childText(product, "Datasheet");
                    const QString fileName = childText(product, "FileName");
                    // The Version child is read only so that a product without it stops the fill.
                    childText(product, "Version");

                    // The 33 leading spaces keep the name clear of the select picture drawn at the
                    // cell's left.
                    const QString t =
                        QString(33, QLatin1Char(' ')) + name + QStringLiteral(" :   ") + comment;
                    grid.AddItem(joinCells({t, t, t, t, t, QString()}));
                    row = grid.Rows() - 1;
                    grid.setMergeRow(row, true);
                    grid.setRowHeight(row, 525);
                    formatBand(grid, row, r3, r4);
                    grid.setCellPictureAlignment(FlexGrid::LeftCenter);
                    grid.setCellPicture(imgSelect()->Item(1));

                    // The datasheet row carries the datasheet name in column 5, which
                    // OpenDatasheetCell(5) reads. It gets its picture and the 525-twip height only
                    // when there is a name.
                    grid.AddItem(joinCells({QString(), QString(), QString(), QString(),
                                            QStringLiteral(" "), datasheet}));
                    row = grid.Rows() - 1;
                    grid.setRow(row);
                    grid.setCol(0);
                    grid.setCellPictureAlignment(FlexGrid::LeftCenter);
                    if (!datasheet.isEmpty()) {
                        grid.setCellPicture(ImgDatasheet()->Item(1));
                        grid.setRowHeight(row, 525);
                    }

                    // The file name in column 5 of this description row is what SelectPanel reads
                    // two rows below the title. The row starts at 1500 twips and grows to the
                    // longest text among its columns.
                    grid.AddItem(joinCells(
                        {description, QString(), size, capacity, whenToChoose, fileName}));
                    row = grid.Rows() - 1;
                    grid.setRowHeight(row, 1500);
                    for (int c = 0; c < 6; ++c) {
                        grid.setRow(row);
                        grid.setCol(c);
                        grid.setCellAlignment(FlexGrid::LeftTop);
                        grid.setCellBackColor(r5);
                        grid.setCellForeColor(r6);
                        AdjustRowHeightToText(row, c);
                    }
                    grid.setRow(row);
                    grid.setCol(1);
                    grid.setCellPictureAlignment(FlexGrid::CenterTop);
                    Picture picture;
                    // An empty picture name shows nothing. A name that is not plain, or is not
                    // found, falls back to Default.jpg when that file exists.
                    if (!pictureName.isEmpty()) {
                        // Only pictures of the Images folder itself are shown.
                        const QString file = sImagesPath + QLatin1Char('/') + pictureName;
                        const QString fallback = sImagesPath + QStringLiteral("/Default.jpg");
                        if (IsPlainFileName(pictureName) && QFileInfo::exists(file))
                            picture = Picture::LoadFromFile(file);
                        else if (QFileInfo::exists(fallback))
                            picture = Picture::LoadFromFile(fallback);
                    }
                    if (!picture.IsNull()) {
                        grid.setCellPicture(picture);
                        // Column 1 widens to the widest picture so far and stays that wide for the
                        // rows after it.
                        if (picture.ScaledWidth() > grid.ColWidth(1))
                            grid.setColWidth(1, static_cast<int>(picture.ScaledWidth()));
                        // The taller of the text and the picture with its margin, so
                        // that both show in full.
                        const int pictureHeight =
                            static_cast<int>(std::lround(picture.ScaledHeight() + 100));
                        if (pictureHeight > grid.RowHeight(row))
                            grid.setRowHeight(row, pictureHeight);
                    }
                }
            }
        }
        // The grid is shown only when ProductLines has children; cmdNewClicked hid it before the
        // fill.
        if (grid.Rows() > 0) grid.setTopRow(0);
        grid.setVisible(true);
    }
}

void frmFirst::RebindQuestionScreens() {
    // The save question may have reloaded the template: the screen shown must
    // then be the same screen of the document whose answers will be applied,
    // or the ticks shown and the answers written part ways.
    if (xmlScreens.isNull() || xmlScreens.ownerDocument() == xmlDoc) return;
    try {
        // index counts the steps back to the first screen, so the third screen gives 2.
        long index = 0;
        for (xml::Node n = xmlCurrentScreen; !n.isNull() && n != xmlScreens.firstChild();
             n = n.previousSibling())
            ++index;
        const xml::Node screens =
            xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentQuestions/Screens"));
        const xml::Node screen = screens.isNull() ? xml::Node() : screens.childNodes().item(index);
        // When the reloaded document has no screen at that index, the questions start again from
        // its first screen.
        if (screen.isNull()) {
            ShowQuestionScreens();
            return;
        }
        xmlScreens = screens;
        xmlCurrentScreen = screen;
        PopulateFlexGridScreen2();
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("The question screen could not be shown again: ") + DescribeError(e),
               vbExclamation | vbOKOnly);
    }
}

// Returns false when the template has no Screens element, so SelectPanel keeps screen 1. A Screens
// element without children sends the document straight to the editor and counts as started. A
// first child that is not an element fills nothing.
bool frmFirst::ShowQuestionScreens() {
    xmlScreens =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentQuestions/Screens"));
    if (xmlScreens.isNull() || xmlScreens.nodeType() != xml::NODE_ELEMENT) return false;
    if (!xmlScreens.hasChildNodes()) {
        Hide();
        OpenEditor(false);
        return true;
    }
    xmlCurrentScreen = xmlScreens.firstChild();
    if (xmlCurrentScreen.nodeType() == xml::NODE_ELEMENT) PopulateFlexGridScreen2();
    return true;
}

// A screen without children leaves the grid as it was, apart from scrolling to the top.
void frmFirst::PopulateFlexGridScreen2() {
    FlexGrid& grid = *fgFlexGrid();
    if (xmlCurrentScreen.hasChildNodes()) {
        RedrawOff redrawOff(grid, true);
        InitializeFlexGrid();
        try {
            // The colours are those of the last panel-table fill. If none was made, the empty text
            // throws here and the grid stays as InitializeFlexGrid reset it.
            const OleColor r1 = colorOf(sR1Color), r2 = colorOf(sR2Color), r3 = colorOf(sR3Color),
                           r4 = colorOf(sR4Color), r5 = colorOf(sR5Color), r6 = colorOf(sR6Color);
            for (const xml::Node& group : xmlCurrentScreen.childNodes()) {
                const QString title = group.attributes().item(0).text();
                // Band rows span columns 0 to 3; columns 4 and 5 stay empty.
                grid.AddItem(joinCells({title, title, title, title, QString(), QString()}));
                int row = grid.Rows() - 1;
                grid.setMergeRow(row, true);
                formatBand(grid, row, r2, r1);

                for (const xml::Node& reference : group.childNodes()) {
                    const xml::Node question = xmlDoc.nodeFromID(reference.text());
                    if (question.isNull()) throw notSet(reference.text());
                    const xml::NodeList attributes = question.attributes();
                    // The first attribute is taken as the question's ID; fewer than two attributes
                    // stops the fill.
                    if (attributes.length() < 2) throw notSet(QStringLiteral("Selected"));
                    const QString id = attributes.item(0).text();
                    const QString selected = question.attributeText(QStringLiteral("Selected"));
                    const QString name = childText(question, "QuestionName");
                    const QString description = childText(question, "Description");
                    const QString pictureName = childText(question, "Picture");
                    const QString whenToChoose = childText(question, "WhentoChoose");
                    const QString datasheet = childText(question, "Datasheet");
                    const QString related = childText(question, "RelatedParagraphs");

                    const QString t = QString(9, QLatin1Char(' ')) + name;
                    // Columns 4 and 5 hold the ID, which ToggleTick looks up, and the related
                    // paragraph IDs.
                    grid.AddItem(joinCells({t, t, t, t, id, related}));
                    row = grid.Rows() - 1;
                    grid.setMergeRow(row, true);
                    // Only Selected = "0" shows the empty box; any other value shows the tick.
                    const Picture tick =
                        ImageList1()->Item(selected == QStringLiteral("0") ? 1 : 2);
                    // The tick box's height, or more for the bold name beside it.
                    grid.setRowHeight(
                        row,
                        headingRowHeight(grid, static_cast<int>(std::lround(tick.ScaledHeight()))));
                    formatBand(grid, row, r3, r4);
                    grid.setCellPictureAlignment(FlexGrid::LeftCenter);
                    grid.setCellPicture(tick);

                    grid.AddItem(joinCells({QString(), QStringLiteral("DESCRIPTION"),
                                            QStringLiteral("WHEN TO CHOOSE"), QString(), QString(),
                                            QString()}));
                    row = grid.Rows() - 1;
                    formatHeadingRow(grid, row, FlexGrid::LeftTop, r5, r1);

                    // The detail row keeps the datasheet name in column 4 for
                    // OpenDatasheetCell(4). Its 300-twip start grows to the text of columns 1 and
                    // 2.
                    grid.AddItem(joinCells({QStringLiteral(" "), description, whenToChoose,
                                            QString(), datasheet, related}));
                    row = grid.Rows() - 1;
                    grid.setRowHeight(row, 300);
                    for (int c = 1; c <= 2; ++c) {
                        grid.setRow(row);
                        grid.setCol(c);
                        grid.setCellAlignment(FlexGrid::LeftTop);
                        grid.setCellBackColor(r5);
                        grid.setCellForeColor(r6);
                        AdjustRowHeightToText(row, c);
                    }
                    grid.setRow(row);
                    grid.setCol(0);
                    grid.setCellPictureAlignment(FlexGrid::LeftTop);
                    if (!datasheet.isEmpty()) grid.setCellPicture(ImgDatasheet()->Item(1));
                    grid.setCol(3);
                    grid.setCellPictureAlignment(FlexGrid::CenterTop);
                    // Question pictures have no fallback: only a plain name found in the Images
                    // folder shows. When the picture is taller than the row, the row grows to its
                    // height plus 200 twips.
                    const QString file = sImagesPath + QLatin1Char('/') + pictureName;
                    if (!pictureName.isEmpty() && IsPlainFileName(pictureName) &&
                        QFileInfo::exists(file)) {
                        const Picture picture = Picture::LoadFromFile(file);
                        grid.setCellPicture(picture);
                        if (picture.ScaledHeight() > grid.RowHeight(row))
                            grid.setRowHeight(
                                row, static_cast<int>(std::lround(picture.ScaledHeight() + 200)));
                    }
                }
            }
        } catch (const std::exception&) {
            // The rows added so far stay.
        }
        redrawOff.end();
    }
    if (grid.Rows() > 0) grid.setTopRow(0);
}

} // namespace korvel
