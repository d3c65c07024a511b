#include "app/start/frmFirst.h"

#include "app/core/ModuleState.h"
#include "app/start/StartPictures.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ImageList.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <cmath>

namespace korvel {

namespace {

// Whole numbers are taken to the nearest, halves to the even one.
long wholeNumber(double value) {
    return std::lrint(value);
}

// The window's fixed places, in twips.
// The top bar's pictures and the logo stand this far below the window's top
// and the logo and name this far in from its left edge.
constexpr double kTopBarTop = 120;
constexpr double kLogoLeft = 120;
constexpr double kLogoTop = 50;
// The program's name and the update notice stand under the logo's row.
constexpr double kNameTop = 600;
// The rule under the top bar, which the grid keeps clear of.
constexpr double kRuleTop = 840;
// The buttons stand from the right edge: Exit this far in, and each of Help,
// Update and Open one button's pitch left of the one after it, so that the
// bar keeps its order and spacing at every window width.
constexpr double kExitFromRight = 1505;
constexpr double kButtonPitch = 1305;
// The room the product line and locale pictures take at least, so that their
// labels keep their places left of the buttons.
constexpr double kProductLineSlot = 2130;
constexpr double kLocaleSlot = 4000;
// The list names start after the picture's symbol: this far in from its left.
constexpr double kProductLineTextLeft = 500;
constexpr double kLocaleTextLeft = 400;
// The labels over the lists and the lists' tops under them.
constexpr double kListLabelTop = 240;
// The grid starts under the rule and leaves this much of the window's height
// to the top bar and the bottom edge.
constexpr double kGridTop = 960;
constexpr double kGridHeightTaken = 1900;
// Below this much grid the window may not shrink, so that a question screen
// keeps a few rows in view.
constexpr double kLeastGridHeight = 2400;
// The grid's columns are laid out in thirteenths of the window; the grid is
// 12.3 of them wide so that a margin is left either side of it when centred.
constexpr double kGridUnits = 13;
constexpr double kGridWidthInUnits = 12.3;
// A question screen's first column holds the tick pictures at a fixed width.
constexpr double kTickColumnWidth = 1600;
// The top bar's labels and lists at their designed sizes; each grows for a
// longer text or a larger font, never below these.
constexpr double kListNameHeight = 252;
constexpr double kLabelHeight = 255;
constexpr double kProductLineLabelWidth = 1215;
constexpr double kUpdateNoticeWidth = 2895;
constexpr double kProductLineListHeight = 672;
constexpr double kLogoWidth = 2175;
constexpr double kLogoHeight = 492;
constexpr double kNameWidth = 4215;
constexpr double kNameHeight = 375;
constexpr double kLocaleListHeight = 1320;

// Room between a list picture and its neighbour on the right, in pixels.
constexpr int kPictureGap = 6;

int textWidth(const QWidget& widget, const QString& text) {
    return QFontMetrics(widget.font()).horizontalAdvance(text);
}

int textHeight(const QWidget& widget) {
    return QFontMetrics(widget.font()).height();
}

// The widest of a label's text and the entries of the list it names.
int widestName(const QWidget& label, const QString& shown, const QListWidget& list) {
    int widest = textWidth(label, shown);
    for (int i = 0; i < list.count(); ++i)
        widest = std::max(widest, textWidth(label, list.item(i)->text()));
    return widest;
}

// A list opens at the width of its picture: the picture is made wide enough
// for the list's longest entry.
// A longer list scrolls instead of reaching down over the whole grid.
constexpr int kMostListRows = 12;

int listWidth(const QListWidget& list) {
    if (list.count() == 0) return 0;
    const int scrollBar =
        list.count() > kMostListRows
            ? list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list)
            : 0;
    return list.sizeHintForColumn(0) + 2 * list.frameWidth() + scrollBar;
}

// The designed height, or more so that every entry shows.
int listHeight(const QListWidget& list, double designedTwips) {
    const int rows = std::min(list.count(), kMostListRows);
    const int needed = rows == 0 ? 0 : rows * list.sizeHintForRow(0) + 2 * list.frameWidth();
    return std::max(Twips::ToPixelsY(designedTwips), needed);
}

} // namespace

void frmFirst::ShowFace(ImageButton* button, int position) {
    button->setPicture(imgSelect()->Item(position));
}

bool frmFirst::ShowsUpdatesAvailable() const {
    return cmdUpdate()->Picture() == imgSelect()->Item(22);
}

