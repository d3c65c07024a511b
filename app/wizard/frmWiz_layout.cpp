#include "app/wizard/frmWiz.h"

#include "app/editor/EditorOperations.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/forms/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace korvel {
namespace {

// The guide's fixed spacing, in twips, as its design lays the controls out;
// a control may grow for its text, and these keep what follows clear of it.
// Between neighbouring controls of a row, and between a label and its box.
constexpr double kControlGap = 105;
// Between a panel (or a box) and the row that follows it.
constexpr double kRowGap = 108;
// Under the step buttons to the window's lower edge.
constexpr double kRoomUnderStepButtons = 573;
// The Bracket Wizard's rows stand between these margins of its panel, and the
// project boxes keep the right one free.
constexpr double kPanelMargin = 120;
constexpr double kOptionsPanelRight = 7935;
// Between the Bracket Wizard's box and the hint under it, and between the
// list of choices and the buttons under it.
constexpr double kBoxHintGap = 135;
constexpr double kListButtonsGap = 228;
// What each panel keeps free under its last row.
constexpr double kOptionsPanelBottom = 201;
constexpr double kProjectPanelBottom = 210;
constexpr double kHeaderPanelBottom = 120;
constexpr double kNavigationBottom = 15;
// A project box is never narrower than this, and its rows never closer.
constexpr double kLeastProjectBoxWidth = 1000;
constexpr double kLeastProjectRowStep = 390;
// Above the header panel's Update button.
constexpr double kUpdateButtonGap = 165;
// Between the tips' check box and its label, and above the tips' row when it
// moves under the step buttons.
constexpr double kTipsGap = 60;

int px(double twips) {
    return Twips::ToPixelsX(twips);
}
int py(double twips) {
    return Twips::ToPixelsY(twips);
}

// The place a control was given when the window was built. Fitting always
// starts from it, so laying out again never grows a control twice.
QRect designed(QWidget* w) {
    const QVariant kept = w->property("designedGeometry");
    if (kept.isValid()) return kept.toRect();
    w->setProperty("designedGeometry", w->geometry());
    return w->geometry();
}

// Tall enough for a line of the control's font with room for its frame.
int lineHeight(const QWidget* w, int frame) {
    return w->fontMetrics().height() + frame;
}

// At least the designed size, wide enough for every caption the button
// shows in some step and tall enough for its font.
QSize fitted(QPushButton* b, const QStringList& captions = {}) {
    const QRect design = designed(b);
    int width = std::max(design.width(), b->sizeHint().width());
    if (!captions.isEmpty()) {
        const QString shown = b->text();
        for (const QString& caption : captions) {
            b->setText(caption);
            width = std::max(width, b->sizeHint().width());
        }
        b->setText(shown);
    }
    return {width, std::max(design.height(), lineHeight(b, 8))};
}

// The width of the label's text (the design often gives a label the whole
// row) and at least its designed height.
QSize fitted(QLabel* l) {
    return {l->fontMetrics().horizontalAdvance(l->text()) + 1,
            std::max(designed(l).height(), lineHeight(l, 2))};
}

// The buttons side by side with the gap between them, right-aligned at
// `right`, starting a new row under the last when they do not fit between
// `left` and `right`. Returns the bottom of the last row.
int flowRight(const std::vector<std::pair<QPushButton*, QSize>>& buttons, int left, int right,
              int top, int gap) {
    std::size_t first = 0;
    while (first < buttons.size()) {
        std::size_t end = first;
        int width = 0;
        int height = 0;
        while (end < buttons.size()) {
            const int more = buttons[end].second.width() + (end > first ? gap : 0);
            if (end > first && left + width + more > right) break;
            width += more;
            height = std::max(height, buttons[end].second.height());
            ++end;
        }
        int x = right - width;
        for (std::size_t i = first; i < end; ++i) {
            const QSize size = buttons[i].second;
            buttons[i].first->setGeometry(x, top + height - size.height(), size.width(),
                                          size.height());
            x += size.width() + gap;
        }
        top += height + (end < buttons.size() ? gap : 0);
        first = end;
    }
    return top;
}

} // namespace

