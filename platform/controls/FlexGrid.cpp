/*
 * Implements a grid of text cells drawn by hand on a scroll area's viewport, with a leading band
 * of fixed rows and columns that never scrolls and sizes kept in twips, converted through Twips at
 * every measurement. Vertical scrolling moves by whole rows (m_topRow) and horizontal scrolling by
 * pixels (m_leftOffset); UpdateScrollBars pushes both to the bars and SyncFromScrollBars reads
 * them back. Every change ends in ShapeChanged, ContentChanged or CellTextChanged, which repaint
 * at once or, with redraw off, record in m_offChanges what setRedraw(true) must repaint. Row
 * heights may be fitted lazily by a caller's function, and texts are drawn through the TextLayouts
 * cache.
 */
#include "platform/controls/FlexGrid.h"

#include "platform/common/Twips.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/KeyCodes.h"

#include <QApplication>
#include <QCache>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace korvel {

// Created on demand by FormatOf, so a cell that was never formatted holds a null pointer. When a
// cell is read or painted, an alignment of -1 falls back to the column's alignment, a font size of
// 0 falls back to the grid font's size, and an unset bold falls back to the grid font's weight.
struct FlexGrid::CellFormat {
    int alignment = -1; // -1: the column's
    int pictureAlignment = LeftTop;
    Picture picture;
    std::optional<bool> bold;
    double fontSize = 0.0; // 0: the grid's
};

namespace {

// Reported by ColWidth for a column whose stored width is -1; at 96 DPI this is 960 / 15 = 64
// pixels.
constexpr int kDefaultColWidthTwips = 960;

Error InvalidValue(const QString& what) {
    return Error(controlerrors::InvalidPropertyValue,
                 QStringLiteral("Invalid property value: ") + what, QStringLiteral("FlexGrid"));
}

// True when the text, with surrounding blanks removed, parses as a double: " 12.5 " passes, while
// "" and "12a" fail.
bool IsNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Maps the grid's alignment to Qt flags. Values 0-2 are left, 3-5 centred and 6-8 right, and value
// % 3 gives top, middle or bottom. For example, 7 lies in 6-8 and 7 % 3 = 1, so the text is
// right-aligned and vertically centred. General is first replaced by right-centre for numbers and
// left-centre for other texts.
Qt::Alignment QtAlignment(int alignment, const QString& text) {
    if (alignment == FlexGrid::General)
        alignment = IsNumber(text) ? FlexGrid::RightCenter : FlexGrid::LeftCenter;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment >= 3 && alignment <= 5)
        horizontal = Qt::AlignHCenter;
    else if (alignment >= 6 && alignment <= 8)
        horizontal = Qt::AlignRight;
    const int vertical = alignment % 3;
    return horizontal | (vertical == 0   ? Qt::AlignTop
                         : vertical == 1 ? Qt::AlignVCenter
                                         : Qt::AlignBottom);
}

} // namespace

// A cell's text as the painter draws it in a rectangle with alignment and
// wrapping flags, kept laid out (shaped) so that drawing it again does not
// lay it out again.
//
// The painter draws such a text so: a carriage return, a tab, and in one
// line a line feed read as a space, another line feed breaks the line; the
// text is laid out in lines of the rectangle's width (of no limit in one
// line), each line at the next whole pixel below the line above it plus the
// font's leading, until the lines reach the rectangle's height; the lines
// are placed as a block by the vertical alignment and each line by the
// horizontal alignment of its advance; where the block does not lie inside
// the rectangle it is clipped to it. That holds for a text that runs from
// left to right, without text decorations, justification or length
// variants; any other text is drawn by the painter, as is a text the first
// time it is drawn: a text drawn once costs what it did, and the layout
// drawn from the second time on always follows one drawn by the painter.
class FlexGrid::TextLayouts {
public:
    void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text) {
        const QFont& font = painter.font();
        const Qt::LayoutDirection direction = painter.layoutDirection();
        const bool leftToRight = direction == Qt::LeftToRight ||
                                 (direction == Qt::LayoutDirectionAuto && !text.isRightToLeft());
        if (font.underline() || font.overline() || font.strikeOut() || !leftToRight ||
            (flags & Qt::AlignJustify) || text.contains(QChar(0x9c))) {
            painter.drawText(rect, flags, text);
            return;
        }
        // The key holds everything Lay depends on plus the device's DPI, so the same text drawn in
        // another size, font, alignment, resolution or direction gets an entry of its own.
        Key key{text, font, rect.size(), flags, painter.device()->logicalDpiY(), direction};
        if (Laid* laid = m_laid.object(key)) {
            // The entry inserted on first sight holds no layout yet. It is laid out on this second
            // draw, from the same font, rectangle and flags that make up the key.
            if (!laid->laidOut) laid->Lay(font, QRectF(rect), flags, text, direction);
            laid->Draw(painter, QRectF(rect), flags);
            return;
        }
        // Seen for the first time: noted, and laid out to keep when it is
        // drawn again.
        painter.drawText(rect, flags, text);
        // QCache takes ownership of the new entry. Each insert costs 1, so once 256 entries are
        // held, the least recently used ones are deleted to make room.
        m_laid.insert(key, new Laid);
    }

    // Drops every cached layout; changeEvent calls it on a font change.
    void Forget() { m_laid.clear(); }

