// Row heights of the paragraph grid: each row fitted to its label and its
// text. Measuring wrapped text is the dearest step of building the grid, so
// rows are measured when they first come into view, with exactly the heights
// that measuring every row at once gives; and fitted again when the columns
// change width.
#include "app/editor/frmMain.h"

#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RedrawOff.h"
#include "platform/controls/RichTextBox.h"

#include <QFontMetrics>
#include <QTimer>
#include <cmath>
#include <optional>

namespace korvel {

namespace {

// How long the columns keep a new width before the rows are fitted again:
// a resize or a drag sets widths many times a second.
constexpr int kRefitDelayMs = 150;

// The height a row of the given height gets for text of the given line
// count: a height of exactly that many lines is kept (nothing is returned),
// any other becomes one line more than the text, with a tenth to spare.
std::optional<int> refittedHeight(int height, int lines, double lineHeight) {
    if (height == static_cast<int>(lines * lineHeight)) return std::nullopt;
    return static_cast<int>(std::lround((lines + 1) * lineHeight * 1.1));
}

} // namespace

// What fitting measures with: the grid's font and its column widths when the
// rows were built. A row still waiting for its fit is fitted with these, as
// it would have been when it was built.
struct frmMain::RowFitBasis {
    QFont font;
    int colTwips[3] = {};
    int widthPixels[3] = {};
    // The font's line height in twips, whole.
    double lineHeight = 0;
    // The fewest label lines for which fitting the label can leave a height
    // that fitting the text then keeps; labels that cannot wrap to that many
    // lines need not be measured.
    int fewestKeptLines = 1;
    // Fitting the label of a row that cannot reach fewestKeptLines ends at a
    // height the text's fit does not keep, whatever the label's line count;
    // this one stands for it.
    int labelStandIn = 0;

    int fitted(int height, int lines) const {
        return refittedHeight(height, lines, lineHeight).value_or(height);
    }
    bool matches(const FlexGrid& grid) const {
        return colTwips[1] == grid.ColWidth(1) && colTwips[2] == grid.ColWidth(2) &&
               font == grid.font();
    }
};

void frmMain::buildRowFitting() {
    m_tmrRowRefit = new QTimer(this);
    tmrRowRefit()->setObjectName(QStringLiteral("tmrRowRefit"));
    tmrRowRefit()->setSingleShot(true);
    tmrRowRefit()->setInterval(kRefitDelayMs);
    connect(tmrRowRefit(), &QTimer::timeout, this, [this] { refitRows(); });
}

int frmMain::fitRowHeight(int row, int col) {
    // The font's line height and the wrapped line count at the column width,
    // measured as the grid draws its texts.
    const QFont font = fgFlexGrid()->font();
    const double h = std::round(Twips::FromPixelsY(QFontMetrics(font).height()));
    const int widthPx = std::max(1, Twips::ToPixelsX(fgFlexGrid()->ColWidth(col)) - 5);
    const int n =
        std::max(1, RichTextBox::CountLines(fgFlexGrid()->TextMatrix(row, col), font, widthPx));
    if (const auto height = refittedHeight(fgFlexGrid()->RowHeight(row), n, h))
        fgFlexGrid()->setRowHeight(row, *height);
    return n;
}

void frmMain::fitNewRow(int row) {
    // Once the columns have changed width every row is fitted afresh
    // shortly; until then a new row is fitted as the rows beside it are,
    // and those still waiting keep their fit rather than all being
    // measured now.
    const bool refitComing = tmrRowRefit() && tmrRowRefit()->isActive();
    if (!m_rowFitBasis || (!refitComing && !m_rowFitBasis->matches(*fgFlexGrid()))) {
        auto basis = std::make_shared<RowFitBasis>();
        basis->font = fgFlexGrid()->font();
        for (int c : {1, 2}) {
            basis->colTwips[c] = fgFlexGrid()->ColWidth(c);
            basis->widthPixels[c] = std::max(1, Twips::ToPixelsX(basis->colTwips[c]) - 5);
        }
        basis->lineHeight = std::round(Twips::FromPixelsY(QFontMetrics(basis->font).height()));
        const int h = static_cast<int>(basis->lineHeight);
        // Rows are fitted from the grid's default height, which a row just
        // built or set back has.
        const int start = fgFlexGrid()->RowHeight(row);
        // A label of n lines ends at the start height (when that is n line
        // heights) or at the fit of n lines; the text's fit keeps a height of
        // a whole number of line heights.
        constexpr int kLinesLooked = 64;
        basis->fewestKeptLines = kLinesLooked + 1;
        for (int n = 1; n <= kLinesLooked && h > 0; ++n) {
            const int afterLabel = basis->fitted(start, n);
            if (afterLabel % h == 0) {
                basis->fewestKeptLines = n;
                break;
            }
        }
        if (h <= 0) basis->fewestKeptLines = 1;
        basis->labelStandIn = basis->fitted(start, 1);
        m_rowFitBasis = basis;
        fgFlexGrid()->setRowFit(2, [grid = fgFlexGrid(), basis](int r, int height) {
            const int n = std::max(1, RichTextBox::CountLines(grid->TextMatrix(r, 2), basis->font,
                                                              basis->widthPixels[2]));
            return basis->fitted(height, n);
        });
    }
    const RowFitBasis& basis = *m_rowFitBasis;
    if (RichTextBox::MaxLines(fgFlexGrid()->TextMatrix(row, 1)) < basis.fewestKeptLines)
        fgFlexGrid()->setRowHeight(row, basis.labelStandIn);
    else
        fitRowHeight(row, 1);
    fgFlexGrid()->setRowFitPending(row);
}

void frmMain::AutoSizeFlexGridRow(int row, int col) {
    try {
        fgFlexGrid()->setRow(row);
        fgFlexGrid()->setCol(col);
        txBox()->ZOrder(1);
        txBox()->setFont(fgFlexGrid()->font());
        txBox()->setText(fgFlexGrid()->TextMatrix(row, col));
        fitRowHeight(row, col);
        txBox()->hide();
        txBox()->ZOrder(0);
        fgFlexGrid()->setScrollBars(FlexGrid::ScrollVertical);
    } catch (const std::exception&) {
    }
}

void frmMain::gridWidthsChanged() {
    if (fgFlexGrid()->Rows() <= 1 || !m_rowFitBasis) return;
    if (!m_rowFitBasis->matches(*fgFlexGrid())) tmrRowRefit()->start();
}

void frmMain::refitRows() {
    // The row under an open in-place edit keeps the height the edit gave it.
    const int edited = txBox()->isVisible() ? fgFlexGrid()->Row() : -1;
    RedrawOff redrawOff(*fgFlexGrid());
    // Every row is set back before any is fitted: rows still waiting for a
    // fit at the old widths need none.
    for (int r = 1; r < fgFlexGrid()->Rows(); ++r)
        if (r != edited) fgFlexGrid()->setRowHeight(r, -1);
    for (int r = 1; r < fgFlexGrid()->Rows(); ++r)
        if (r != edited) fitNewRow(r);
    redrawOff.end();
    fgFlexGrid()->Refresh();
    if (edited >= 0) {
        txBox()->setLeft(fgFlexGrid()->Left() + fgFlexGrid()->CellLeft());
        txBox()->setTop(fgFlexGrid()->Top() + fgFlexGrid()->CellTop());
        txBox()->setWidth(fgFlexGrid()->CellWidth());
    }
}

} // namespace korvel
