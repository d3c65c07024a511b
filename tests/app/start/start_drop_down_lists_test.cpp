/*
 * Tests the start window's two drop-down lists, product line and locale, from the keyboard. Each
 * list opens from its picture button, takes the focus, and picks on Enter or Return as a click
 * would; Escape, a press elsewhere or a focus move closes it without picking. kLists pairs each
 * list accessor with its opener as member-function pointers, so one loop drives both lists.
 * shown() gathers every visible and stored trace of the current choice, so a single comparison
 * proves nothing changed.
 */
#include "StartFixture.h"

namespace korvel::test {
namespace {

class StartDropDownListsTest : public StartWindowTest {
protected:
    struct ListCase {
        const char* name;
        // Pointers to const members of frmFirst, called as (form->*list)().
        QListWidget* (frmFirst::*list)() const;
        ImageButton* (frmFirst::*opener)() const;
    };
    static constexpr ListCase kLists[] = {
        {"product line", &frmFirst::cmbProductLine, &frmFirst::cmdProductLine},
        {"locale", &frmFirst::cmbLocale, &frmFirst::cmdLocale},
    };

    void activate() {
        // Key events and focus need the window to be the active one, so the test stops early if
        // activation fails.
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    // Opens a list from the keyboard: the focus on its picture, then Space.
    QListWidget* openByKeyboard(const ListCase& c) {
        ImageButton* opener = (form->*c.opener)();
        // The Tab focus reason makes the focus count as a keyboard change, as a real Tab would.
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        return (form->*c.list)();
    }
    // What the window shows for its locale and product line.
    QStringList shown() {
        // The current list entries, the labels on the pictures, both saved options and the grid's
        // first cell, which changes with the product line.
        return {frmFirst::ListText(form->cmbLocale()),
                form->lbLocale()->text(),
                frmFirst::ListText(form->cmbProductLine()),
                form->lblProductLine()->text(),
                option("Locale"),
                option("ProductLine"),
                grid().TextMatrix(0, 0)};
    }
};

TEST_F(StartDropDownListsTest, AnOpenedListTakesTheFocusAndEnterPicksAsAClickDoes) {
    start();
    activate();
    QListWidget* list = openByKeyboard(kLists[0]);
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);
    // Down from row 0 lands on the second product line.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(frmFirst::ListText(list), QStringLiteral("Nurse Call Systems"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->lblProductLine()->text(), QStringLiteral("Nurse Call Systems"));
    EXPECT_EQ(option("ProductLine"), QStringLiteral("Nurse Call Systems"));
    // Picking a product line refills the panel table, whose first cell then reads Master Stations.
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Master Stations"));
    EXPECT_TRUE(form->cmdProductLine()->hasFocus()) << "the focus goes back to the picture";

    // Up and Enter on the keypad: back to the first product line.
    list = openByKeyboard(kLists[0]);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(form->lblProductLine()->text(), QStringLiteral("Fire Alarm Systems"));
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));

    // The locale list switches the locale as a click on the entry does.
    list = openByKeyboard(kLists[1]);
    ASSERT_TRUE(list->hasFocus());
    // Finds the row by its exact text, so the step does not depend on the list's order; the entry
    // has to exist for [0] to be valid.
    const int varden = list->row(list->findItems(QStringLiteral("VARDEN_UK"), Qt::MatchExactly)[0]);
    list->setCurrentRow(varden);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->lbLocale()->text(), QStringLiteral("VARDEN_UK"));
    EXPECT_EQ(option("Locale"), QStringLiteral("VARDEN_UK"));
    // The picked locale also sets sLocaleSubPath to its folder under Locales.
    EXPECT_EQ(sLocaleSubPath, QStringLiteral("/Locales/VARDEN_UK"));
}

// Escape, a press elsewhere in the window or the focus moving on closes a list
// and leaves the window's choice as it was, however far the keys had moved.
TEST_F(StartDropDownListsTest, ClosingWithoutPickingKeepsTheChoice) {
    start();
    activate();
    const QStringList before = shown();
    // In order: Escape, a left press and release on the window's background at (600, 700), a right
    // press in the grid, and moving the focus to Exit.
    const std::function<void(QListWidget*)> closers[] = {
        [](QListWidget* list) { QTest::keyClick(list, Qt::Key_Escape); },
        [this](QListWidget*) {
            QTest::mousePress(form->centralWidget(), Qt::LeftButton, {}, QPoint(600, 700));
            QTest::mouseRelease(form->centralWidget(), Qt::LeftButton, {}, QPoint(600, 700));
        },
        [this](QListWidget*) {
            const QPoint inGrid = grid().viewport()->rect().center();
            QTest::mousePress(grid().viewport(), Qt::RightButton, {}, inGrid);
            QTest::mouseRelease(grid().viewport(), Qt::RightButton, {}, inGrid);
        },
        [this](QListWidget*) { form->cmdExit()->setFocus(Qt::TabFocusReason); },
    };
    for (const ListCase& c : kLists) {
        for (std::size_t i = 0; i < std::size(closers); ++i) {
            SCOPED_TRACE(::testing::Message() << c.name << ", closer " << i);
            QListWidget* list = openByKeyboard(c);
            ASSERT_TRUE(list->isVisible());
            // Moves the current row first, so a close that picked would change shown().
            QTest::keyClick(list, Qt::Key_Down);
            closers[i](list);
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(shown(), before);
            // Only Escape is checked for handing the focus back to the opener; the other closers
            // move the focus elsewhere themselves.
            if (i == 0) {
                EXPECT_TRUE((form->*c.opener)()->hasFocus());
            }
        }
    }
}

} // namespace
} // namespace korvel::test