private:
    struct Laid {
        QTextLayout layout;
        qreal width = 0;
        qreal height = 0;
        bool laidOut = false;

        void Lay(const QFont& font, const QRectF& r, int flags, const QString& text,
                 Qt::LayoutDirection direction) {
            const bool wrap = flags & Qt::TextWordWrap;
            const bool oneLine = flags & Qt::TextSingleLine;
            QString shown = text;
            // A line separator makes QTextLayout break the line there, which matches the painter's
            // treatment of a line feed when the text is not forced onto one line.
            for (QChar& c : shown) {
                if (c == u'\r' || c == u'\t' || (oneLine && c == u'\n'))
                    c = u' ';
                else if (c == u'\n')
                    c = QChar::LineSeparator;
            }
            QTextOption option;
            option.setTextDirection(direction);
            option.setAlignment(Qt::AlignLeft);
            layout.setCacheEnabled(true);
            layout.setText(shown);
            layout.setFont(font);
            layout.setTextOption(option);
            // Without word wrap the line is given a width far beyond any cell, so it never breaks.
            // With word wrap, a negative rectangle width is held at 0.
            const qreal lineWidth = wrap ? qMax<qreal>(0, r.width()) : 0x01000000;
            const qreal leading = QFontMetricsF(font).leading();
            height = -leading;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(lineWidth);
                height += leading;
                height = std::ceil(height);
                line.setPosition(QPointF(0., height));
                // The line's own height, not rounded up to whole pixels.
                height += line.ascent() + line.descent() +
                          (line.leadingIncluded() ? qMax<qreal>(0, line.leading()) : 0);
                // The widest line's natural width; Draw uses it to place the block and to decide
                // whether clipping is needed.
                width = qMax(width, line.naturalTextWidth());
                // The line that reaches the height is kept, and only the part outside the
                // rectangle is clipped when drawn; lines after it are not created.
                if (height >= r.height()) break;
            }
            layout.endLayout();
            laidOut = true;
        }

        void Draw(QPainter& painter, const QRectF& r, int flags) const {
            qreal yoff = 0;
            qreal xoff = 0;
            if (flags & Qt::AlignBottom)
                yoff = r.height() - height;
            else if (flags & Qt::AlignVCenter)
                yoff = (r.height() - height) / 2;
            if (flags & Qt::AlignRight)
                xoff = r.width() - width;
            else if (flags & Qt::AlignHCenter)
                xoff = (r.width() - width) / 2;
            const QRectF bounds(r.x() + xoff, r.y() + yoff, width, height);
            // Clipping needs a save and restore, so it is set only when the block leaves the
            // rectangle. For example, a right-aligned line wider than the cell gets a negative
            // offset and is clipped.
            const bool clip = !r.contains(bounds);
            if (clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
            }
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                const qreal advance = line.horizontalAdvance();
                // The block offset above only places the clip test; each line is aligned on its
                // own advance, so lines of a wrapped text line up as the painter would place them.
                xoff = 0;
                if (flags & Qt::AlignRight)
                    xoff = r.width() - advance;
                else if (flags & Qt::AlignHCenter)
                    xoff = (r.width() - advance) / 2;
                line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
            }
            if (clip) painter.restore();
        }
    };
    struct Key {
        QString text;
        QFont font;
        QSize size;
        int flags = 0;
        int dpi = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Key& other) const {
            return text == other.text && size == other.size && flags == other.flags &&
                   dpi == other.dpi && direction == other.direction && font == other.font;
        }
        // Only the text, size, flags and two font attributes are hashed. Keys that differ in other
        // fields share a bucket and are told apart by operator==.
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.text, key.size.width(), key.size.height(), key.flags,
                              key.font.bold(), key.font.pointSizeF());
        }
    };
    // The cells of about two screens: a grid scrolled back and forth finds
    // its cells again, and the layouts kept stay a small part of a document.
    QCache<Key, Laid> m_laid{256};
};

FlexGrid::FlexGrid(QWidget* parent)
    : QAbstractScrollArea(parent), m_texts(std::make_unique<TextLayouts>()) {
    // A new grid has 2 rows and 2 columns, each row holding one cell per column.
    m_rows.resize(2);
    m_cols.resize(2);
    for (auto& row : m_rows)
        row.cells.resize(2);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking without a pressed button keeps m_mouseRow and m_mouseCol up to date through
    // mouseMoveEvent.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport before drawing cells, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The vertical bar counts rows past the fixed band (see UpdateScrollBars), so one step moves
    // one row.
    verticalScrollBar()->setSingleStep(1);
    setScrollBars(ScrollBoth);
}

FlexGrid::~FlexGrid() = default;

// ---- checks and lookups ---------------------------------------------------

void FlexGrid::CheckRow(int row) const {
    // Valid rows are 0 to Rows() - 1, so a grid of zero rows rejects every row.
    if (row < 0 || row >= Rows())
        throw Error(
            controlerrors::InvalidRowValue,
            QStringLiteral("Invalid Row value: %1 (the grid has %2 rows)").arg(row).arg(Rows()),
            QStringLiteral("FlexGrid"));
}

void FlexGrid::CheckCol(int col) const {
    if (col < 0 || col >= Cols())
        throw Error(
            controlerrors::InvalidColValue,
            QStringLiteral("Invalid Col value: %1 (the grid has %2 columns)").arg(col).arg(Cols()),
            QStringLiteral("FlexGrid"));
}

void FlexGrid::CheckCurrent() const {
    CheckRow(m_row);
    CheckCol(m_col);
}

// setRows and setCols clamp m_row and m_col to 0 when the grid becomes empty, and this check then
// throws instead of indexing past the end.
const FlexGrid::Cell& FlexGrid::CurrentCell() const {
    CheckCurrent();
    return m_rows[m_row].cells[m_col];
}

FlexGrid::CellFormat& FlexGrid::CurrentFormat() {
    CheckCurrent();
    return FormatOf(m_row, m_col);
}

// Does no bounds check, so callers must already have checked row and col.
FlexGrid::CellFormat& FlexGrid::FormatOf(int row, int col) {
    auto& format = m_rows[row].cells[col].format;
    if (!format) format = std::make_unique<CellFormat>();
    return *format;
}

const FlexGrid::CellFormat* FlexGrid::FormatAt(int row, int col) const {
    return m_rows[row].cells[col].format.get();
}

// ---- shape ----------------------------------------------------------------

void FlexGrid::setRows(int rows) {
    if (rows < 0) throw InvalidValue(QStringLiteral("Rows %1").arg(rows));
    const int cols = Cols();
    const int old = Rows();
    m_rows.resize(rows);
    // Only new rows get cells, one per column; rows that already exist keep theirs.
    for (int r = old; r < rows; ++r)
        m_rows[r].cells.resize(cols);
    m_fixedRows = std::min(m_fixedRows, rows);
    m_row = std::clamp(m_row, 0, std::max(0, rows - 1));
    // Keeps the top row out of the fixed band and at or before the last row. For example,
    // shrinking to 3 rows with 1 fixed row clamps m_topRow into 1..2.
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, rows - 1));
    ShapeChanged();
}

void FlexGrid::setCols(int cols) {
    if (cols < 0) throw InvalidValue(QStringLiteral("Cols %1").arg(cols));
    m_cols.resize(cols);
    // Every row is resized, so all rows keep exactly Cols() cells.
    for (auto& row : m_rows)
        row.cells.resize(cols);
    m_fixedCols = std::min(m_fixedCols, cols);
    m_col = std::clamp(m_col, 0, std::max(0, cols - 1));
    ShapeChanged();
}

void FlexGrid::setFixedRows(int rows) {
    if (rows < 0 || rows > Rows()) throw InvalidValue(QStringLiteral("FixedRows %1").arg(rows));
    m_fixedRows = rows;
    // The first scrolled row can never lie inside the fixed band.
    m_topRow = std::max(m_topRow, rows);
    ShapeChanged();
}

void FlexGrid::setFixedCols(int cols) {
    if (cols < 0 || cols > Cols()) throw InvalidValue(QStringLiteral("FixedCols %1").arg(cols));
    m_fixedCols = cols;
    // Changing the fixed columns changes where the scrolled band starts, so the horizontal scroll
    // goes back to its start.
    m_leftOffset = 0;
    ShapeChanged();
}

