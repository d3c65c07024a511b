/*
 * Tests ScreenFit, which fits fixed-size forms to the available screen area. FixedDialog is a Form
 * of fixed size whose central widget holds two hand-placed buttons in its top-left and
 * bottom-right corners. The main test shows dialogs that fit, that overflow in width or height,
 * and that overflow in both. It checks that ScreenFit reports scrolling only for oversized ones,
 * that the content keeps its design size, that the frame stays inside the available area, and that
 * tabbing to a button brings it into view. OnScreen is checked separately with fixed numbers.
 */
#include "platform/forms/Form.h"
#include "platform/forms/ScreenFit.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// A fixed dialog laid out by hand, its buttons in the corners of its client area.
class FixedDialog : public Form {
public:
    explicit FixedDialog(const QSize& size) : Form(QStringLiteral("frmFixed")) {
        // This client widget is what ScreenFit::Content must return, and the test compares it with
        // centralWidget().
        auto* client = new QWidget(this);
        setCentralWidget(client);
        first = new QPushButton(QStringLiteral("First"), client);
        first->setGeometry(10, 10, 80, 25);
        last = new QPushButton(QStringLiteral("Last"), client);
        // For a 300x200 size the button sits at (210, 165), leaving a 10-pixel margin at the
        // client's bottom-right corner.
        last->setGeometry(size.width() - 90, size.height() - 35, 80, 25);
        // The fixed size is what may exceed the screen and force ScreenFit to scroll.
        setFixedSize(size);
    }
    QPushButton* first = nullptr;
    QPushButton* last = nullptr;
};

// Maps w's origin up to its top-level window, giving a rectangle that can be compared with the
// window's rect().
QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Larger than the screen in either direction or both, the dialog takes the
// screen's room and scrolls; Tab brings each button into view. One that fits
// keeps its size and its content.
TEST(ScreenFitTest, AFixedWindowLargerThanItsScreenScrollsAndKeepsItsControlsReachable) {
    // Oversized cases are built from the available area, so they overflow whatever the screen
    // size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QSize size;
        bool scrolls;
    } cases[] = {{{300, 200}, false},
                 {{area.width() + 300, 200}, true},
                 {{300, area.height() + 300}, true},
                 {{area.width() * 2, area.height() * 2}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height());
        auto* dialog = new FixedDialog(c.size);
        QWidget* client = dialog->centralWidget();
        dialog->Show();
        // Waits until the window is exposed, so its geometry is what the window system actually
        // applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(ScreenFit::Scrolls(*dialog), c.scrolls);
        EXPECT_EQ(ScreenFit::Content(*dialog), client);
        EXPECT_GE(client->width(), c.size.width()) << "the content keeps its design";
        EXPECT_GE(client->height(), c.size.height()) << "the content keeps its design";
        EXPECT_TRUE(area.contains(dialog->frameGeometry()));
        if (!c.scrolls) {
            EXPECT_EQ(dialog->size(), c.size);
        }
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Last, first, last moves focus to the bottom, back to the top and down again, so the view
        // must scroll in both directions.
        for (QPushButton* button : {dialog->last, dialog->first, dialog->last}) {
            // At most four Tab presses per button, starting from wherever focus is, or from the
            // dialog itself.
            for (int tabs = 0; tabs < 4 && !button->hasFocus(); ++tabs)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                            : static_cast<QWidget*>(dialog),
                                Qt::Key_Tab);
            ASSERT_TRUE(button->hasFocus()) << button->text().toStdString();
            // A focused button lying fully inside the window shows that the view followed the
            // focus.
            EXPECT_TRUE(dialog->rect().contains(inWindow(button))) << button->text().toStdString();
        }
        // Shown again, it is fitted the same way.
        dialog->Hide();
        dialog->Show();
        EXPECT_EQ(ScreenFit::Scrolls(*dialog), c.scrolls);
        EXPECT_TRUE(area.contains(dialog->frameGeometry()));
        dialog->Unload();
        // Each case's dialog is destroyed before the next is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// OnScreen(area, size, pos): 300x200 at (700, 500) in 800x600 is moved to (800-300, 600-200) =
// (500, 400), negative positions go to (0, 0), a window larger than the area goes to the origin so
// its title bar shows, and one that fits stays put.
TEST(ScreenFitTest, OnScreenKeepsTheTitleBarFirst) {
    const QRect area(0, 0, 800, 600);
    EXPECT_EQ(ScreenFit::OnScreen(area, {300, 200}, {700, 500}), QPoint(500, 400));
    EXPECT_EQ(ScreenFit::OnScreen(area, {300, 200}, {-50, -10}), QPoint(0, 0));
    EXPECT_EQ(ScreenFit::OnScreen(area, {900, 700}, {100, 100}), QPoint(0, 0));
    EXPECT_EQ(ScreenFit::OnScreen(area, {300, 200}, {100, 100}), QPoint(100, 100));
}

} // namespace
} // namespace korvel