void frmWiz::placeBesideText() {
    EditorOperations* editor = EditorOperations::Loaded();
    const QScreen* where = editor ? editor->EditorForm().screen() : nullptr;
    if (!editor || !where) return;
    const QRect area = where->availableGeometry();
    const QSize size = frameGeometry().size();

    // The paragraph text column, on the screen: the grid's viewport right of the
    // marker and number columns.
    const FlexGrid& grid = *editor->fgFlexGrid();
    const QWidget* viewport = grid.viewport();
    const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const int fixed = grid.Cols() > 2 ? px(grid.ColWidth(0) + grid.ColWidth(1)) : 0;
    const QRect text = shown.adjusted(std::min(fixed, shown.width()), 0, 0, 0);

    const int tree = editor->tvTreeView()->mapToGlobal(QPoint(0, 0)).x();
    const int lefts[] = {tree, area.right() + 1 - size.width()};
    const int tops[] = {area.top() + (area.height() - size.height()) / 2, shown.top(),
                        area.bottom() + 1 - size.height()};
    QPoint best;
    long long least = -1;
    for (const int left : lefts) {
        for (const int top : tops) {
            // Kept on the screen, its title bar above all.
            const QPoint at(std::clamp(left, area.left(),
                                       std::max(area.left(), area.right() + 1 - size.width())),
                            std::clamp(top, area.top(),
                                       std::max(area.top(), area.bottom() + 1 - size.height())));
            const QRect covered = QRect(at, size).intersected(text);
            const long long hidden =
                covered.isEmpty() ? 0 : 1LL * covered.width() * covered.height();
            if (least >= 0 && hidden >= least) continue;
            least = hidden;
            best = at;
        }
    }
    move(best);
}

void frmWiz::fitToText() {
    layOutProjectPanel();
    layOutOptionsPanel();
    layOutHeaderPanel();

    for (QPushButton* b : {cmdSaveTemplate(), cmdGenerateWord()}) {
        // Both stand centred where the design puts them.
        const QRect design = designed(b);
        const QSize size =
            fitted(b, {StringTable::LoadResString(b == cmdSaveTemplate() ? 1129 : 1083)});
        b->setGeometry(design.center().x() - size.width() / 2, design.top(), size.width(),
                       size.height());
    }

    layOutNavigation();
    int top = designed(frmNavigation()).top();
    for (QWidget* w :
         std::initializer_list<QWidget*>{frmProjectInformation(), frmOptions(), frmHeader(),
                                         cmdSaveTemplate(), cmdGenerateWord()})
        top = std::max(top, w->geometry().bottom() + 1 + py(kRowGap));
    m_navigationTop = top;
    m_guideHeight = top + frmNavigation()->height() + py(kRoomUnderStepButtons);
    frmNavigation()->move(frmNavigation()->x(), m_navigationTop);
    ScreenFit::Resize(*this, {ScreenFit::ClientSize(*this).width(), m_guideHeight});
}

