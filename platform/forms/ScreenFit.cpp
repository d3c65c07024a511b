#include "platform/forms/ScreenFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace korvel {

namespace {

const char* const kScrollerName = "screenFit";

// Whatever takes the focus inside the content, by Tab or an access key, is
// scrolled into view whole, its top-left corner first where it is larger
// than the view.
class FitArea : public QScrollArea {
public:
    FitArea() {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            QWidget* content = widget();
            if (!now || !content || !content->isAncestorOf(now)) return;
            const QRect shown(now->mapTo(content, QPoint(0, 0)), now->size());
            // A little room around it where the view has that room.
            const QSize view = viewport()->size();
            const int marginX = std::clamp((view.width() - shown.width()) / 2, 0, 4);
            const int marginY = std::clamp((view.height() - shown.height()) / 2, 0, 4);
            ensureVisible(shown.right(), shown.bottom(), marginX, marginY);
            ensureVisible(shown.left(), shown.top(), marginX, marginY);
        });
    }

protected:
    // The scroll area's own step shows only a box's cursor or a list's
    // current line, and after the whole control was shown.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

QScrollArea* scroller(const QMainWindow& window) {
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    return area && area->objectName() == QLatin1String(kScrollerName) ? area : nullptr;
}

// What the window manager adds around the client area: known once the window
// was shown; before that, what it adds around another shown window, or a
// title bar and borders as the style draws them.
QSize frameOf(const QWidget& window) {
    const QSize own = window.frameGeometry().size() - window.geometry().size();
    if (!own.isEmpty() || window.isVisible()) return own.expandedTo(QSize(0, 0));
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || !other->isWindow()) continue;
        const QSize frame = other->frameGeometry().size() - other->geometry().size();
        if (!frame.isEmpty()) return frame;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return {};
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return {2 * border,
            style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) + 2 * border};
}

} // namespace

QRect ScreenFit::Area(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize ScreenFit::Room(const QWidget& window) {
    const QRect area = Area(window);
    if (!area.isValid()) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return (area.size() - frameOf(window)).expandedTo(QSize(1, 1));
}

QWidget* ScreenFit::Content(const QMainWindow& window) {
    if (QScrollArea* area = scroller(window)) return area->widget();
    return window.centralWidget();
}

bool ScreenFit::Scrolls(const QMainWindow& window) {
    return scroller(window) != nullptr;
}

QSize ScreenFit::ClientSize(const QMainWindow& window) {
    if (QScrollArea* area = scroller(window)) return area->widget()->minimumSize();
    return window.size();
}

void ScreenFit::Resize(QMainWindow& window, const QSize& client, bool fixed) {
    sized(window, client, fixed);
    // A window on the screen that grew stays on it, its lower edge included.
    if (window.isVisible())
        window.move(OnScreen(Area(window), window.frameGeometry().size(), window.pos()));
}

void ScreenFit::unwrapped(QMainWindow& window) {
    if (QScrollArea* area = scroller(window)) {
        QWidget* content = area->takeWidget();
        content->setMinimumSize(0, 0);
        window.setCentralWidget(content);
    }
}

QScrollArea* ScreenFit::wrapped(QMainWindow& window) {
    if (QScrollArea* area = scroller(window)) return area;
    QWidget* content = window.takeCentralWidget();
    auto* area = new FitArea;
    area->setObjectName(QLatin1String(kScrollerName));
    area->setFrameShape(QFrame::NoFrame);
    // The content paints its own background; the area's shows only beside it.
    area->setBackgroundRole(content ? content->backgroundRole() : QPalette::Window);
    area->setWidgetResizable(true);
    area->setWidget(content);
    window.setCentralWidget(area);
    if (content) content->show();
    return area;
}

void ScreenFit::sized(QMainWindow& window, const QSize& client, bool fixed) {
    const QSize room = Room(window);
    const bool fits = client.width() <= room.width() && client.height() <= room.height();
    if (fits) {
        unwrapped(window);
        if (fixed)
            window.setFixedSize(client);
        else
            window.resize(client);
        return;
    }
    QScrollArea* area = wrapped(window);
    // The content keeps its size and grows with a larger window; a scroll
    // bar takes its room beside the content only where that side scrolls.
    area->widget()->setMinimumSize(client);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    QSize size = client;
    if (size.height() > room.height()) {
        size.setHeight(room.height());
        size.rwidth() += bar;
    }
    if (size.width() > room.width()) {
        size.setWidth(room.width());
        if (client.height() <= room.height())
            size.setHeight(std::min(room.height(), size.height() + bar));
    }
    if (fixed)
        window.setFixedSize(size);
    else
        window.resize(size);
}

QPoint ScreenFit::OnScreen(const QRect& area, const QSize& frame, const QPoint& wanted) {
    if (!area.isValid()) return wanted;
    return {std::max(area.left(), std::min(wanted.x(), area.right() + 1 - frame.width())),
            std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - frame.height()))};
}

} // namespace korvel
