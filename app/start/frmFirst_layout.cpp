#include "app/start/frmFirst.h"

#include "app/core/ModuleState.h"
#include "app/start/ImageButton.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>

namespace korvel {

namespace {

// Whole numbers are taken to the nearest, halves to the even one.
long wholeNumber(double value) {
    return std::lrint(value);
}

} // namespace

void frmFirst::ShowFace(ImageButton* button, int position) {
    button->setPicture(imgSelect->Item(position));
}

bool frmFirst::ShowsUpdatesAvailable() const {
    return cmdUpdate->Picture() == imgSelect->Item(22);
}

void frmFirst::ButtonDown(ImageButton* button) {
    if (button == cmdBack) ShowFace(button, 4);
    if (button == cmdNext) ShowFace(button, 6);
    if (button == cmdEdit) ShowFace(button, 8);
    if (button == cmdUpdate) {
        ShowFace(button, 10);
        lblupdate->hide();
    }
    if (button == cmdHelp) ShowFace(button, 12);
    if (button == cmdExit) ShowFace(button, 14);
}

void frmFirst::ButtonUp(ImageButton* button) {
    if (button == cmdBack) ShowFace(button, 3);
    if (button == cmdNext) ShowFace(button, 5);
    if (button == cmdEdit) ShowFace(button, 7);
    if (button == cmdUpdate) ShowFace(button, 9);
    if (button == cmdHelp) ShowFace(button, 11);
    if (button == cmdExit) ShowFace(button, 13);
}

void frmFirst::HoverOver(ImageButton* button) {
    const bool alert = ShowsUpdatesAvailable();
    if (button == cmdBack) {
        ShowFace(cmdBack, 16);
        ShowFace(cmdExit, 13);
        ShowFace(cmdHelp, 11);
        ShowFace(cmdUpdate, 9);
        lblupdate->hide();
        ShowFace(cmdEdit, 7);
        ShowFace(cmdNext, 5);
    } else if (button == cmdNext) {
        ShowFace(cmdNext, 17);
        ShowFace(cmdExit, 13);
        ShowFace(cmdHelp, 11);
        ShowFace(cmdUpdate, 9);
        ShowFace(cmdEdit, 7);
        ShowFace(cmdBack, 3);
    } else if (button == cmdEdit) {
        ShowFace(cmdEdit, 18);
        ShowFace(cmdExit, 13);
        ShowFace(cmdHelp, 11);
        if (!alert) ShowFace(cmdUpdate, 9);
        ShowFace(cmdNext, 5);
        ShowFace(cmdBack, 3);
    } else if (button == cmdUpdate) {
        if (!alert) ShowFace(cmdUpdate, 19);
        ShowFace(cmdExit, 13);
        ShowFace(cmdHelp, 11);
        ShowFace(cmdEdit, 7);
        ShowFace(cmdNext, 5);
        ShowFace(cmdBack, 3);
    } else if (button == cmdHelp) {
        ShowFace(cmdHelp, 20);
        ShowFace(cmdExit, 13);
        if (!alert) ShowFace(cmdUpdate, 9);
        ShowFace(cmdEdit, 7);
        ShowFace(cmdNext, 5);
        ShowFace(cmdBack, 3);
    } else if (button == cmdExit) {
        ShowFace(cmdExit, 21);
        ShowFace(cmdHelp, 11);
        if (!alert) ShowFace(cmdUpdate, 9);
        ShowFace(cmdEdit, 7);
        ShowFace(cmdNext, 5);
        ShowFace(cmdBack, 3);
    }
}

void frmFirst::HoverBackground() {
    ShowFace(cmdExit, 13);
    ShowFace(cmdHelp, 11);
    if (!ShowsUpdatesAvailable()) {
        ShowFace(cmdUpdate, 9);
        lblupdate->hide();
    }
    ShowFace(cmdEdit, 7);
    ShowFace(cmdNext, 5);
    ShowFace(cmdBack, 3);
}

bool frmFirst::eventFilter(QObject* watched, QEvent* event) {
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

void frmFirst::LayoutControls() {
    if (!fgFlexGrid) return;
    const double W = static_cast<double>(wholeNumber(Twips::Width(*this)));
    const double H = Twips::Height(*this);

    imgLogo->move(Twips::ToPixelsX(120), Twips::ToPixelsY(50));
    lblName->move(Twips::ToPixelsX(120), Twips::ToPixelsY(600));
    Twips::SetTop(*lblupdate, 600);
    Twips::Move(*line1, 0, 840, W, Twips::FromPixelsY(1));

    for (QWidget* w : {static_cast<QWidget*>(cmdEdit), static_cast<QWidget*>(cmdUpdate),
                       static_cast<QWidget*>(cmdExit), static_cast<QWidget*>(cmdHelp),
                       static_cast<QWidget*>(cmdProductLine), static_cast<QWidget*>(cmdLocale)})
        Twips::SetTop(*w, 120);
    const double exitLeft = W - 1505;
    const double helpLeft = exitLeft - 1305;
    const double updateLeft = helpLeft - 1305;
    const double editLeft = updateLeft - 1305;
    const double productLineLeft = editLeft - 2130;
    Twips::SetLeft(*cmdExit, exitLeft);
    Twips::SetLeft(*cmdHelp, helpLeft);
    Twips::SetLeft(*cmdUpdate, updateLeft);
    Twips::SetLeft(*cmdEdit, editLeft);
    Twips::SetLeft(*cmdProductLine, productLineLeft);

    const double lbProductLineLeft = productLineLeft - Twips::Width(*lbProductLine);
    Twips::SetLeft(*lbProductLine, lbProductLineLeft);
    Twips::SetTop(*lbProductLine, 240);
    Twips::SetLeft(*lblProductLine, productLineLeft + 500);
    Twips::SetTop(*lblProductLine, 240);
    const double localeLeft = lbProductLineLeft - 4000;
    Twips::SetLeft(*cmdLocale, localeLeft);
    Twips::SetLeft(*lbLocale, localeLeft + 400);
    // The top bar is laid out from the right edge: a narrower window would
    // push the locale list off its left edge.
    // A screen smaller than that still gets the whole window.
    const QSize available = screen() ? screen()->availableSize() : QSize(INT_MAX, INT_MAX);
    const int minimumWidth = std::min(Twips::ToPixelsX(W - localeLeft + 120), available.width());
    const int minimumHeight = std::min(Twips::ToPixelsY(960 + 1900 + 2400), available.height());
    if (minimumSize() != QSize(minimumWidth, minimumHeight))
        setMinimumSize(minimumWidth, minimumHeight);

    fgFlexGrid->setTop(960);
    if (H - 1900 > 0) fgFlexGrid->setHeight(H - 1900);

    Twips::SetTop(*cmdNext, Twips::Top(*cmdHelp));
    Twips::SetLeft(*cmdNext, helpLeft);
    Twips::SetTop(*cmdBack, Twips::Top(*cmdNext));
    Twips::SetLeft(*cmdBack, updateLeft);
    cmdNext->hide();
    cmdBack->hide();

    Twips::Move(*cmbProductLine, productLineLeft, Twips::Height(*lblProductLine) + 240,
                Twips::Width(*cmdProductLine), Twips::Height(*cmbProductLine));
    Twips::Move(*cmbLocale, localeLeft, Twips::Height(*lbLocale) + 240, Twips::Width(*cmdLocale),
                Twips::Height(*cmbLocale));

    QWidget* const screenOne[] = {cmdHelp,        cmdUpdate,     cmdProductLine, cmdLocale,
                                  lblProductLine, lbProductLine, lbLocale,       cmdEdit};
    if (lStartScreen == 1) {
        for (QWidget* w : screenOne)
            w->show();
        const double d = static_cast<double>(wholeNumber(W / 13));
        const double widths[] = {4 * d, 2 * d, d, d, 4 * d, 0};
        for (int c = 0; c < 6; ++c)
            fgFlexGrid->setColWidth(c, static_cast<int>(widths[c]));
        fgFlexGrid->setWidth(12.3 * d);
        fgFlexGrid->setLeft(W / 2 - fgFlexGrid->Width() / 2);
    } else if (lStartScreen == 2) {
        for (QWidget* w : screenOne)
            w->hide();
        lblupdate->hide();
        cmdNext->show();
        cmdBack->show();
        const double d = static_cast<double>(wholeNumber((W - 1600) / 13));
        const double widths[] = {1600,
                                 static_cast<double>(wholeNumber(4.5 * d)),
                                 static_cast<double>(wholeNumber(4.5 * d)),
                                 3 * d,
                                 0,
                                 0};
        for (int c = 0; c < 6; ++c)
            fgFlexGrid->setColWidth(c, static_cast<int>(widths[c]));
        fgFlexGrid->setWidth(12.3 * d + 1600);
        fgFlexGrid->setLeft(W / 2 - fgFlexGrid->Width() / 2);
    }
    fgFlexGrid->Refresh();
    fgFlexGrid->setScrollBars(FlexGrid::ScrollVertical);
}

} // namespace korvel