void frmWiz::layOutOptionsPanel() {
    const int left = px(kPanelMargin);
    const int right = px(kOptionsPanelRight);
    const int gap = px(kControlGap);

    // Paragraph Text: and its three buttons share the top row when they fit;
    // otherwise the buttons take rows of their own and the label stands
    // directly above the box it names.
    std::vector<std::pair<QPushButton*, QSize>> buttons;
    int buttonsWidth = 0;
    for (QPushButton* b : {cmdEdit(), cmdDefaultParagraph(), cmdDelete()}) {
        buttons.emplace_back(b, fitted(b));
        buttonsWidth += buttons.back().second.width() + (buttons.size() > 1 ? gap : 0);
    }
    const QSize label = fitted(lblfrmwiz());
    int y = designed(cmdEdit()).top();
    if (left + label.width() + gap + buttonsWidth <= right) {
        const int bottom = flowRight(buttons, left, right, y, gap);
        lblfrmwiz()->setGeometry(left, bottom - label.height(), cmdEdit()->x() - gap - left,
                                 label.height());
        y = bottom;
    } else {
        y = flowRight(buttons, left, right, y, gap);
        lblfrmwiz()->setGeometry(left, y, right - left, label.height());
        y += label.height();
    }

    const QRect box = designed(txbox());
    txbox()->setGeometry(box.left(), std::max(box.top(), y), box.width(), box.height());
    y = txbox()->geometry().bottom() + 1 + py(kBoxHintGap);

    // The hint is longer than its line: it wraps, and what follows moves down.
    const QRect hintDesign = designed(lblfrmOptions());
    lblfrmOptions()->setWordWrap(true);
    const int hintHeight =
        std::max(hintDesign.height(), lblfrmOptions()->heightForWidth(hintDesign.width()));
    lblfrmOptions()->setGeometry(hintDesign.left(), y, hintDesign.width(), hintHeight);
    y += hintHeight;
    const QSize none = fitted(lblOptionNone());
    lblOptionNone()->setGeometry(designed(lblOptionNone()).left(), y, none.width(), none.height());
    y += none.height() + py(kRowGap);

    // The list gives up room first, down to a few lines of choices; below that
    // the buttons under it move down.
    const QRect list = designed(lstOption());
    const int listGap = py(kListButtonsGap);
    const int fewChoices = 4 * lineHeight(lstOption(), 4) + 2 * lstOption()->frameWidth();
    const int rowTop = std::max(designed(cmdBack()).top(), y + fewChoices + listGap);
    lstOption()->setGeometry(list.left(), y, list.width(), rowTop - listGap - y);

    const QSize back = fitted(cmdBack());
    const QSize next = fitted(cmdNext());
    const QSize apply = fitted(cmdApply());
    const int rowHeight = std::max({back.height(), next.height(), apply.height()});
    cmdBack()->setGeometry(designed(cmdBack()).left(), rowTop, back.width(), rowHeight);
    const int nextLeft =
        std::max(designed(cmdNext()).left(), cmdBack()->geometry().right() + 1 + gap);
    cmdNext()->setGeometry(nextLeft, rowTop, next.width(), rowHeight);
    const int applyLeft =
        std::max(designed(cmdApply()).left(), cmdNext()->geometry().right() + 1 + gap);
    cmdApply()->setGeometry(applyLeft, rowTop, apply.width(), rowHeight);

    const QRect frame = designed(frmOptions());
    frmOptions()->resize(frame.width(),
                         std::max(frame.height(), rowTop + rowHeight + py(kOptionsPanelBottom)));
}

void frmWiz::layOutProjectPanel() {
    // One column of labels wide enough for the longest (a document without
    // display names shows its element names), the boxes beside it, and rows
    // as tall as the font needs.
    const QRect frame = designed(frmProjectInformation());
    const int right = frame.width() - px(kPanelMargin);
    const QRect firstBox = designed(txProject()[0]);
    int labels = 0;
    for (QLabel* label : lblProject())
        if (label) labels = std::max(labels, fitted(label).width());
    const int labelLeft = designed(lblProject()[0]).left();
    const int boxLeft = std::max(firstBox.left(), labelLeft + labels + px(kControlGap));
    const int boxWidth =
        std::max(px(kLeastProjectBoxWidth), std::min(firstBox.width(), right - boxLeft));
    const int boxHeight = std::max(firstBox.height(), lineHeight(txProject()[0], 4));
    const int step = std::max(py(kLeastProjectRowStep), boxHeight + py(kControlGap));
    int top = firstBox.top();
    for (int i = 0; i < kProjectFields; ++i, top += step) {
        txProject()[i]->setGeometry(boxLeft, top, boxWidth, boxHeight);
        if (QLabel* label = lblProject()[i]) {
            const int height = fitted(label).height();
            label->setGeometry(
                labelLeft, top + (boxHeight - height) / 2,
                std::max(designed(label).width(), boxLeft - px(kControlGap) - labelLeft), height);
        }
    }
    frmProjectInformation()->resize(
        frame.width(), std::max(frame.height(), top - step + boxHeight + py(kProjectPanelBottom)));
}