void FlexGrid::AddItem(const QString& item, int index) {
    // A negative index appends the row. An index past the end fails in CheckRow, because it is
    // then always out of range.
    if (index < 0) index = Rows();
    if (index > Rows()) CheckRow(index);
    RowRec row;
    row.cells.resize(m_cols.size());
    // An empty item leaves every cell empty, with nothing to split.
    if (!item.isEmpty()) {
        const auto texts = item.split(QLatin1Char('\t'));
        // Tab-separated texts fill the columns from the left, and texts beyond the last column are
        // dropped. For example, "a\tb\tc" in a 2-column grid fills "a" and "b".
        const int n = std::min<int>(texts.size(), Cols());
        for (int c = 0; c < n; ++c)
            row.cells[c].text = texts[c];
    }
    m_rows.insert(m_rows.begin() + index, std::move(row));
    ShapeChanged();
}

void FlexGrid::InsertItems(int index, int count) {
    if (count <= 0) return;
    // Shown as it goes, each row is one step; an index past the end is
    // refused by the first.
    if (m_redraw || index < 0 || index > Rows()) {
        for (int i = 0; i < count; ++i)
            AddItem(QString(), index);
        return;
    }
    // The rows are inserted in one move with a single ShapeChanged, rather than one repaint and
    // one vector shift per row.
    std::vector<RowRec> added(static_cast<std::size_t>(count));
    for (RowRec& row : added)
        row.cells.resize(m_cols.size());
    m_rows.insert(m_rows.begin() + index, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    ShapeChanged();
}

// Keeps the fixed rows, the current row and the top row inside the shorter grid, then repaints or
// records the change.
void FlexGrid::ClampAfterRemoval() {
    m_fixedRows = std::min(m_fixedRows, Rows());
    m_row = std::clamp(m_row, 0, std::max(0, Rows() - 1));
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, Rows() - 1));
    ShapeChanged();
}

void FlexGrid::RemoveItem(int index) {
    CheckRow(index);
    m_rows.erase(m_rows.begin() + index);
    ClampAfterRemoval();
}

// Compacts the kept rows toward the front in one pass. pick gets each original index in order, and
// rows at or after that index have not been moved yet. For example, rows 0-4 with pick true for 1
// and 3 leave rows 0, 2 and 4 in slots 0-2.
void FlexGrid::RemoveItems(const std::function<bool(int row)>& pick) {
    int kept = 0;
    const int rows = Rows();
    for (int r = 0; r < rows; ++r) {
        if (pick(r)) continue;
        if (kept != r) m_rows[kept] = std::move(m_rows[r]);
        ++kept;
    }
    // When nothing was removed, nothing is repainted or clamped.
    if (kept == rows) return;
    m_rows.resize(kept);
    ClampAfterRemoval();
}

void FlexGrid::RemoveItems(int first, int count) {
    if (count <= 0) return;
    CheckRow(first);
    // Checking both ends keeps the whole range inside the grid; otherwise nothing is erased.
    CheckRow(first + count - 1);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    ClampAfterRemoval();
}

void FlexGrid::Clear() {
    // Pending fits are settled while the texts are still present; the heights they give stay on
    // the rows after the texts are cleared.
    for (int r = 0; r < Rows(); ++r)
        FitIfPending(r);
    for (auto& row : m_rows)
        for (auto& cell : row.cells) {
            cell.text.clear();
            cell.format.reset();
            // kGridColor means the cell has no colour of its own and follows the grid's colours.
            // Row data, heights and column settings are left alone.
            cell.back = cell.fore = kGridColor;
        }
    ContentChanged();
}

// ---- current cell and texts -------------------------------------------------

void FlexGrid::SetCurrentCell(int row, int col) {
    // Moving to the current cell emits no LeaveCell.
    if (row == m_row && col == m_col) return;
    // Emitted before the move, while m_row and m_col still name the cell being left.
    emit LeaveCell();
    // The handler may have changed the grid's shape.
    m_row = std::clamp(row, 0, std::max(0, Rows() - 1));
    m_col = std::clamp(col, 0, std::max(0, Cols() - 1));
    // With redraw off, the places the current cell takes in between are
    // never drawn: redraw on draws where it was and where it ends.
    if (m_redraw) viewport()->update();
}

void FlexGrid::setRow(int row) {
    CheckRow(row);
    SetCurrentCell(row, m_col);
}

void FlexGrid::setCol(int col) {
    CheckCol(col);
    SetCurrentCell(m_row, col);
}

QString FlexGrid::Text() const {
    return CurrentCell().text;
}

void FlexGrid::setText(const QString& text) {
    CheckCurrent();
    // A fit still pending for this row is settled against the text it was marked for, before that
    // text is replaced.
    if (m_col == m_fitCol) FitIfPending(m_row);
    m_rows[m_row].cells[m_col].text = text;
    CellTextChanged(m_row, m_col);
}

void FlexGrid::DropTextStart(int count) {
    CheckCurrent();
    if (count <= 0) return;
    if (m_col == m_fitCol) FitIfPending(m_row);
    // Taken off the front, a text that is not shared keeps its storage.
    m_rows[m_row].cells[m_col].text.remove(0, count);
    CellTextChanged(m_row, m_col);
}

QString FlexGrid::TextMatrix(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    return m_rows[row].cells[col].text;
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    CheckRow(row);
    CheckCol(col);
    if (col == m_fitCol) FitIfPending(row);
    m_rows[row].cells[col].text = text;
    CellTextChanged(row, col);
}

long FlexGrid::RowData(int row) const {
    CheckRow(row);
    return m_rows[row].data;
}

void FlexGrid::setRowData(int row, long value) {
    CheckRow(row);
    m_rows[row].data = value;
}

// Returns the first row whose data equals value, or -1 when none does.
int FlexGrid::FindRowData(long value) const {
    for (int r = 0; r < Rows(); ++r)
        if (m_rows[r].data == value) return r;
    return -1;
}

// ---- sizes ----------------------------------------------------------------

int FlexGrid::ColWidth(int col) const {
    CheckCol(col);
    // A stored width of -1 means the default width; any other value is twips.
    return m_cols[col].width < 0 ? kDefaultColWidthTwips : m_cols[col].width;
}

void FlexGrid::setColWidth(int col, int twips) {
    CheckCol(col);
    // Any negative width goes back to the default.
    m_cols[col].width = twips < 0 ? -1 : twips;
    ShapeChanged();
}

int FlexGrid::DefaultRowHeightTwips() const {
    // The font's line height plus 4 pixels, converted to twips. For example, a 16-pixel font at 96
    // DPI gives 20 × 15 = 300 twips.
    return static_cast<int>(std::lround(Twips::FromPixelsY(fontMetrics().height() + 4)));
}