void frmFirst::ButtonDown(ImageButton* button) {
    if (button == cmdBack()) ShowFace(button, 4);
    if (button == cmdNext()) ShowFace(button, 6);
    if (button == cmdEdit()) ShowFace(button, 8);
    if (button == cmdUpdate()) {
        ShowFace(button, 10);
        lblupdate()->hide();
    }
    if (button == cmdHelp()) ShowFace(button, 12);
    if (button == cmdExit()) ShowFace(button, 14);
}

void frmFirst::ButtonUp(ImageButton* button) {
    if (button == cmdBack()) ShowFace(button, 3);
    if (button == cmdNext()) ShowFace(button, 5);
    if (button == cmdEdit()) ShowFace(button, 7);
    if (button == cmdUpdate()) ShowFace(button, 9);
    if (button == cmdHelp()) ShowFace(button, 11);
    if (button == cmdExit()) ShowFace(button, 13);
}

void frmFirst::HoverOver(ImageButton* button) {
    const bool alert = ShowsUpdatesAvailable();
    if (button == cmdBack()) {
        ShowFace(cmdBack(), 16);
        ShowFace(cmdExit(), 13);
        ShowFace(cmdHelp(), 11);
        ShowFace(cmdUpdate(), 9);
        lblupdate()->hide();
        ShowFace(cmdEdit(), 7);
        ShowFace(cmdNext(), 5);
    } else if (button == cmdNext()) {
        ShowFace(cmdNext(), 17);
        ShowFace(cmdExit(), 13);
        ShowFace(cmdHelp(), 11);
        ShowFace(cmdUpdate(), 9);
        ShowFace(cmdEdit(), 7);
        ShowFace(cmdBack(), 3);
    } else if (button == cmdEdit()) {
        ShowFace(cmdEdit(), 18);
        ShowFace(cmdExit(), 13);
        ShowFace(cmdHelp(), 11);
        if (!alert) ShowFace(cmdUpdate(), 9);
        ShowFace(cmdNext(), 5);
        ShowFace(cmdBack(), 3);
    } else if (button == cmdUpdate()) {
        if (!alert) ShowFace(cmdUpdate(), 19);
        ShowFace(cmdExit(), 13);
        ShowFace(cmdHelp(), 11);
        ShowFace(cmdEdit(), 7);
        ShowFace(cmdNext(), 5);
        ShowFace(cmdBack(), 3);
    } else if (button == cmdHelp()) {
        ShowFace(cmdHelp(), 20);
        ShowFace(cmdExit(), 13);
        if (!alert) ShowFace(cmdUpdate(), 9);
        ShowFace(cmdEdit(), 7);
        ShowFace(cmdNext(), 5);
        ShowFace(cmdBack(), 3);
    } else if (button == cmdExit()) {
        ShowFace(cmdExit(), 21);
        ShowFace(cmdHelp(), 11);
        if (!alert) ShowFace(cmdUpdate(), 9);
        ShowFace(cmdEdit(), 7);
        ShowFace(cmdNext(), 5);
        ShowFace(cmdBack(), 3);
    }
}

void frmFirst::HoverBackground() {
    ShowFace(cmdExit(), 13);
    ShowFace(cmdHelp(), 11);
    if (!ShowsUpdatesAvailable()) {
        ShowFace(cmdUpdate(), 9);
        lblupdate()->hide();
    }
    ShowFace(cmdEdit(), 7);
    ShowFace(cmdNext(), 5);
    ShowFace(cmdBack(), 3);
}

bool frmFirst::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fgFlexGrid()) {
        if (event->type() == QEvent::KeyPress && GridKeyPress(*static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason)
                ShowKeyboardCell(false);
        }
    } else if (fgFlexGrid() && watched == fgFlexGrid()->viewport() &&
               event->type() == QEvent::MouseButtonPress) {
        fgFlexGrid()->setFocusRect(FlexGrid::FocusNone);
    }
    // Only the background itself: a move over a label or a list reaches the
    // background as well, and those leave the buttons as they are.
    if (watched == centralWidget() && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!centralWidget()->childAt(move->position().toPoint())) HoverBackground();
    }
    return Form::eventFilter(watched, event);
}

void frmFirst::resizeEvent(QResizeEvent* event) {
    Form::resizeEvent(event);
    LayoutControls();
}

