/*
 * Tests editing a paragraph's text in the editor's grid and keeping the grid, the paragraph model,
 * the XML document and the tree in step. A click on column 2 of an included paragraph, or F2,
 * Return or Enter there, opens the in-place text box. Return, a click on another cell or the tree
 * taking focus commits, and Escape throws the typing away. Other tests cover selection that moves
 * together in the grid and the tree, the help text and bracket cursor that follow it, scrolling a
 * marked row into view and the bracket-finished check. The fixture's helpers only type into the
 * box or send one key, so each test decides when a commit happens.
 */
#include "EditorFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace korvel::test {
namespace {

// Fixture that adds helpers for reading the XML document and driving the text box to the shared
// editor fixture.
class EditorEditingTest : public EditorTest {
protected:
    // Reads the Text child of the paragraph with this ID straight from the loaded XML document, so
    // a test can tell what a commit wrote there apart from what the grid or the model shows.
    QString xmlText(const char* id) {
        return xmlDoc.nodeFromID(QString::fromLatin1(id))
            .selectSingleNode(QStringLiteral("Text"))
            .text();
    }
    // Only fills the open text box; nothing reaches the grid, the model or the document until a
    // key or a focus change commits it.
    void type(const QString& text) { editor->txBox()->setText(text); }
    void press(int key) {
        // The key is sent to the text box, not the grid, so Return and Escape reach the box's
        // commit and cancel handling.
        QTest::keyClick(editor->txBox(), static_cast<Qt::Key>(key));
        // Processing events lets the handlers the key set off finish before the next assertion
        // reads their result.
        QApplication::processEvents();
    }
};

TEST_F(EditorEditingTest, RowGrowsByHalfWhileEditedButNeverBeyond2000) {
    openSample();
    const int row = rowOf(9);
    // Each pair is a height before the click and the height while edited: 1000 grows by half to
    // 1500, 1400 would grow to 2100 and is held at 2000, and 3000 also ends at 2000 while the box
    // is open.
    for (const auto& [before, during] : {std::pair{1000, 1500}, {1400, 2000}, {3000, 2000}}) {
        grid().setRowHeight(row, before);
        clickCell(row, 2);
        ASSERT_TRUE(editor->txBox()->isVisible());
        EXPECT_EQ(grid().RowHeight(row), during) << before;
        EXPECT_EQ(editor->txBox()->Tag(), QStringLiteral("P9"));
        // The box carries its paragraph's ID as its tag and this background colour while it is
        // open.
        EXPECT_EQ(editor->txBox()->BackColor(), 0x00C0FFFFu);
        // The grid's scroll bars are 0 while the box is open; the commit test below expects 2 once
        // the box has gone.
        EXPECT_EQ(grid().ScrollBars(), 0);
        press(Qt::Key_Escape);
        EXPECT_FALSE(editor->txBox()->isVisible());
    }
}

TEST_F(EditorEditingTest, EnterCommitsToGridDocumentTreeAndParagraph) {
    openSample();
    const int row = rowOf(9);
    clickCell(row, 2);
    ASSERT_TRUE(editor->txBox()->isVisible());
    // Set to true first, so that the commit's clearing of the saved flag is seen.
    editor->bSaved = true;
    // The typed text holds a tab, to show that the grid, the model and the tree store a full stop
    // in its place while the document keeps the tab.
    type(QStringLiteral("Product data\tfor each component."));
    press(Qt::Key_Return);
    EXPECT_FALSE(editor->txBox()->isVisible());
    // The row shows the paragraph as a load shows it: a tab as a full stop.
    EXPECT_EQ(grid().TextMatrix(row, 2), QStringLiteral("Product data.for each component."));
    EXPECT_EQ(xmlText("P9"), QStringLiteral("Product data\tfor each component."));
    auto p = colParagraphs().Item(QStringLiteral("P9"));
    EXPECT_EQ(p->Text(), QStringLiteral("Product data.for each component."));
    EXPECT_TRUE(p->Edited());
    TreeNodePtr node = editor->tvTreeView()->Nodes().Item(QStringLiteral("P9"));
    // The tree too, as a reload shows it; the document keeps the tab.
    EXPECT_EQ(node->Text(), node->Tag() + QStringLiteral("  Product data.for each componen..."));
    // A commit marks the document unsaved.
    EXPECT_FALSE(editor->bSaved);
    EXPECT_EQ(grid().ScrollBars(), 2);
    // The bracket went away: the picture and the edited colour follow.
    EXPECT_EQ(node->Image(), 2);
    EXPECT_EQ(node->BackColor(), 0x0000FFFFu);
}

TEST_F(EditorEditingTest, EscapeWritesNothing) {
    openSample();
    const int row = rowOf(10);
    const QString before = grid().TextMatrix(row, 2);
    // The height the row's text needs at the grid's present width.
    editor->AutoSizeFlexGridRow(row, 2);
    const int height = grid().RowHeight(row);
    clickCell(row, 2);
    type(QStringLiteral("changed"));
    press(Qt::Key_Escape);
    EXPECT_EQ(grid().TextMatrix(row, 2), before);
    EXPECT_EQ(xmlText("P10"), before);
    EXPECT_EQ(colParagraphs().Item(QStringLiteral("P10"))->Text(), before);
    EXPECT_FALSE(colParagraphs().Item(QStringLiteral("P10"))->Edited());
    // After Escape the row goes back to the height its text needs, not the one it had while
    // edited.
    EXPECT_EQ(grid().RowHeight(row), height);
    // Escape leaves the cell's old text in the box, not what was typed.
    EXPECT_EQ(editor->txBox()->Text(), before);
}

TEST_F(EditorEditingTest, LeavingTheCellOrTheTreeTakingFocusCommits) {
    openSample();
    const int row = rowOf(10);
    clickCell(row, 2);
    type(QStringLiteral("left by a click elsewhere"));
    // The click on P12's row commits P10 and opens the box on P12, so the next typing goes to P12.
    clickCell(rowOf(12), 2);
    EXPECT_EQ(xmlText("P10"), QStringLiteral("left by a click elsewhere"));
    type(QStringLiteral("left for the tree"));
    // The tree's GotFocus signal is emitted directly, standing for the tree being focused while
    // the box is open.
    emit editor->tvTreeView()->GotFocus();
    EXPECT_EQ(xmlText("P12"), QStringLiteral("left for the tree"));
    EXPECT_FALSE(editor->txBox()->isVisible());
}

TEST_F(EditorEditingTest, NotIncludedParagraphsAndOtherColumnsOpenNothing) {
    openSample();
    // P34 is not included, so even column 2 opens nothing.
    clickCell(rowOf(34), 2); // Selected "0"
    EXPECT_FALSE(editor->txBox()->isVisible());
    clickCell(rowOf(33), 1);
    EXPECT_FALSE(editor->txBox()->isVisible());
    clickCell(rowOf(33), 2);
    ASSERT_TRUE(editor->txBox()->isVisible());
    // A click on column 0 while the box is open hides it.
    clickCell(rowOf(33), 0);
    EXPECT_FALSE(editor->txBox()->isVisible());
}

// The keyboard opens a paragraph's text as a click does, and only where a
// click would.
TEST_F(EditorEditingTest, F2OrEnterOnATextCellOpensTheEditor) {
    openSample();
    struct Case {
        Qt::Key key;
        int paragraph;
        int col;
        bool opens;
    };
    // Return and Enter are tested on different paragraphs; the last two cases are the wrong column
    // and a paragraph that is not included.
    const std::vector<Case> cases{
        {Qt::Key_F2, 33, 2, true},  {Qt::Key_Return, 33, 2, true},  {Qt::Key_Enter, 12, 2, true},
        {Qt::Key_F2, 33, 1, false}, {Qt::Key_Return, 34, 2, false}, // not included
    };
    for (const Case& c : cases) {
        // The grid has focus so that the key goes to the grid and not to an earlier text box.
        grid().setFocus();
        grid().setRow(rowOf(c.paragraph));
        grid().setCol(c.col);
        QTest::keyClick(&grid(), c.key);
        QApplication::processEvents();
        EXPECT_EQ(editor->txBox()->isVisible(), c.opens) << c.key << " P" << c.paragraph;
        if (c.opens) {
            EXPECT_EQ(editor->txBox()->Tag(), QStringLiteral("P%1").arg(c.paragraph));
        }
        // Closing the box before the next case makes each case start with no editor open.
        if (editor->txBox()->isVisible()) press(Qt::Key_Escape);
    }
}

// The context menu acts on the row under the pointer: that row is the
// current one and is marked, in the grid and the tree, while the menu is open.
TEST_F(EditorEditingTest, ARightClickMarksItsRowBeforeTheMenuOpens) {
    openSample();
    // The editor is shown so that its context menu can become visible.
    editor->show();
    QApplication::processEvents();
    for (int paragraph : {12, 33}) {
        const int row = rowOf(paragraph);
        clickCell(row, 2, Qt::RightButton);
        QApplication::processEvents();
        ASSERT_TRUE(editor->mnuFlex()->isVisible()) << paragraph;
        EXPECT_EQ(grid().Row(), row);
        EXPECT_EQ(grid().Col(), 2);
        EXPECT_TRUE(grid().CurrentCellMarked()) << paragraph;
        const QString key = QStringLiteral("P%1").arg(paragraph);
        EXPECT_TRUE(editor->tvTreeView()->Nodes().Item(key)->Bold()) << paragraph;
        EXPECT_EQ(editor->tvTreeView()->SelectedItem()->Key(), key);
        // Once the menu is closed, column 0 of the row must still have the marked colour.
        editor->mnuFlex()->close();
        QApplication::processEvents();
        grid().setRow(row);
        grid().setCol(0);
        EXPECT_EQ(grid().CellBackColor(), Colors::ButtonText) << paragraph;
    }
}

TEST_F(EditorEditingTest, SelectingAParagraphShowsItsHelpMarksItsRowAndMovesTheBracketCursor) {
    openSample();
    // The bracket cursor starts at values that a paragraph without brackets must leave unchanged.
    sBracketParagraphID = QStringLiteral("P6");
    lBracketStart = 9;
    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(QStringLiteral("P2")));
    EXPECT_EQ(sBracketParagraphID, QStringLiteral("P6")) << "no brackets: the cursor stays";
    EXPECT_TRUE(editor->lbHelp()->toPlainText().isEmpty());
    EXPECT_FALSE(editor->lbHelp()->isVisible());

    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(QStringLiteral("P3")));
    EXPECT_EQ(sBracketParagraphID, QStringLiteral("P3"));
    // The cursor moves to P3 at position 1, the start of its text.
    EXPECT_EQ(lBracketStart, 1);
    EXPECT_EQ(editor->lbHelp()->toPlainText(),
              QStringLiteral("Choose the system type that the project requires."));
    EXPECT_TRUE(editor->lbHelp()->isVisible());
    EXPECT_EQ(grid().Row(), rowOf(3));
    grid().setCol(0);
    EXPECT_EQ(grid().CellBackColor(), Colors::ButtonText);
    grid().setRow(rowOf(2));
    // Column 0 of an unmarked row keeps the plain face colour.
    EXPECT_EQ(grid().CellBackColor(), Colors::ButtonFace);
    EXPECT_TRUE(editor->tvTreeView()->Nodes().Item(QStringLiteral("P3"))->Bold());
    EXPECT_FALSE(editor->tvTreeView()->Nodes().Item(QStringLiteral("P2"))->Bold());

    // The root marks the header row and keeps the help text.
    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(1));
    // Row 0 is the header row.
    EXPECT_EQ(grid().Row(), 0);
    EXPECT_EQ(grid().Col(), 2);
    EXPECT_FALSE(editor->lbHelp()->toPlainText().isEmpty());
}