int FlexGrid::RowHeight(int row) const {
    CheckRow(row);
    // Measuring a row settles its pending fit, so geometry, scrolling and painting, which all
    // measure through this method, see fitted heights.
    FitIfPending(row);
    return m_rows[row].height < 0 ? DefaultRowHeightTwips() : m_rows[row].height;
}

void FlexGrid::setRowHeight(int row, int twips) {
    CheckRow(row);
    m_rows[row].height = twips < 0 ? -1 : twips;
    // An explicit height cancels any pending fit for the row.
    m_rows[row].fitPending = false;
    ShapeChanged();
}

void FlexGrid::setRowFit(int col, std::function<int(int row, int heightTwips)> fit) {
    // Rows marked under the old fit keep what it gives.
    for (int r = 0; r < Rows(); ++r)
        FitIfPending(r);
    // setText, setTextMatrix and DropTextStart on this column settle a pending fit first. The fit
    // gets the row and its current height in twips and returns the new height, where a negative
    // value means the default height.
    m_fitCol = col;
    m_rowFit = std::move(fit);
}

void FlexGrid::setRowFitPending(int row) {
    CheckRow(row);
    // Without a fit function no row is marked.
    if (!m_rowFit) return;
    m_rows[row].fitPending = true;
    ShapeChanged();
}

bool FlexGrid::RowFitPending(int row) const {
    CheckRow(row);
    return m_rows[row].fitPending;
}

void FlexGrid::FitIfPending(int row) const {
    const RowRec& rec = m_rows[row];
    if (!rec.fitPending) return;
    // Cleared first: the fit may read the row's cells and geometry.
    rec.fitPending = false;
    const int current = rec.height < 0 ? DefaultRowHeightTwips() : rec.height;
    const int fitted = m_rowFit(row, current);
    // An unchanged height needs no repaint.
    if (fitted == current) return;
    rec.height = fitted < 0 ? -1 : fitted;
    // A new height moves every row below this one, which RedrawOffRegion cannot track, so the
    // whole view is marked.
    if (!m_redraw) m_offChanges.all = true;
}

int FlexGrid::ColAlignment(int col) const {
    CheckCol(col);
    return m_cols[col].alignment;
}

void FlexGrid::setColAlignment(int col, int alignment) {
    CheckCol(col);
    // Alignment values run from 0 to General; any other value is rejected.
    if (alignment < 0 || alignment > General)
        throw InvalidValue(QStringLiteral("ColAlignment %1").arg(alignment));
    m_cols[col].alignment = alignment;
    ContentChanged();
}

void FlexGrid::setWordWrap(bool on) {
    m_wordWrap = on;
    ContentChanged();
}