void frmFirst::FitTopBar() {
    // The names lie on the list pictures between the symbol and the arrow: a
    // picture grows for a longer name or a larger font, never the other way.
    const auto fitPicture = [](ImageButton& picture, QWidget& label, int textLeft, int widest,
                               const QListWidget& list, bool locale) {
        const int width = std::max(textLeft + widest + StartPictures::kArrowRoom, listWidth(list));
        const int height = textHeight(label) + 8;
        const int fullWidth = std::max(width, locale ? StartPictures::kLocaleWidth
                                                     : StartPictures::kProductLineWidth);
        const int fullHeight = std::max(height, StartPictures::kDropDownHeight);
        if (picture.size() != QSize(fullWidth, fullHeight))
            picture.setPicture(locale ? StartPictures::LocalePicture(width, height)
                                      : StartPictures::ProductLinePicture(width, height));
        label.resize(picture.width() - textLeft - StartPictures::kArrowRoom,
                     std::max(Twips::ToPixelsY(kListNameHeight), textHeight(label)));
    };
    fitPicture(*cmdProductLine(), *lblProductLine(), Twips::ToPixelsX(kProductLineTextLeft),
               widestName(*lblProductLine(), lblProductLine()->text(), *cmbProductLine()),
               *cmbProductLine(), false);
    fitPicture(*cmdLocale(), *lbLocale(), Twips::ToPixelsX(kLocaleTextLeft),
               widestName(*lbLocale(), lbLocale()->text(), *cmbLocale()), *cmbLocale(), true);

    // The logo's box and the program's name hold their picture and text at any
    // DPI: below 96 DPI the designed twips give fewer pixels than they take.
    const QPixmap logo = imgLogo()->pixmap();
    const QSize logoSize = logo.isNull() ? QSize() : logo.deviceIndependentSize().toSize();
    imgLogo()->resize(std::max(Twips::ToPixelsX(kLogoWidth), logoSize.width()),
                      std::max(Twips::ToPixelsY(kLogoHeight), logoSize.height()));
    lblName()->resize(
        std::max(Twips::ToPixelsX(kNameWidth), textWidth(*lblName(), lblName()->text()) + 2),
        std::max(Twips::ToPixelsY(kNameHeight), textHeight(*lblName())));

    for (QLabel* label : {lbProductLine(), lblupdate()}) {
        const double designed =
            label == lbProductLine() ? kProductLineLabelWidth : kUpdateNoticeWidth;
        label->resize(std::max(Twips::ToPixelsX(designed), textWidth(*label, label->text()) + 2),
                      std::max(Twips::ToPixelsY(kLabelHeight), textHeight(*label)));
    }
    cmbProductLine()->resize(cmbProductLine()->width(),
                             listHeight(*cmbProductLine(), kProductLineListHeight));
    cmbLocale()->resize(cmbLocale()->width(), listHeight(*cmbLocale(), kLocaleListHeight));
}