// Up and Down in the grid select the paragraph as the tree's keys do: the
// current row, the current-paragraph marker and the tree's selection move
// together, and so there is one current row wherever the keys are pressed.
TEST_F(EditorEditingTest, UpAndDownInTheGridSelectTheParagraphAsTheTreesKeysDo) {
    // P3 is Selected "2" and P4 Selected "0"; the key walk below shows that P3 is passed over and
    // P4 is not.
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>one.a</Text><Help>help of one.a</Help></Paragraph>
<Paragraph ID="P3" Level="2" Selected="2"><Text>hidden</Text></Paragraph>
<Paragraph ID="P4" Level="2" Selected="0"><Text>left out</Text></Paragraph>
<Paragraph ID="P5" Level="1" Selected="1"><Text>two</Text></Paragraph>)");
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // Lists the paragraph numbers of all rows whose column 0 has the marked colour; expectCurrent
    // asks for exactly the current one.
    const auto marked = [this] {
        QList<long> rows;
        for (int r = 0; r < grid().Rows(); ++r)
            if (grid().CellBackColorAt(r, 0) == Colors::ButtonText) rows << grid().RowData(r);
        return rows;
    };
    const auto expectCurrent = [&](long number) {
        const QString key = QStringLiteral("P%1").arg(number);
        EXPECT_EQ(grid().Row(), rowOf(number)) << key.toStdString();
        EXPECT_EQ(marked(), QList<long>{number}) << key.toStdString();
        ASSERT_TRUE(editor->tvTreeView()->SelectedItem());
        EXPECT_EQ(editor->tvTreeView()->SelectedItem()->Key(), key);
        EXPECT_TRUE(editor->tvTreeView()->Nodes().Item(key)->Bold()) << key.toStdString();
        EXPECT_FALSE(editor->txBox()->isVisible());
    };
    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(QStringLiteral("P1")));
    // Column 1 is current, and expectCurrent checks that the keys never open the text box.
    grid().setCol(1);
    grid().setFocus(Qt::TabFocusReason);
    // The key clicks below go to the focus widget, so the walk must start in the grid.
    ASSERT_EQ(QApplication::focusWidget(), &grid());
    const struct {
        Qt::Key key;
        long current;
    } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 4}, {Qt::Key_Down, 5},
                 {Qt::Key_Down, 5}, {Qt::Key_Up, 4},   {Qt::Key_Up, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.current);
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QApplication::processEvents();
        expectCurrent(step.current);
        EXPECT_EQ(QApplication::focusWidget(), &grid()) << "the keys stay in the grid";
    }
    // The walk ends on P2, so its help is shown.
    EXPECT_EQ(editor->lbHelp()->toPlainText(), QStringLiteral("help of one.a"));

    // The tree's keys go on from the grid's row, and the grid's from the tree's.
    editor->tvTreeView()->setFocus(Qt::TabFocusReason);
    // From P2 the tree's Down also reaches P4, so the tree goes on from the grid's current row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    expectCurrent(4);
    grid().setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QApplication::processEvents();
    expectCurrent(2);
}