void FlexGrid::setTopRow(int row) {
    CheckRow(row);
    // Clamping to MaxTopRow keeps the last page full. Asking for a row near the end shows the
    // lowest top row that still ends at the last row.
    const int top = std::clamp(row, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    if (top == m_topRow) return;
    m_topRow = top;
    ShapeChanged();
    emit Scroll();
}

bool FlexGrid::RowIsVisible(int row) const {
    CheckRow(row);
    // Fixed rows are always visible, and rows scrolled above the top row never are.
    if (row < m_fixedRows) return true;
    if (row < m_topRow) return false;
    const int room = AvailableHeight();
    // The top row counts as visible when any room is left below the fixed band, even if it is only
    // partly shown. The rows after it count only when their bottom edge fits.
    if (row == m_topRow) return FixedHeightPixels() < room;
    // Walks down from the top row only as far as the view reaches, so that a
    // row far below measures no rows out of sight.
    int y = FixedHeightPixels();
    for (int r = m_topRow; r <= row; ++r) {
        y += RowPixels(r);
        if (y > room) return false;
    }
    return true;
}

void FlexGrid::setScrollBars(int setting) {
    // The setting is a pair of bits, one per bar, ranging from ScrollNone to ScrollBoth.
    if (setting < ScrollNone || setting > ScrollBoth)
        throw InvalidValue(QStringLiteral("ScrollBars %1").arg(setting));
    m_scrollBars = setting;
    setHorizontalScrollBarPolicy((setting & ScrollHorizontal) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((setting & ScrollVertical) ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
    ShapeChanged();
}

void FlexGrid::setRedraw(bool on) {
    if (m_redraw == on) return;
    m_redraw = on;
    if (on) {
        // UpdateScrollBars may clamp m_topRow and m_leftOffset, so the comparison below sees the
        // final position.
        UpdateScrollBars();
        // Scrolled meanwhile, everything moved.
        if (m_offChanges.all || m_offChanges.topRow != m_topRow ||
            m_offChanges.leftOffset != m_leftOffset)
            viewport()->update();
        else
            viewport()->update(RedrawOffRegion());
    } else {
        // Records the cell that was marked and the scroll position as last drawn. Turning redraw
        // back on can then clear the old focus mark and detect scrolling.
        m_offChanges = {};
        m_offChanges.markedRow = m_row;
        m_offChanges.markedCol = m_col;
        m_offChanges.topRow = m_topRow;
        m_offChanges.leftOffset = m_leftOffset;
    }
}

void FlexGrid::Refresh() {
    UpdateScrollBars();
    viewport()->update();
}

// ---- current cell's formatting ----------------------------------------------

int FlexGrid::CellAlignment() const {
    const auto& cell = CurrentCell();
    // The cell's own alignment wins; -1 or no format means the column's alignment.
    if (cell.format && cell.format->alignment >= 0) return cell.format->alignment;
    return m_cols[m_col].alignment;
}

void FlexGrid::setCellAlignment(int alignment) {
    if (alignment < 0 || alignment > General)
        throw InvalidValue(QStringLiteral("CellAlignment %1").arg(alignment));
    CurrentFormat().alignment = alignment;
    ContentChanged();
}

int FlexGrid::CellPictureAlignment() const {
    const auto& cell = CurrentCell();
    return cell.format ? cell.format->pictureAlignment : static_cast<int>(LeftTop);
}

void FlexGrid::setCellPictureAlignment(int alignment) {
    if (alignment < 0 || alignment > General)
        throw InvalidValue(QStringLiteral("CellPictureAlignment %1").arg(alignment));
    CurrentFormat().pictureAlignment = alignment;
    ContentChanged();
}

Picture FlexGrid::CellPicture() const {
    const auto& cell = CurrentCell();
    return cell.format ? cell.format->picture : Picture();
}

void FlexGrid::setCellPicture(const Picture& picture) {
    CurrentFormat().picture = picture;
    ContentChanged();
}

OleColor FlexGrid::CellBackColor() const {
    const auto& cell = CurrentCell();
    if (cell.back != kGridColor) return cell.back;
    // A cell without its own colour takes the fixed colour in the fixed band and the normal colour
    // elsewhere.
    return (m_row < m_fixedRows || m_col < m_fixedCols) ? m_backColorFixed : m_backColor;
}

void FlexGrid::setCellBackColor(OleColor color) {
    Colors::Check(color);
    CheckCurrent();
    m_rows[m_row].cells[m_col].back = color;
    ContentChanged();
}

OleColor FlexGrid::CellBackColorAt(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    if (const OleColor own = m_rows[row].cells[col].back; own != kGridColor) return own;
    return (row < m_fixedRows || col < m_fixedCols) ? m_backColorFixed : m_backColor;
}

void FlexGrid::setCellBackColorAt(int row, int col, OleColor color) {
    CheckRow(row);
    CheckCol(col);
    Colors::Check(color);
    m_rows[row].cells[col].back = color;
    ContentChanged();
}

// Returns the first row whose data equals value, or -1 when none does.
int FlexGrid::setColBackColorsByData(int col, long value, OleColor matched, OleColor other) {
    CheckCol(col);
    Colors::Check(matched);
    Colors::Check(other);
    // Every row is read and only changed cells are written: a grid of many
    // rows changes a handful of them at a time.
    const OleColor fallback = col < m_fixedCols ? m_backColorFixed : m_backColor;
    int first = -1;
    bool changed = false;
    const int rows = Rows();
    for (int r = 0; r < rows; ++r) {
        const RowRec& rec = m_rows[r];
        const bool match = rec.data == value;
        const OleColor wanted = match ? matched : other;
        const OleColor own = rec.cells[col].back;
        const OleColor now =
            own != kGridColor ? own : (r < m_fixedRows ? m_backColorFixed : fallback);
        if (now != wanted) {
            m_rows[r].cells[col].back = wanted;
            changed = true;
        }
        if (match && first < 0) first = r;
    }
    if (changed) ContentChanged();
    return first;
}

OleColor FlexGrid::CellForeColor() const {
    const auto& cell = CurrentCell();
    if (cell.fore != kGridColor) return cell.fore;
    return (m_row < m_fixedRows || m_col < m_fixedCols) ? m_foreColorFixed : m_foreColor;
}

void FlexGrid::setCellForeColor(OleColor color) {
    Colors::Check(color);
    CheckCurrent();
    m_rows[m_row].cells[m_col].fore = color;
    ContentChanged();
}

OleColor FlexGrid::CellForeColorAt(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    if (const OleColor own = m_rows[row].cells[col].fore; own != kGridColor) return own;
    return (row < m_fixedRows || col < m_fixedCols) ? m_foreColorFixed : m_foreColor;
}

void FlexGrid::setCellForeColorAt(int row, int col, OleColor color) {
    CheckRow(row);
    CheckCol(col);
    Colors::Check(color);
    m_rows[row].cells[col].fore = color;
    ContentChanged();
}

bool FlexGrid::CellFontBold() const {
    const auto& cell = CurrentCell();
    if (cell.format && cell.format->bold) return *cell.format->bold;
    return font().bold();
}

void FlexGrid::setCellFontBold(bool bold) {
    CurrentFormat().bold = bold;
    ContentChanged();
}

double FlexGrid::CellFontSize() const {
    const auto& cell = CurrentCell();
    if (cell.format && cell.format->fontSize > 0.0) return cell.format->fontSize;
    return font().pointSizeF();
}

void FlexGrid::setCellFontSize(double points) {
    // The size must lie in (0, 2048]; the negated test also rejects NaN.
    if (!(points > 0.0) || points > 2048.0)
        throw InvalidValue(QStringLiteral("CellFontSize %1").arg(points));
    CurrentFormat().fontSize = points;
    ContentChanged();
}

double FlexGrid::CellLeft() const {
    CheckCurrent();
    // Measured from the grid widget's edge, including its frame, not from the viewport.
    return Twips::FromPixelsX(ViewportOffset().x() + ColX(m_col));
}

double FlexGrid::CellTop() const {
    CheckCurrent();
    return Twips::FromPixelsY(ViewportOffset().y() + RowY(m_row));
}

double FlexGrid::CellWidth() const {
    CheckCurrent();
    // The column's width in twips, and the default width when none is set.
    return ColWidth(m_col);
}

double FlexGrid::CellHeight() const {
    CheckCurrent();
    return RowHeight(m_row);
}

// ---- merging --------------------------------------------------------------

void FlexGrid::setMergeCells(int setting) {
    // Merge settings run from 0 to 4; any non-zero setting lets merge rows join equal neighbouring
    // texts when painted.
    if (setting < 0 || setting > 4)
        throw InvalidValue(QStringLiteral("MergeCells %1").arg(setting));
    m_mergeCells = setting;
    ContentChanged();
}

bool FlexGrid::MergeRow(int row) const {
    CheckRow(row);
    return m_rows[row].merge;
}

void FlexGrid::setMergeRow(int row, bool merge) {
    CheckRow(row);
    m_rows[row].merge = merge;
    ContentChanged();
}

void FlexGrid::setMergeCol(int col, bool merge) {
    CheckCol(col);
    m_cols[col].merge = merge;
    ContentChanged();
}

// ---- colours and place ----------------------------------------------------

void FlexGrid::setBackColor(OleColor color) {
    Colors::Check(color);
    m_backColor = color;
    ContentChanged();
}

void FlexGrid::setForeColor(OleColor color) {
    Colors::Check(color);
    m_foreColor = color;
    ContentChanged();
}

void FlexGrid::setBackColorBkg(OleColor color) {
    Colors::Check(color);
    m_backColorBkg = color;
    ContentChanged();
}

void FlexGrid::setGridColor(OleColor color) {
    Colors::Check(color);
    m_gridColor = color;
    ContentChanged();
}

double FlexGrid::Left() const {
    return Twips::Left(*this);
}
void FlexGrid::setLeft(double twips) {
    Twips::SetLeft(*this, twips);
}
double FlexGrid::Top() const {
    return Twips::Top(*this);
}
void FlexGrid::setTop(double twips) {
    Twips::SetTop(*this, twips);
}
double FlexGrid::Width() const {
    return Twips::Width(*this);
}
void FlexGrid::setWidth(double twips) {
    Twips::SetWidth(*this, twips);
}
double FlexGrid::Height() const {
    return Twips::Height(*this);
}
void FlexGrid::setHeight(double twips) {
    Twips::SetHeight(*this, twips);
}

// ---- geometry ---------------------------------------------------------------

int FlexGrid::RowPixels(int row) const {
    // Each row is rounded on its own. At 96 DPI, three rows of 250 twips are 17 pixels each, 51 in
    // all, where 750 twips would round to 50.
    return Twips::ToPixelsY(RowHeight(row));
}
int FlexGrid::ColPixels(int col) const {
    return Twips::ToPixelsX(ColWidth(col));
}

int FlexGrid::FixedWidthPixels() const {
    int width = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        width += ColPixels(c);
    return width;
}

int FlexGrid::FixedHeightPixels() const {
    int height = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        height += RowPixels(r);
    return height;
}

// The viewport's size worked out from the grid's own, which is right even
// while the grid is hidden and its viewport has not been laid out yet.
int FlexGrid::AvailableWidth() const {
    int width = contentsRect().width();
    // isVisibleTo(this) reports whether the bar would show once the grid itself is shown.
    if (verticalScrollBar()->isVisibleTo(this)) width -= verticalScrollBar()->sizeHint().width();
    return std::max(0, width);
}

int FlexGrid::AvailableHeight() const {
    int height = contentsRect().height();
    if (horizontalScrollBar()->isVisibleTo(this))
        height -= horizontalScrollBar()->sizeHint().height();
    return std::max(0, height);
}

// Walks up from the last row while rows fit below the fixed band. For example, with 60 pixels of
// room and ten 20-pixel rows, rows 9, 8 and 7 fit, the loop stops at 6, and the result is 7.
int FlexGrid::MaxTopRow() const {
    if (Rows() <= m_fixedRows) return m_fixedRows;
    const int room = AvailableHeight() - FixedHeightPixels();
    int used = 0;
    int r = Rows() - 1;
    while (r >= m_fixedRows && used + RowPixels(r) <= room) {
        used += RowPixels(r);
        --r;
    }
    // When even the last row does not fit, r + 1 equals Rows(), and the result is held at the last
    // row.
    return std::min(r + 1, Rows() - 1);
}

int FlexGrid::MaxLeftOffset() const {
    int width = 0;
    for (int c = m_fixedCols; c < Cols(); ++c)
        width += ColPixels(c);
    // Offsets run from 0 to the scrolled columns' total width minus the room beside the fixed
    // columns, or to 0 when they all fit.
    return std::max(0, width - (AvailableWidth() - FixedWidthPixels()));
}

int FlexGrid::ColX(int col) const {
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += ColPixels(c);
        return x;
    }
    // A scrolled column's x is shifted left by the offset, so it can be negative or lie beyond the
    // viewport.
    x = FixedWidthPixels() - m_leftOffset;
    for (int c = m_fixedCols; c < col; ++c)
        x += ColPixels(c);
    return x;
}

int FlexGrid::RowY(int row) const {
    int y = 0;
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r)
            y += RowPixels(r);
        return y;
    }
    y = FixedHeightPixels();
    for (int r = m_topRow; r < row; ++r)
        y += RowPixels(r);
    // Rows above the top row get a y above the fixed band's bottom, counted back from it.
    for (int r = row; r < m_topRow; ++r)
        y -= RowPixels(r);
    return y;
}