void frmFirst::LayoutControls() {
    if (!fgFlexGrid()) return;
    FitTopBar();
    const double W = static_cast<double>(wholeNumber(Twips::Width(*this)));
    const double H = Twips::Height(*this);

    imgLogo()->move(Twips::ToPixelsX(kLogoLeft), Twips::ToPixelsY(kLogoTop));
    // Under the logo also where its picture takes more twips than designed.
    lblName()->move(Twips::ToPixelsX(kLogoLeft),
                    std::max(Twips::ToPixelsY(kNameTop), imgLogo()->geometry().bottom() + 1));
    // Under the Update button, also when its picture reaches below the notice's place.
    lblupdate()->move(
        lblupdate()->x(),
        std::max(Twips::ToPixelsY(kNameTop), Twips::ToPixelsY(kTopBarTop) + cmdUpdate()->height()));

    for (QWidget* w : {static_cast<QWidget*>(cmdEdit()), static_cast<QWidget*>(cmdUpdate()),
                       static_cast<QWidget*>(cmdExit()), static_cast<QWidget*>(cmdHelp()),
                       static_cast<QWidget*>(cmdProductLine()), static_cast<QWidget*>(cmdLocale())})
        Twips::SetTop(*w, kTopBarTop);
    // A button's slot is the design's pitch, or its picture's width where a
    // pixel is more than 15 twips (below 96 DPI), so that neighbours never
    // overlap and Exit keeps the design's margin to the right edge.
    const auto pitch = [](const QWidget& button) {
        return std::max(kButtonPitch, Twips::FromPixelsX(button.width()));
    };
    const double exitLeft =
        W - std::max(kExitFromRight, pitch(*cmdExit()) + (kExitFromRight - kButtonPitch));
    const double helpLeft = exitLeft - pitch(*cmdHelp());
    const double updateLeft = helpLeft - pitch(*cmdUpdate());
    const double editLeft = updateLeft - pitch(*cmdEdit());
    Twips::SetLeft(*cmdExit(), exitLeft);
    Twips::SetLeft(*cmdHelp(), helpLeft);
    Twips::SetLeft(*cmdUpdate(), updateLeft);
    Twips::SetLeft(*cmdEdit(), editLeft);
    // The list pictures keep their places from the right unless a wider
    // picture needs more room.
    const auto slot = [](const QWidget& picture, double designed) {
        return std::max(designed, Twips::FromPixelsX(picture.width() + kPictureGap));
    };
    const double productLineLeft = editLeft - slot(*cmdProductLine(), kProductLineSlot);
    Twips::SetLeft(*cmdProductLine(), productLineLeft);

    const double lbProductLineLeft = productLineLeft - Twips::Width(*lbProductLine());
    Twips::SetLeft(*lbProductLine(), lbProductLineLeft);
    Twips::SetTop(*lbProductLine(), kListLabelTop);
    Twips::SetLeft(*lblProductLine(), productLineLeft + kProductLineTextLeft);
    const double localeLeft = lbProductLineLeft - slot(*cmdLocale(), kLocaleSlot);
    Twips::SetLeft(*cmdLocale(), localeLeft);
    Twips::SetLeft(*lbLocale(), localeLeft + kLocaleTextLeft);
    // A name stays on its picture: raised when a larger font would take it
    // below the picture's lower edge.
    for (QWidget* name :
         {static_cast<QWidget*>(lblProductLine()), static_cast<QWidget*>(lbLocale())}) {
        const QWidget* picture = name == lbLocale() ? cmdLocale() : cmdProductLine();
        name->move(name->x(), std::min(Twips::ToPixelsY(kListLabelTop),
                                       picture->geometry().bottom() + 1 - name->height()));
    }
    // The top bar is laid out from the right edge: a narrower window would
    // push the locale list over the logo and the program's name where they
    // share its rows, or off the window's left edge.
    const QRect localeRows = cmdLocale()->geometry().united(lbLocale()->geometry());
    int leftReach = 0;
    for (const QWidget* left :
         {static_cast<QWidget*>(imgLogo()), static_cast<QWidget*>(lblName())}) {
        const QRect r = left->geometry();
        if (r.top() <= localeRows.bottom() && r.bottom() >= localeRows.top())
            leftReach = std::max(leftReach, r.right() + 1);
    }
    m_narrowestWidth = leftReach + Twips::ToPixelsX(kLogoLeft) + Twips::ToPixelsX(W - localeLeft);
    // A screen narrower than that (a scaled display) cannot give the window
    // that width: the lists and their names then take a row of their own
    // under the logo's, from the left edge, and the rule and the grid move
    // down under it.
    const QSize available = screen() ? screen()->availableSize() : QSize(INT_MAX, INT_MAX);
    if (available.width() < m_narrowestWidth && width() <= available.width()) {
        int rowTop = 0;
        for (const QWidget* w :
             {static_cast<QWidget*>(imgLogo()), static_cast<QWidget*>(cmdEdit()),
              static_cast<QWidget*>(cmdUpdate()), static_cast<QWidget*>(cmdHelp()),
              static_cast<QWidget*>(cmdExit()), static_cast<QWidget*>(lblName()),
              static_cast<QWidget*>(lblupdate())})
            rowTop = std::max(rowTop, w->geometry().bottom() + 1);
        const QPoint by(Twips::ToPixelsX(kLogoLeft) - cmdLocale()->x(),
                        rowTop + kPictureGap - cmdLocale()->y());
        for (QWidget* w :
             {static_cast<QWidget*>(cmdLocale()), static_cast<QWidget*>(lbLocale()),
              static_cast<QWidget*>(lbProductLine()), static_cast<QWidget*>(cmdProductLine()),
              static_cast<QWidget*>(lblProductLine())})
            w->move(w->pos() + by);
    }
    // The rule and the grid under it keep clear of the top bar, which reaches
    // lower than the design's twips where a pixel is more than 15 twips or
    // the font is larger. The names are drawn at the top of their boxes.
    int barBottom = Twips::ToPixelsY(kRuleTop);
    for (const QWidget* w :
         {static_cast<QWidget*>(imgLogo()), static_cast<QWidget*>(cmdEdit()),
          static_cast<QWidget*>(cmdUpdate()), static_cast<QWidget*>(cmdHelp()),
          static_cast<QWidget*>(cmdExit()), static_cast<QWidget*>(cmdProductLine()),
          static_cast<QWidget*>(cmdLocale()), static_cast<QWidget*>(lbProductLine())})
        barBottom = std::max(barBottom, w->geometry().bottom() + 1);
    for (const QLabel* label : {lblName(), lblupdate()})
        barBottom = std::max(barBottom, label->y() + textHeight(*label));
    const double lowered =
        barBottom > Twips::ToPixelsY(kRuleTop) ? Twips::FromPixelsY(barBottom) - kRuleTop : 0;
    Twips::Move(*line1(), 0, kRuleTop + lowered, W, Twips::FromPixelsY(1));

    // A screen smaller than that still gets the whole window.
    const int minimumWidth = std::min(m_narrowestWidth, available.width());
    const int minimumHeight =
        std::min(Twips::ToPixelsY(kGridTop + lowered + kGridHeightTaken + kLeastGridHeight),
                 available.height());
    if (minimumSize() != QSize(minimumWidth, minimumHeight))
        setMinimumSize(minimumWidth, minimumHeight);

    fgFlexGrid()->setTop(kGridTop + lowered);
    if (H - kGridHeightTaken - lowered > 0) fgFlexGrid()->setHeight(H - kGridHeightTaken - lowered);

    Twips::SetTop(*cmdNext(), Twips::Top(*cmdHelp()));
    Twips::SetLeft(*cmdNext(), helpLeft);
    Twips::SetTop(*cmdBack(), Twips::Top(*cmdNext()));
    Twips::SetLeft(*cmdBack(), updateLeft);
    cmdNext()->hide();
    cmdBack()->hide();

    // A list opens under its picture, also where the picture reaches lower
    // than the design's twips.
    Twips::Move(*cmbProductLine(), Twips::Left(*cmdProductLine()),
                std::max(Twips::Height(*lblProductLine()) + kListLabelTop,
                         Twips::FromPixelsY(cmdProductLine()->geometry().bottom() + 1)),
                Twips::Width(*cmdProductLine()), Twips::Height(*cmbProductLine()));
    Twips::Move(*cmbLocale(), Twips::Left(*cmdLocale()),
                std::max(Twips::Height(*lbLocale()) + kListLabelTop,
                         Twips::FromPixelsY(cmdLocale()->geometry().bottom() + 1)),
                Twips::Width(*cmdLocale()), Twips::Height(*cmbLocale()));

    QWidget* const screenOne[] = {cmdHelp(),        cmdUpdate(),     cmdProductLine(), cmdLocale(),
                                  lblProductLine(), lbProductLine(), lbLocale(),       cmdEdit()};
    if (lStartScreen == 1) {
        for (QWidget* w : screenOne)
            w->show();
        const double d = static_cast<double>(wholeNumber(W / kGridUnits));
        const double widths[] = {4 * d, 2 * d, d, d, 4 * d, 0};
        for (int c = 0; c < 6; ++c)
            fgFlexGrid()->setColWidth(c, static_cast<int>(widths[c]));
        fgFlexGrid()->setWidth(kGridWidthInUnits * d);
        fgFlexGrid()->setLeft(W / 2 - fgFlexGrid()->Width() / 2);
    } else if (lStartScreen == 2) {
        for (QWidget* w : screenOne)
            w->hide();
        lblupdate()->hide();
        cmdNext()->show();
        cmdBack()->show();
        const double d = static_cast<double>(wholeNumber((W - kTickColumnWidth) / kGridUnits));
        const double widths[] = {kTickColumnWidth,
                                 static_cast<double>(wholeNumber(4.5 * d)),
                                 static_cast<double>(wholeNumber(4.5 * d)),
                                 3 * d,
                                 0,
                                 0};
        for (int c = 0; c < 6; ++c)
            fgFlexGrid()->setColWidth(c, static_cast<int>(widths[c]));
        fgFlexGrid()->setWidth(kGridWidthInUnits * d + kTickColumnWidth);
        fgFlexGrid()->setLeft(W / 2 - fgFlexGrid()->Width() / 2);
    }
    fgFlexGrid()->Refresh();
    fgFlexGrid()->setScrollBars(FlexGrid::ScrollVertical);
}

} // namespace korvel
