#pragma once

#include "platform/common/Colors.h"
#include "platform/common/Picture.h"

#include <QAbstractScrollArea>
#include <QRegion>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

// A grid of text cells in rows and columns, both counted from 0. Each cell has
// a text and an optional picture with their own alignments, colours, bold and
// font size; rows carry a whole number (RowData) that moves with the row.
// Sizes and positions are twips; positions are relative to the grid's own
// top-left corner, so the grid's Left plus a CellLeft is a place in the parent.
//
// A new grid has 2 rows, 2 columns and one fixed (header) row; fixed rows stay
// at the top when the grid scrolls and cannot be made current by a click.
//
// Alignment numbers: 0 left-top, 1 left-centre, 2 left-bottom, 3 centre-top,
// 4 centre-centre, 5 centre-bottom, 6 right-top, 7 right-centre,
// 8 right-bottom, 9 general (numbers right, other text left, centred
// vertically). Pictures take 0 to 8, and 9 to stretch over the cell.
class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum Alignment {
        LeftTop = 0,
        LeftCenter = 1,
        LeftBottom = 2,
        CenterTop = 3,
        CenterCenter = 4,
        CenterBottom = 5,
        RightTop = 6,
        RightCenter = 7,
        RightBottom = 8,
        General = 9,
    };
    enum ScrollBarSetting {
        ScrollNone = 0,
        ScrollHorizontal = 1,
        ScrollVertical = 2,
        ScrollBoth = 3
    };
    // How the current cell is marked: not at all (grids that are only read
    // and clicked, whose cells hold pictures), or with a light focus box.
    enum FocusRectSetting { FocusNone = 0, FocusLight = 1 };
    // The room between a cell's edges and its text, in pixels.
    static constexpr int kTextMarginX = 2;
    static constexpr int kTextMarginY = 1;
    // Mouse buttons and shift states as the MouseDown and MouseUp events give them.
    enum Button { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    enum Shift { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Shape. Out-of-range rows raise Error 30009, columns 30010, other
    // values Error 380.
    int Rows() const { return static_cast<int>(m_rows.size()); }
    void setRows(int rows);
    int Cols() const { return static_cast<int>(m_cols.size()); }
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    // Inserts a row whose cells take the tab-separated texts from column 0
    // on, at index (0 to Rows()) or at the end; the rows after it move down.
    void AddItem(const QString& item, int index = -1);
    // Inserts count empty rows at index (0 to Rows()), as count
    // AddItem(QString(), index) would, raising what they raise; with Redraw
    // off the rows after them move once rather than once for each.
    void InsertItems(int index, int count);
    void RemoveItem(int index);
    // Removes, in one pass, every row for which pick(row) is true; the current
    // and top rows end as after removing them one by one.
    void RemoveItems(const std::function<bool(int row)>& pick);
    // Removes count rows from first on, as many RemoveItem(first) would.
    void RemoveItems(int first, int count);
    // Empties every cell's text, picture and formatting; rows and their
    // RowData, heights and merge flags stay.
    void Clear();

    // The current cell. Changing it to another cell, from code or by the
    // user, first raises LeaveCell.
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    QString Text() const;
    void setText(const QString& text);
    // Takes the first count characters off the current cell's text, as
    // setText with the rest would; the rest stays where the text lay.
    void DropTextStart(int count);
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    long RowData(int row) const;
    void setRowData(int row, long value);
    // The first row from row 0 whose RowData is the value; -1 when none is.
    int FindRowData(long value) const;

    // Widths and heights in twips; a width of 0 hides a column (its texts
    // stay readable), a negative value gives the default size back.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Rows whose heights are fitted to their texts when first needed: a row
    // marked pending keeps the height it has until something reads it
    // (painting, scrolling, a cell's geometry, RowHeight), which then sets it
    // to fit(row, height). A pending row's text in column col is fitted
    // before it changes, so the fit reads the text the row was marked with;
    // anything else fit reads is the caller's to keep. Setting a row's height
    // ends its pending fit.
    void setRowFit(int col, std::function<int(int row, int heightTwips)> fit);
    void setRowFitPending(int row);
    bool RowFitPending(int row) const;
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int FocusRect() const { return m_focusRect; }
    void setFocusRect(int setting);
    // The current cell's box is drawn: the grid has the focus, or gave it
    // to a context menu opened over it.
    bool CurrentCellMarked() const;
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    // The first scrollable row shown.
    int TopRow() const { return m_topRow; }
    void setTopRow(int row);
    // True when the whole row is in view (or it is the top row).
    bool RowIsVisible(int row) const;
    int ScrollBars() const { return m_scrollBars; }
    void setScrollBars(int setting);
    // With Redraw off the grid is not repainted (and its scroll range is not
    // recomputed) until Redraw is on again.
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool on);
    void Refresh();

    // Formatting and geometry of the current cell.
    int CellAlignment() const;
    void setCellAlignment(int alignment);
    int CellPictureAlignment() const;
    void setCellPictureAlignment(int alignment);
    // Gives back the very picture that was set.
    Picture CellPicture() const;
    void setCellPicture(const Picture& picture);
    OleColor CellBackColor() const;
    void setCellBackColor(OleColor color);
    // The back and fore colours of any cell, read and set without making it
    // current (no LeaveCell).
    OleColor CellBackColorAt(int row, int col) const;
    void setCellBackColorAt(int row, int col, OleColor color);
    // Gives column col of every row the back colour matched where the row's
    // RowData is value and other elsewhere, as setCellBackColorAt on each
    // cell whose colour differs would; returns the first matching row, -1
    // when none matches.
    int setColBackColorsByData(int col, long value, OleColor matched, OleColor other);
    OleColor CellForeColor() const;
    void setCellForeColor(OleColor color);
    OleColor CellForeColorAt(int row, int col) const;
    void setCellForeColorAt(int row, int col, OleColor color);
    bool CellFontBold() const;
    void setCellFontBold(bool bold);
    double CellFontSize() const;
    void setCellFontSize(double points);
    double CellLeft() const;
    double CellTop() const;
    double CellWidth() const;
    double CellHeight() const;

    // Merging: with MergeCells not 0, neighbouring cells of a row whose
    // MergeRow is set are drawn as one cell when their texts are equal, with
    // the formatting and picture of the first of them.
    int MergeCells() const { return m_mergeCells; }
    void setMergeCells(int setting);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool merge);
    void setMergeCol(int col, bool merge);

    // The cell under the pointer at the last mouse event; -1 off the cells.
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor color);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor color);
    OleColor BackColorFixed() const { return m_backColorFixed; }
    OleColor ForeColorFixed() const { return m_foreColorFixed; }
    OleColor BackColorBkg() const { return m_backColorBkg; }
    void setBackColorBkg(OleColor color);
    OleColor GridColor() const { return m_gridColor; }
    void setGridColor(OleColor color);

    // Place and size in the parent, in twips.
    double Left() const;
    void setLeft(double twips);
    double Top() const;
    void setTop(double twips);
    double Width() const;
    void setWidth(double twips);
    double Height() const;
    void setHeight(double twips);