QPoint FlexGrid::ViewportOffset() const {
    // The frame's offset from the grid's edge to its viewport.
    return contentsRect().topLeft();
}

// Takes pos in viewport pixels. Rows scrolled above the top row are skipped. A point past the last
// row or column, in the background, returns false with -1 for both.
bool FlexGrid::CellAt(const QPoint& pos, int& row, int& col) const {
    row = -1;
    col = -1;
    if (pos.x() < 0 || pos.y() < 0) return false;
    int y = 0;
    for (int r = 0; r < m_fixedRows && row < 0; ++r) {
        y += RowPixels(r);
        if (pos.y() < y) row = r;
    }
    for (int r = m_topRow; r < Rows() && row < 0 && y <= pos.y(); ++r) {
        y += RowPixels(r);
        if (pos.y() < y) row = r;
    }
    int x = 0;
    for (int c = 0; c < m_fixedCols && col < 0; ++c) {
        x += ColPixels(c);
        if (pos.x() < x) col = c;
    }
    // Scrolled columns start behind the fixed band by the offset, so a point over the fixed band
    // has already matched a fixed column.
    x -= m_leftOffset;
    for (int c = m_fixedCols; c < Cols() && col < 0 && x <= pos.x(); ++c) {
        x += ColPixels(c);
        if (pos.x() < x) col = c;
    }
    if (row < 0 || col < 0) {
        row = -1;
        col = -1;
        return false;
    }
    return true;
}

void FlexGrid::ShowCell(int row, int col) {
    if (row >= m_fixedRows) {
        if (row < m_topRow)
            setTopRow(row);
        else if (!RowIsVisible(row)) {
            // The lowest top row that still shows the whole of this row.
            int top = row;
            // Rows above it are added while they still fit, so the row ends up at the bottom of
            // the view.
            int used = RowPixels(row);
            const int room = AvailableHeight() - FixedHeightPixels();
            while (top - 1 >= m_fixedRows && used + RowPixels(top - 1) <= room)
                used += RowPixels(--top);
            setTopRow(top);
        }
    }
    if (col >= m_fixedCols) {
        const int x = ColX(col);
        const int left = FixedWidthPixels();
        int offset = m_leftOffset;
        if (x < left)
            offset -= left - x;
        else if (x + ColPixels(col) > AvailableWidth())
            offset += std::min(x - left, x + ColPixels(col) - AvailableWidth());
        offset = std::clamp(offset, 0, MaxLeftOffset());
        if (offset != m_leftOffset) {
            m_leftOffset = offset;
            ShapeChanged();
            emit Scroll();
        }
    }
}

// ---- repaint bookkeeping ------------------------------------------------------

void FlexGrid::ShapeChanged() {
    // With redraw off, any change of shape is recorded as a full repaint, because rows and columns
    // may have moved.
    if (!m_redraw) {
        m_offChanges.all = true;
        return;
    }
    UpdateScrollBars();
    viewport()->update();
}

void FlexGrid::ContentChanged() {
    if (m_redraw)
        viewport()->update();
    else
        m_offChanges.all = true;
}

void FlexGrid::CellTextChanged(int row, int col) {
    if (m_redraw) {
        viewport()->update();
        return;
    }
    // Merged cells take their neighbours' texts into account.
    RedrawOffChanges& changes = m_offChanges;
    if (m_mergeCells != 0) changes.all = true;
    if (changes.all) return;
    // Changed cells are kept as one bounding rectangle. Changes at (2,1) and (5,3) repaint rows
    // 2-5 across columns 1-3.
    if (changes.firstRow < 0) {
        changes.firstRow = changes.lastRow = row;
        changes.firstCol = changes.lastCol = col;
        return;
    }
    changes.firstRow = std::min(changes.firstRow, row);
    changes.lastRow = std::max(changes.lastRow, row);
    changes.firstCol = std::min(changes.firstCol, col);
    changes.lastCol = std::max(changes.lastCol, col);
}