TEST_F(EditorEditingTest, MarkingAnOutOfSightRowScrollsItFiveRowsBelowTheTop) {
    openSample();
    // A 300-pixel-high window keeps most of the rows out of sight.
    editor->resize(800, 300);
    QApplication::processEvents();
    grid().setTopRow(1);
    editor->setGridHighlight(QStringLiteral("P") + QString::number(grid().RowData(12)));
    // From top row 1, marking row 12 scrolls the grid so that row 7, five rows above it, is the
    // top.
    EXPECT_EQ(grid().TopRow(), 7);
    grid().setTopRow(20);
    editor->setGridHighlight(QStringLiteral("P") + QString::number(grid().RowData(4)));
    // From top row 20, row 4 is above the visible rows and ends as the top row.
    EXPECT_EQ(grid().TopRow(), 4);
}

TEST_F(EditorEditingTest, BracketWizardFinishedLooksAtIncludedParagraphsOnly) {
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>done ]</Text></Paragraph>
<Paragraph ID="P2" Level="1" Selected="0"><Text>[a] [b]</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="2"><Text>[c]</Text></Paragraph>)");
    // Only P1 is included, and its lone closing bracket does not count as unfinished; P2 and P3
    // have bracketed text but are not counted.
    EXPECT_TRUE(editor->fnIsBarcketwizardFinished());
    // Only the document's Selected attributes change here, so the second answer shows the check
    // reads inclusion from the XML document.
    xmlDoc.nodeFromID(QStringLiteral("P1"))
        .setAttribute(QStringLiteral("Selected"), QStringLiteral("0"));
    xmlDoc.nodeFromID(QStringLiteral("P2"))
        .setAttribute(QStringLiteral("Selected"), QStringLiteral("1"));
    EXPECT_FALSE(editor->fnIsBarcketwizardFinished());
}