signals:
    // x and y in twips from the grid's top-left corner.
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void LeaveCell();
    // F2, Enter or Return on the current cell: the user asks to edit it.
    void EditKey();
    // The user moved the current cell to another row with the keyboard.
    void KeyRowChange();
    // The rows or columns in view changed.
    void Scroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct CellFormat;
    // No colour of the cell's own: the grid's is shown. No valid colour has
    // every bit set.
    static constexpr OleColor kGridColor = 0xFFFFFFFFu;
    struct Cell {
        QString text;
        std::unique_ptr<CellFormat> format;
        // The cell's own colours, kept in the cell rather than in a format of
        // its own: a highlight colours every cell of a column.
        OleColor back = kGridColor;
        OleColor fore = kGridColor;
    };
    struct RowRec {
        std::vector<Cell> cells;
        long data = 0;
        // Fitted on first use, also through the grid's const reads.
        mutable int height = -1;
        bool merge = false;
        mutable bool fitPending = false;
    };
    struct ColRec {
        int width = -1;
        int alignment = General;
        bool merge = false;
    };

    void CheckRow(int row) const;
    void CheckCol(int col) const;
    void CheckCurrent() const;
    const Cell& CurrentCell() const;
    CellFormat& CurrentFormat();
    CellFormat& FormatOf(int row, int col);
    const CellFormat* FormatAt(int row, int col) const;
    void SetCurrentCell(int row, int col);

    int DefaultRowHeightTwips() const;
    void FitIfPending(int row) const;
    int RowPixels(int row) const;
    int ColPixels(int col) const;
    int FixedWidthPixels() const;
    int FixedHeightPixels() const;
    int AvailableWidth() const;
    int AvailableHeight() const;
    int MaxTopRow() const;
    int MaxLeftOffset() const;
    int ColX(int col) const;
    int RowY(int row) const;
    QPoint ViewportOffset() const;
    bool CellAt(const QPoint& viewportPos, int& row, int& col) const;
    void ShowCell(int row, int col);

    void ShapeChanged();
    // The current, top and fixed rows kept inside the rows a removal left.
    void ClampAfterRemoval();
    void ContentChanged();
    // The text of one cell changed; with redraw off, noted for the cell alone.
    void CellTextChanged(int row, int col);
    // The viewport's part that shows what changed while redraw was off.
    QRegion RedrawOffRegion() const;
    void UpdateScrollBars();
    void SyncFromScrollBars();

    void PaintRow(QPainter& painter, int row, int y, int height);
    void PaintRange(QPainter& painter, int row, int firstCol, int lastCol, const QRect& rect);
    // The cell texts drawn lately, kept laid out.
    class TextLayouts;
    void TrackMouse(const QPoint& viewportPos);
    double TwipsX(const QPoint& viewportPos) const;
    double TwipsY(const QPoint& viewportPos) const;

    std::vector<RowRec> m_rows;
    std::vector<ColRec> m_cols;
    int m_fixedRows = 1;
    int m_fixedCols = 0;
    int m_row = 0;
    int m_col = 0;
    int m_topRow = 1;
    int m_leftOffset = 0;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    int m_scrollBars = ScrollBoth;
    int m_mergeCells = 0;
    bool m_wordWrap = false;
    int m_focusRect = FocusLight;
    // The focus went to a popup (a context menu) and has not come back.
    bool m_focusInPopup = false;
    bool m_redraw = true;
    // What changed while redraw was off, when that is only cell texts and
    // the current cell: the rows and columns of the cells whose text
    // changed, and where the current cell and the scrolled place were when
    // redraw went off. Redraw on then draws those cells and the current
    // cell's old and new places again; any other change draws the grid.
    struct RedrawOffChanges {
        bool all = false;
        int firstRow = -1;
        int lastRow = -1;
        int firstCol = -1;
        int lastCol = -1;
        int markedRow = 0;
        int markedCol = 0;
        int topRow = 0;
        int leftOffset = 0;
    };
    mutable RedrawOffChanges m_offChanges;
    // The part of the viewport the paint under way draws.
    const QRegion* m_toDraw = nullptr;
    bool m_syncing = false;
    int m_fitCol = -1;
    std::function<int(int row, int heightTwips)> m_rowFit;
    OleColor m_backColor = Colors::WindowBackground;
    OleColor m_foreColor = Colors::WindowText;
    OleColor m_backColorFixed = Colors::ButtonFace;
    OleColor m_foreColorFixed = Colors::ButtonText;
    OleColor m_backColorBkg = Colors::ApplicationWorkspace;
    OleColor m_gridColor = 0x00C0C0C0;
    std::unique_ptr<TextLayouts> m_texts;
};

} // namespace korvel