QRegion FlexGrid::RedrawOffRegion() const {
    // A cell draws inside its own rectangle only, so the rows shown, as
    // paintEvent lays them out, give the rectangles to draw again.
    const RedrawOffChanges& changes = m_offChanges;
    const QRect area = viewport()->rect();
    QRegion region;
    const auto cells = [this](int firstCol, int lastCol, int y, int h) {
        const int x = ColX(firstCol);
        return QRect(x, y, ColX(lastCol) + ColPixels(lastCol) - x, h);
    };
    const auto row = [&](int r, int y, int h) {
        if (h <= 0) return;
        if (r >= changes.firstRow && r <= changes.lastRow)
            region += cells(changes.firstCol, changes.lastCol, y, h);
        // The cell marked when redraw went off is repainted to clear its focus mark. The column
        // check holds while columns have shrunk in the meantime.
        if (r == changes.markedRow && changes.markedCol < Cols())
            region += cells(changes.markedCol, changes.markedCol, y, h);
        // The current cell is repainted to draw its mark where it now lies.
        if (r == m_row && m_col < Cols()) region += cells(m_col, m_col, y, h);
    };
    // A row shown whose height is still to be fitted may move the rows
    // below it: everything is drawn again.
    int y = 0;
    for (int r = 0; r < m_fixedRows && r < Rows() && y < area.height(); ++r) {
        if (m_rows[r].fitPending) return QRegion(area);
        const int h = RowPixels(r);
        row(r, y, h);
        y += h;
    }
    for (int r = m_topRow; r < Rows() && y < area.height(); ++r) {
        if (m_rows[r].fitPending) return QRegion(area);
        const int h = RowPixels(r);
        row(r, y, h);
        y += h;
    }
    // Rectangles of scrolled columns can reach outside the viewport, so the region is cut to it.
    return region & area;
}

void FlexGrid::UpdateScrollBars() {
    const int maxTop = MaxTopRow();
    const int oldTop = m_topRow;
    const int oldLeft = m_leftOffset;
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTop));
    m_leftOffset = std::clamp(m_leftOffset, 0, MaxLeftOffset());
    // Setting the bar values calls scrollContentsBy; m_syncing stops those calls from writing the
    // values back.
    m_syncing = true;
    auto* vertical = verticalScrollBar();
    // The vertical range counts rows past the fixed band, and the page step is at most 10 rows.
    // The horizontal range counts pixels.
    vertical->setRange(0, std::max(0, maxTop - m_fixedRows));
    vertical->setPageStep(std::max(1, std::min(10, Rows() - m_fixedRows)));
    vertical->setValue(m_topRow - m_fixedRows);
    auto* horizontal = horizontalScrollBar();
    horizontal->setRange(0, MaxLeftOffset());
    horizontal->setPageStep(std::max(1, AvailableWidth() - FixedWidthPixels()));
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 4));
    horizontal->setValue(m_leftOffset);
    m_syncing = false;
    // Scroll is emitted only when clamping moved the view.
    if (oldTop != m_topRow || oldLeft != m_leftOffset) emit Scroll();
}

// Replaces the base class's scroll of the viewport contents with a repaint driven by the bars' new
// values.
void FlexGrid::scrollContentsBy(int, int) {
    if (!m_syncing) SyncFromScrollBars();
}

void FlexGrid::SyncFromScrollBars() {
    const int top = m_fixedRows + verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    if (top == m_topRow && left == m_leftOffset) return;
    // Rows() - 1 is the bound here rather than MaxTopRow, so a value dragged from the bar is not
    // pulled back to a full last page.
    m_topRow = std::clamp(top, m_fixedRows, std::max(m_fixedRows, Rows() - 1));
    m_leftOffset = left;
    viewport()->update();
    emit Scroll();
}

void FlexGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // With redraw off the bars are left as they are; setRedraw(true) brings them up to date.
    if (m_redraw) UpdateScrollBars();
}

void FlexGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Cached layouts were shaped in the old font, and default row heights depend on the font's
        // height.
        m_texts->Forget();
        ShapeChanged();
    }
}