TEST_F(EditorEditingTest, TextChannelKeepsGridModelDocumentAndTreeInStep) {
    openSample();
    editor->txBox()->setText(QStringLiteral("Chosen: addressable system."));
    editor->UpdateTextinFlexGrid(QStringLiteral("P3"));
    editor->fnUpdateXMLDomText(QStringLiteral("P3"));
    editor->fnUpdateTreeText(QStringLiteral("P3"));
    // After the tree's check boxes are refreshed, P3's new text has no brackets and its node shows
    // picture 2.
    editor->RefreshTreeNodeCheckBoxes();
    EXPECT_EQ(grid().TextMatrix(rowOf(3), 2), QStringLiteral("Chosen: addressable system."));
    EXPECT_EQ(xmlText("P3"), QStringLiteral("Chosen: addressable system."));
    EXPECT_EQ(colParagraphs().Item(QStringLiteral("P3"))->Text(),
              QStringLiteral("Chosen: addressable system."));
    TreeNodePtr node = editor->tvTreeView()->Nodes().Item(QStringLiteral("P3"));
    EXPECT_EQ(node->Image(), 2);
    // IDs that match no paragraph; passing these calls means each update returns without throwing.
    editor->UpdateTextinFlexGrid(QStringLiteral("P"));
    editor->fnUpdateXMLDomText(QStringLiteral("P999"));
    editor->fnUpdateTreeText(QStringLiteral("P999"));
}

} // namespace
} // namespace korvel::test