void frmWiz::layOutHeaderPanel() {
    // The labels, lists and Update stack with the design's gaps between them.
    // The first stands under the frame's title.
    int y = frmHeader()->fontMetrics().height();
    QWidget* previous = nullptr;
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblHeader(), cmbHeader(), lblFooter(), cmbFooter()}) {
        const QRect design = designed(w);
        const int height = std::max(design.height(), w->sizeHint().height());
        const int gap = previous ? std::max(0, design.top() - designed(previous).bottom() - 1) : 0;
        const int top = std::max(design.top(), y + gap);
        w->setGeometry(design.left(), top, design.width(), height);
        y = top + height;
        previous = w;
    }
    const QRect design = designed(cmdUpdateHeaderFooter());
    const QSize update = fitted(cmdUpdateHeaderFooter(), {StringTable::LoadResString(1120)});
    const int top = std::max(design.top(), y + py(kUpdateButtonGap));
    cmdUpdateHeaderFooter()->setGeometry(design.right() + 1 - update.width(), top, update.width(),
                                         update.height());
    const QRect frame = designed(frmHeader());
    frmHeader()->resize(frame.width(),
                        std::max(frame.height(), cmdUpdateHeaderFooter()->geometry().bottom() + 1 +
                                                     py(kHeaderPanelBottom)));
}

void frmWiz::layOutNavigation() {
    // Next Step keeps its right edge and Previous Step its distance to it,
    // wide enough for every caption the steps give them.
    const QSize next =
        fitted(cmdNextStep(), {StringTable::LoadResString(1008), StringTable::LoadResString(1127),
                               StringTable::LoadResString(1130)});
    const QSize previous = fitted(cmdPreviousStep());
    const QRect nextDesign = designed(cmdNextStep());
    const int gap = designed(cmdNextStep()).left() - designed(cmdPreviousStep()).right() - 1;
    const int height = std::max(next.height(), previous.height());

    // The tips' check box and its label share the row when they fit;
    // otherwise they stand on a row of their own under the buttons, so that
    // the buttons keep their place under the rule on every step.
    const QRect boxDesign = designed(chkOption());
    const QSize box(std::max(boxDesign.width(), chkOption()->sizeHint().width()),
                    std::max(boxDesign.height(), chkOption()->sizeHint().height()));
    const QSize label = fitted(lblOption());
    const int labelLeft =
        std::max(designed(lblOption()).left(), boxDesign.left() + box.width() + px(kTipsGap));
    const int nextLeft = nextDesign.right() + 1 - next.width();
    const int previousLeft = nextLeft - gap - previous.width();
    const int top = nextDesign.top();
    const int tipsHeight = std::max(box.height(), label.height());
    const bool besideButtons = labelLeft + label.width() + px(kControlGap) <= previousLeft;
    const int tipsTop =
        besideButtons ? top + (height - tipsHeight) / 2 : top + height + px(kTipsGap);
    chkOption()->setGeometry(boxDesign.left(), tipsTop + (tipsHeight - box.height()) / 2,
                             box.width(), box.height());
    const int labelWidth =
        besideButtons
            ? std::max(label.width(), std::min(designed(lblOption()).width(),
                                               previousLeft - px(kControlGap) - labelLeft))
            : label.width();
    lblOption()->setGeometry(labelLeft, tipsTop + (tipsHeight - label.height()) / 2, labelWidth,
                             label.height());
    cmdPreviousStep()->setGeometry(previousLeft, top, previous.width(), height);
    cmdNextStep()->setGeometry(nextLeft, top, next.width(), height);
    const int bottom = std::max(top + height, tipsTop + tipsHeight);

    const QRect frame = designed(frmNavigation());
    frmNavigation()->resize(frame.width(),
                            std::max(frame.height(), bottom + py(kNavigationBottom)));
}

} // namespace korvel