void FlexGrid::focusInEvent(QFocusEvent* event) {
    m_focusInPopup = false;
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void FlexGrid::focusOutEvent(QFocusEvent* event) {
    // A context menu over the grid acts on the current cell: it stays marked
    // while the menu is open.
    m_focusInPopup = event->reason() == Qt::PopupFocusReason;
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void FlexGrid::setFocusRect(int setting) {
    if (setting != FocusNone && setting != FocusLight)
        throw InvalidValue(QStringLiteral("FocusRect %1").arg(setting));
    m_focusRect = setting;
    viewport()->update();
}

bool FlexGrid::CurrentCellMarked() const {
    if (m_focusRect == FocusNone) return false;
    // When focus left for a popup, the mark stays only while a popup is still active.
    return hasFocus() || (m_focusInPopup && QApplication::activePopupWidget());
}

// ---- painting -------------------------------------------------------------

void FlexGrid::paintEvent(QPaintEvent* event) {
    // Cells outside the part to draw are left out: what they would draw
    // there is clipped away.
    const QRegion& toDraw = event->region();
    // m_toDraw points at the event's region only during this call; the guard clears it on every
    // way out, exceptions included.
    m_toDraw = &toDraw;
    const auto drawn = qScopeGuard([this] { m_toDraw = nullptr; });
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    // The background colour fills the space past the last row and column.
    painter.fillRect(area, Colors::ToQColor(m_backColorBkg, palette()));
    int y = 0;
    for (int r = 0; r < m_fixedRows && y < area.height(); ++r) {
        const int h = RowPixels(r);
        PaintRow(painter, r, y, h);
        y += h;
    }
    const int fixedHeight = y;
    painter.save();
    // Scrolled rows are clipped to below the fixed band.
    painter.setClipRect(
        QRect(0, fixedHeight, area.width(), std::max(0, area.height() - fixedHeight)));
    for (int r = m_topRow; r < Rows() && y < area.height(); ++r) {
        const int h = RowPixels(r);
        PaintRow(painter, r, y, h);
        y += h;
    }
    painter.restore();
}

void FlexGrid::PaintRow(QPainter& painter, int row, int y, int height) {
    if (height <= 0) return;
    const auto& cells = m_rows[row].cells;
    const bool merge = m_mergeCells != 0 && m_rows[row].merge;
    const int fixedWidth = FixedWidthPixels();
    auto paintBand = [&](int first, int last, int x, bool clipToScroll) {
        painter.save();
        if (clipToScroll)
            painter.setClipRect(QRect(fixedWidth, y, viewport()->width(), height),
                                Qt::IntersectClip);
        int c = first;
        while (c < last) {
            int end = c + 1;
            // In a merge row, neighbouring cells of the same band with equal texts paint as one
            // range. Texts "A", "A", "B" give one two-column range and one single cell; empty
            // neighbours join too.
            if (merge)
                while (end < last && cells[end].text == cells[c].text)
                    ++end;
            int width = 0;
            for (int k = c; k < end; ++k)
                width += ColPixels(k);
            // Ranges that have no width, lie outside the viewport or miss the region to draw are
            // skipped.
            if (width > 0 && x < viewport()->width() && x + width > 0 &&
                (!m_toDraw || m_toDraw->intersects(QRect(x, y, width, height))))
                PaintRange(painter, row, c, end - 1, QRect(x, y, width, height));
            x += width;
            c = end;
        }
        painter.restore();
    };
    paintBand(0, m_fixedCols, 0, false);
    // The scrolled band starts behind the fixed columns by the offset and is clipped so it never
    // covers them.
    paintBand(m_fixedCols, Cols(), fixedWidth - m_leftOffset, true);
}

void FlexGrid::PaintRange(QPainter& painter, int row, int firstCol, int lastCol,
                          const QRect& rect) {
    const auto& cell = m_rows[row].cells[firstCol];
    const CellFormat* format = cell.format.get();
    const bool fixed = row < m_fixedRows || firstCol < m_fixedCols;
    const QPalette& pal = palette();

    OleColor back = fixed ? m_backColorFixed : m_backColor;
    OleColor fore = fixed ? m_foreColorFixed : m_foreColor;
    // A merged range takes its colours, format and text from its first cell.
    if (cell.back != kGridColor) back = cell.back;
    if (cell.fore != kGridColor) fore = cell.fore;
    // A disabled grid greys only texts without a colour of their own.
    if (!isEnabled() && cell.fore == kGridColor) fore = Colors::GrayText;

    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, Colors::ToQColor(back, pal));

    // The rectangle less the right and bottom grid lines, which are drawn last over the cell's
    // edge.
    const QRect inner = rect.adjusted(0, 0, -1, -1);
    if (format && !format->picture.IsNull()) {
        const QPixmap& pixmap = format->picture.Pixmap();
        // A picture with General alignment is stretched to fill the cell. Any other alignment
        // places it at its own size.
        if (format->pictureAlignment == General) {
            painter.drawPixmap(inner, pixmap);
        } else {
            const Qt::Alignment a = QtAlignment(format->pictureAlignment, {});
            const QRect placed = QStyle::alignedRect(
                Qt::LeftToRight, a, pixmap.deviceIndependentSize().toSize(), inner);
            painter.drawPixmap(placed.topLeft(), pixmap);
        }
    }

    if (!cell.text.isEmpty()) {
        QFont f = font();
        if (format && format->bold) f.setBold(*format->bold);
        if (format && format->fontSize > 0.0) f.setPointSizeF(format->fontSize);
        painter.setFont(f);
        painter.setPen(Colors::ToQColor(fore, pal));
        const int alignment =
            (format && format->alignment >= 0) ? format->alignment : m_cols[firstCol].alignment;
        int flags = QtAlignment(alignment, cell.text);
        flags |= m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
        m_texts->Draw(painter,
                      inner.adjusted(kTextMarginX, kTextMarginY, -kTextMarginX, -kTextMarginY),
                      flags, cell.text);
    }

    // Grid lines on the right and bottom edges of the cell.
    painter.setPen(fixed ? pal.color(QPalette::Dark) : Colors::ToQColor(m_gridColor, pal));
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());

    // The focus frame covers the whole merged range when the current cell lies inside it.
    if (CurrentCellMarked() && row == m_row && m_col >= firstCol && m_col <= lastCol) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = inner.adjusted(1, 1, -1, -1);
        option.backgroundColor = Colors::ToQColor(back, pal);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    painter.restore();
}

// ---- mouse and keys ---------------------------------------------------------

double FlexGrid::TwipsX(const QPoint& pos) const {
    // Twips are measured from the grid's edge, frame included, like CellLeft and CellTop.
    return Twips::FromPixelsX(pos.x() + ViewportOffset().x());
}

double FlexGrid::TwipsY(const QPoint& pos) const {
    return Twips::FromPixelsY(pos.y() + ViewportOffset().y());
}

void FlexGrid::TrackMouse(const QPoint& pos) {
    int row = -1;
    int col = -1;
    CellAt(pos, row, col);
    m_mouseRow = row;
    m_mouseCol = col;
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    TrackMouse(pos);
    setFocus(Qt::MouseFocusReason);
    // Any button gives focus, but only a left click on a non-fixed cell moves the current cell.
    if (event->button() == Qt::LeftButton && m_mouseRow >= m_fixedRows && m_mouseCol >= m_fixedCols)
        SetCurrentCell(m_mouseRow, m_mouseCol);
    // The LeaveCell handler may have moved the pointer's cell under it.
    TrackMouse(pos);
    emit MouseDown(KeyCodes::ButtonOf(event->button()), KeyCodes::ShiftOf(event->modifiers()),
                   TwipsX(pos), TwipsY(pos));
    event->accept();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    TrackMouse(pos);
    emit MouseUp(KeyCodes::ButtonOf(event->button()), KeyCodes::ShiftOf(event->modifiers()),
                 TwipsX(pos), TwipsY(pos));
    event->accept();
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
    TrackMouse(event->position().toPoint());
    event->accept();
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    // With no scrollable cell there is nothing to move to, so keys go to the scroll area.
    if (Rows() <= m_fixedRows || Cols() <= m_fixedCols) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // Control or Alt with these keys is passed on rather than starting an edit.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        emit EditKey();
        event->accept();
        return;
    }
    // A current cell in the fixed band moves as if it were at the first scrollable cell.
    int row = std::max(m_row, m_fixedRows);
    int col = std::max(m_col, m_fixedCols);
    // A page is the number of rows of the current row's height that fit in the view. For example,
    // 300 pixels with 20-pixel rows gives 15, and it is never below 1.
    const int page = std::max(1, AvailableHeight() / std::max(1, RowPixels(row)));
    switch (event->key()) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_PageUp:
        row -= page;
        break;
    case Qt::Key_PageDown:
        row += page;
        break;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) row = m_fixedRows;
        col = m_fixedCols;
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) row = Rows() - 1;
        col = Cols() - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    row = std::clamp(row, m_fixedRows, Rows() - 1);
    col = std::clamp(col, m_fixedCols, Cols() - 1);
    const int before = m_row;
    SetCurrentCell(row, col);
    ShowCell(m_row, m_col);
    event->accept();
    // Checked after SetCurrentCell, whose LeaveCell handler may have changed the grid, so the
    // signal fires only when the row actually changed.
    if (m_row != before) emit KeyRowChange();
}

} // namespace korvel
