/*
 * Tests of the editor's structure commands, driven through the same handlers the menus call. Add
 * and Insert open a pending grid row, a commit of text turns that row into a paragraph, Delete
 * removes a subtree, and the splitters clamp to limits. Each test first loads a small outline with
 * openXml and then checks that the XML document, the paragraph collection, the tree and the grid
 * agree. The fixture helpers read the body's paragraph order, commit text into the in-place box
 * with Return, and select a paragraph's text cell.
 */
#include "EditorFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/SplitterBar.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"

#include <QPlainTextEdit>

namespace korvel::test {
namespace {

// Adds three helpers to EditorTest, used by every test here; all of them act on the fixture's
// shared xmlDoc and editor.
class EditorStructureTest : public EditorTest {
protected:
    // The IDs of DocumentBody's paragraphs in document order.
    QStringList bodyIds() {
        QStringList ids;
        // The outlines here keep every paragraph as a direct child of DocumentBody, with depth
        // only in the Level attribute, so this path returns them all in document order.
        for (const auto& p :
             xmlDoc.documentElement().selectNodes(QStringLiteral("DocumentBody/Paragraph")))
            ids << p.attributeText(QStringLiteral("ID"));
        return ids;
    }
    // The text is set before Return so that the commit sees it; processEvents lets queued handling
    // finish before the test reads the grid, tree or XML.
    void commit(const QString& text) {
        editor->txBox()->setText(text);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // rowOf turns a paragraph number into its grid row; column 2 holds the paragraph's text, as
    // the checks of TextMatrix(row, 2) show, and the commands act on that current cell.
    void selectRow(long number) {
        grid().setRow(rowOf(number));
        grid().setCol(2);
    }
};

// P3 and its child P4 carry Selected="2" and have no grid row, so P1's shown subtree ends at P2
// while its document subtree runs on to P4. The highest number is 57, out of sequence, so the next
// paragraph made is P58 whatever the count of paragraphs.
const QByteArray kOutline =
    R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>one.a</Text><Help>help of one.a</Help></Paragraph>
<Paragraph ID="P3" Level="2" Selected="2"><Text>hidden</Text></Paragraph>
<Paragraph ID="P4" Level="3" Selected="2"><Text>hidden child</Text></Paragraph>
<Paragraph ID="P57" Level="1" Selected="0"><Text>two</Text></Paragraph>
<Paragraph ID="P6" Level="2" Selected="0"><Text>two.a</Text></Paragraph>)";

// Adding after P1 must skip P1's whole document subtree: the new sibling lands after P4 in the
// XML, yet its grid row sits straight after P2, the last shown row of that subtree.
TEST_F(EditorStructureTest, AddParagraphPlacesTheSiblingAfterHiddenSubParagraphs) {
    openXml(kOutline);
    selectRow(1);
    editor->AddParagraph_Click();
    // The pending row follows the shown sub-paragraph P2.
    const int pending = rowOf(2) + 1;
    EXPECT_EQ(grid().TextMatrix(pending, 1), QStringLiteral("New Paragraph"));
    // Until the commit, the pending row has RowData 0 (no number yet) and column 1 shows the
    // placeholder; after the commit it reads 58.
    EXPECT_EQ(grid().RowData(pending), 0);
    EXPECT_EQ(grid().RowHeight(pending), 1800);
    // The box's Tag names the reference paragraph, P1, behind a leading sign; Add on the header
    // row gives "-P0" instead.
    EXPECT_EQ(editor->txBox()->Tag(), QStringLiteral("+P1"));
    EXPECT_EQ(editor->txBox()->BackColor(), 0x00C0FFC0u);
    // Opening the pending row alone already marks the document unsaved.
    EXPECT_FALSE(editor->bSaved);
    commit(QStringLiteral("new sibling"));

    // 58 is the highest number in use, 57, plus one; it sits before P57 because P57 follows P1's
    // subtree.
    EXPECT_EQ(bodyIds(), (QStringList{"P1", "P2", "P3", "P4", "P58", "P57", "P6"}));
    const xml::Node element = xmlDoc.nodeFromID(QStringLiteral("P58"));
    ASSERT_FALSE(element.isNull()) << "findable by its ID at once";
    EXPECT_EQ(element.attributeText(QStringLiteral("Level")), "1");
    EXPECT_EQ(element.attributeText(QStringLiteral("Selected")), "1");
    EXPECT_EQ(element.selectSingleNode(QStringLiteral("Help")).text(), "help of one.a")
        << "copied from the row above";
    // A new level-1 paragraph gets StyleName as its first child, set to Heading1.
    EXPECT_EQ(element.firstChild().nodeName(), "StyleName");
    EXPECT_EQ(element.selectSingleNode(QStringLiteral("StyleName")).text(), "Heading1");
    auto p = colParagraphs().Item(QStringLiteral("P58"));
    EXPECT_TRUE(p->Edited());
    // P0 is the parent of top-level paragraphs; the root's child list puts P58 between P1 and P57,
    // matching document order.
    EXPECT_EQ(p->parentID(), QStringLiteral("P0"));
    EXPECT_EQ(oRootParagraph->Children().Keys(), (std::vector<QString>{"P1", "P58", "P57"}));
    EXPECT_EQ(grid().RowData(pending), 58);
    EXPECT_EQ(grid().TextMatrix(pending, 2), QStringLiteral("new sibling"));
    // The commit selects the new node in the tree. Its label starts with 2 because it is the
    // second top-level paragraph, which pushes P57 to 3.
    EXPECT_EQ(editor->tvTreeView()->SelectedItem()->Key(), QStringLiteral("P58"));
    EXPECT_TRUE(editor->tvTreeView()
                    ->Nodes()
                    .Item(QStringLiteral("P58"))
                    ->Text()
                    .startsWith(QStringLiteral("2")));
    // The next top-level paragraph was renumbered.
    EXPECT_TRUE(editor->tvTreeView()
                    ->Nodes()
                    .Item(QStringLiteral("P57"))
                    ->Tag()
                    .startsWith(QStringLiteral("3")));
}

// Insert on P57 makes the new paragraph its first child: level 2, before P6 in the document, and
// first both in P57's child list and among its tree node's children.
TEST_F(EditorStructureTest, InsertSubParagraphMakesTheFirstChildOneLevelDeeper) {
    openXml(kOutline);
    selectRow(57);
    editor->InsertSubParagraph_Click();
    // The pending row opens directly under P57's row.
    EXPECT_EQ(grid().TextMatrix(rowOf(57) + 1, 1), QStringLiteral("New Paragraph"));
    commit(QStringLiteral("first child"));
    EXPECT_EQ(bodyIds(), (QStringList{"P1", "P2", "P3", "P4", "P57", "P58", "P6"}));
    const xml::Node element = xmlDoc.nodeFromID(QStringLiteral("P58"));
    EXPECT_EQ(element.attributeText(QStringLiteral("Level")), "2");
    EXPECT_EQ(element.attributeText(QStringLiteral("Selected")), "0")
        << "takes the reference's inclusion";
    EXPECT_EQ(colParagraphs().Item(QStringLiteral("P57"))->Children().Keys().front(),
              QStringLiteral("P58"));
    TreeNodePtr node57 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P57"));
    EXPECT_EQ(node57->Child()->Key(), QStringLiteral("P58"));
    // The new row's text cell is made current so that CellForeColor reports its colour; P57 has
    // Selected="0", and the new child takes the same greyed colour.
    grid().setRow(rowOf(58));
    grid().setCol(2);
    EXPECT_EQ(grid().CellForeColor(), Colors::InactiveBorder) << "greyed like its parent";
}

// Row 0 is the grid's header. Add there makes a paragraph under the root P0, placed before every
// other paragraph in the document and shown in row 1.
TEST_F(EditorStructureTest, AddOnTheRootMakesTheFirstTopLevelParagraph) {
    openXml(kOutline);
    grid().setRow(0);
    editor->AddParagraph_Click();
    EXPECT_EQ(editor->txBox()->Tag(), QStringLiteral("-P0"));
    commit(QStringLiteral("very first"));
    EXPECT_EQ(bodyIds().front(), QStringLiteral("P58"));
    const xml::Node element = xmlDoc.nodeFromID(QStringLiteral("P58"));
    EXPECT_EQ(element.attributeText(QStringLiteral("Level")), "1");
    EXPECT_EQ(element.selectSingleNode(QStringLiteral("StyleName")).text(), "Heading1");
    // The ID attribute comes first on the new element.
    EXPECT_EQ(element.attributes().item(0).nodeName(), "ID");
    EXPECT_EQ(grid().RowData(1), 58);
    EXPECT_EQ(oRootParagraph->Children().Keys().front(), QStringLiteral("P58"));
}

// Each command is tried twice: once left with Escape and once committed empty. Neither may leave
// behind a row, a document paragraph, a collection entry or a used number.
TEST_F(EditorStructureTest, CancelledAndEmptyPendingRowsLeaveNothingBehind) {
    openXml(kOutline);
    const int rows = grid().Rows();
    const QStringList before = bodyIds();
    for (const bool sub : {false, true}) {
        selectRow(2);
        sub ? editor->InsertSubParagraph_Click() : editor->AddParagraph_Click();
        QTest::keyClick(editor->txBox(), Qt::Key_Escape);
        EXPECT_EQ(grid().Rows(), rows);
        selectRow(2);
        sub ? editor->InsertSubParagraph_Click() : editor->AddParagraph_Click();
        commit(QString());
        EXPECT_EQ(grid().Rows(), rows);
    }
    EXPECT_EQ(bodyIds(), before);
    // Seven entries for six body paragraphs: the collection holds one more than the document's
    // paragraphs, and the cancelled rows added none.
    EXPECT_EQ(colParagraphs().Count(), 7);
    // lMaxParagraphNumber stays 57, so a later commit would still get 58.
    EXPECT_EQ(lMaxParagraphNumber, 57);
    for (int r = 0; r < grid().Rows(); ++r)
        EXPECT_NE(grid().TextMatrix(r, 1), QStringLiteral("New Paragraph"));
}

// The answers queue feeds the next message boxes; answering No first must leave all six paragraphs
// in place.
TEST_F(EditorStructureTest, DeleteRemovesTheSubtreeEverywhereAndNumbersAreNeverReused) {
    openXml(kOutline);
    selectRow(1);
    answers = {vbNo};
    editor->DeleteParagraph_Click();
    EXPECT_EQ(bodyIds().size(), 6);
    EXPECT_EQ(shown.back().prompt,
              QStringLiteral(
                  "Are you sure you want to delete this entire paragraph node from the document?"));
    // No is the default button: Enter alone deletes nothing.
    EXPECT_EQ(shown.back().style, vbYesNo | vbQuestion | vbDefaultButton2);
    EXPECT_EQ(shown.back().title, QStringLiteral("Korvel"));

    // Yes on P1 removes P1 together with P2, P3 and P4 from the document, the collection and the
    // tree, including P3 and P4, which had no rows.
    answers = {vbYes};
    editor->DeleteParagraph_Click();
    EXPECT_EQ(bodyIds(), (QStringList{"P57", "P6"}));
    for (const char* id : {"P1", "P2", "P3", "P4"}) {
        EXPECT_FALSE(colParagraphs().Exists(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(editor->tvTreeView()->Nodes().Exists(QString::fromLatin1(id))) << id;
    }
    EXPECT_EQ(rowOf(1), -1);
    EXPECT_EQ(rowOf(2), -1);
    // P57 is now the first top-level paragraph, so its tree Tag is renumbered to start with 1.
    EXPECT_TRUE(editor->tvTreeView()
                    ->Nodes()
                    .Item(QStringLiteral("P57"))
                    ->Tag()
                    .startsWith(QStringLiteral("1")));

    // The header row deletes nothing.
    grid().setRow(0);
    // With row 0 current, even a Yes leaves both paragraphs.
    answers = {vbYes};
    editor->DeleteParagraph_Click();
    EXPECT_EQ(bodyIds().size(), 2);

    // P58 is made and then deleted. The next insert gets P59, because the highest number ever
    // given out still counts after its paragraph is gone.
    selectRow(57);
    editor->InsertSubParagraph_Click();
    commit(QStringLiteral("new"));
    EXPECT_TRUE(colParagraphs().Exists(QStringLiteral("P58")));
    selectRow(58);
    answers = {vbYes};
    editor->DeleteParagraph_Click();
    selectRow(57);
    editor->InsertSubParagraph_Click();
    commit(QStringLiteral("newer"));
    EXPECT_TRUE(colParagraphs().Exists(QStringLiteral("P59"))) << "58 was given out once";
    EXPECT_FALSE(colParagraphs().Exists(QStringLiteral("P58")));
}

TEST_F(EditorStructureTest, DeleteTakesTheRowsOfEveryNodeItsTreeNodeHeld) {
    // P2 is out by the questions, so P3 is hidden and P4's node goes under P1's;
    // the delete of P1 takes P4's node and row with it, and P4 comes back.
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="1" Selected="2"><Text>two</Text></Paragraph>
<Paragraph ID="P3" Level="2" Selected="1"><Text>two.a</Text></Paragraph>
<Paragraph ID="P4" Level="3" Selected="1"><Text>two.a.i</Text></Paragraph>
<Paragraph ID="P5" Level="1" Selected="1"><Text>three</Text></Paragraph>)");
    // The setup's premise is checked before anything is deleted: P4's tree node hangs under P1's,
    // and P4 has a row.
    ASSERT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P4"))->Parent()->Key(), "P1");
    ASSERT_GE(rowOf(4), 0);
    shown.clear();
    selectRow(1);
    answers = {vbYes};
    // A single shown message, the confirmation, means the delete reported no failure.
    EXPECT_NO_THROW(editor->DeleteParagraph_Click());
    EXPECT_EQ(shown.size(), 1u) << "only the question, no failure";
    EXPECT_EQ(rowOf(1), -1);
    // P4 stays in the document, so it stays on screen, where a load puts it.
    EXPECT_GE(rowOf(4), 0);
    ASSERT_TRUE(editor->tvTreeView()->Nodes().Exists(QStringLiteral("P4")));
    // P4's tree node now hangs from the root P0.
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P4"))->Parent()->Key(), "P0");
    EXPECT_EQ(bodyIds(), (QStringList{"P2", "P3", "P4", "P5"}));
    // Every row left has a live node, and the next renumber runs through.
    for (int r = 1; r < grid().Rows(); ++r) {
        const auto p =
            colParagraphs().Item(QStringLiteral("P") + QString::number(grid().RowData(r)));
        ASSERT_TRUE(p->tvNode() && !p->tvNode()->IsRemoved()) << r;
    }
    EXPECT_NO_THROW(editor->RefreshParagraphNumbers());
    // RefreshParagraphNumbers rewrites the column 1 labels; with P1 deleted and P2 out, P5 is
    // numbered 1.
    EXPECT_EQ(grid().TextMatrix(rowOf(5), 1), QStringLiteral("1. ")) << "P2 is out, P5 comes first";
}

// The grid row of an added paragraph is where the document puts it: after the
// reference's own subtree, before the shown sub-paragraphs of a hidden paragraph
// that follows it, whose levels are deeper but which are not the reference's.
// With the highest paragraph number in use a new paragraph has no number to
// take: the engineer is told so in plain words when choosing Add or Insert,
// before any row opens for text that could not be kept.
TEST_F(EditorStructureTest, ANewParagraphPastTheLastNumberIsRefusedBeforeItsRowOpens) {
    // With the number 32767 in use, no number is left for a new paragraph, as the expected message
    // says.
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P32767" Level="2" Selected="1"><Text>last</Text></Paragraph>)");
    const int rows = grid().Rows();
    const QStringList before = bodyIds();
    for (const bool sub : {false, true}) {
        shown.clear();
        selectRow(32767);
        sub ? editor->InsertSubParagraph_Click() : editor->AddParagraph_Click();
        // Exactly one message appears, the refusal, and it is worded plainly rather than naming an
        // overflow.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown.front().prompt.contains(
            QStringLiteral("This document has no paragraph numbers left")))
            << shown.front().prompt.toStdString();
        EXPECT_FALSE(shown.front().prompt.contains(QStringLiteral("Overflow")));
        EXPECT_EQ(grid().Rows(), rows);
        // No row has RowData 0, so no pending row was opened, and the box stays hidden.
        for (int r = 1; r < grid().Rows(); ++r)
            EXPECT_NE(grid().RowData(r), 0) << "row " << r;
        EXPECT_FALSE(editor->txBox()->isVisible());
    }
    EXPECT_EQ(bodyIds(), before);
    EXPECT_EQ(colParagraphs().Count(), 3);
}

// P3 is hidden but its sub-paragraphs P4 and P5 are shown. The sibling added after P2 belongs
// before P3 in the document, so its row must come before the rows of P4 and P5, not after them.
TEST_F(EditorStructureTest, AddedRowStandsWhereTheDocumentPutsTheParagraph) {
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>one.a</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="2"><Text>out</Text></Paragraph>
<Paragraph ID="P4" Level="2" Selected="1"><Text>out.a</Text></Paragraph>
<Paragraph ID="P5" Level="3" Selected="1"><Text>out.a.i</Text></Paragraph>
<Paragraph ID="P6" Level="1" Selected="1"><Text>two</Text></Paragraph>)");
    selectRow(2);
    editor->AddParagraph_Click();
    commit(QStringLiteral("one.b"));
    const QStringList ids = bodyIds();
    // The new paragraph is the one right after P2 in document order.
    const qsizetype added = ids.indexOf(QStringLiteral("P2")) + 1;
    ASSERT_LT(added, ids.size());
    QList<long> documentOrder;
    // Document order is filtered to the paragraphs that have a row, then compared with the grid's
    // RowData from row 1 down.
    for (const QString& id : ids) {
        // mid(1) strips the leading P to leave the number.
        const long number = id.mid(1).toLong();
        if (rowOf(number) >= 0) documentOrder << number;
    }
    QList<long> gridOrder;
    for (int r = 1; r < grid().Rows(); ++r)
        gridOrder << grid().RowData(r);
    EXPECT_EQ(gridOrder, documentOrder);
}

TEST_F(EditorStructureTest, SplittersStayWithinTheirLimits) {
    openSample();
    editor->resize(1000, 700);
    QApplication::processEvents();
    // The limits are in twips, so the window width is converted from pixels.
    const double width = Twips::FromPixelsX(editor->centralWidget()->width());
    // Worked limits: a drop at 1000 is raised to the 5400 minimum, a drop 100 from the right edge
    // is pulled back to 1500 from it, and 4000 is kept. SizeControls writes the clamped value back
    // into x; the tree takes that width, the grid starts 40 twips to its right, and column 1 keeps
    // its width of 2500.
    for (const auto& [drop, expected] :
         {std::pair{1000.0, 5400.0}, {width - 100, width - 1500}, {4000.0, 4000.0}}) {
        double x = drop;
        editor->SizeControls(x);
        EXPECT_DOUBLE_EQ(x, expected) << drop;
        EXPECT_NEAR(editor->tvTreeView()->Width(), expected, 15);
        EXPECT_NEAR(grid().Left(), expected + 40, 15);
        EXPECT_EQ(grid().ColWidth(1), 2500);
    }
    // Dragging: the preview bar stops 500 twips from the edges.
    emit editor->imgSplitter()->MouseDown();
    emit editor->imgSplitter()->MouseMove(-100000, 0);
    EXPECT_NEAR(Twips::Left(*editor->picSplitter()), 500, 15);
    emit editor->imgSplitter()->MouseMove(100000, 0);
    EXPECT_NEAR(Twips::Left(*editor->picSplitter()), width - 500, 15);
    emit editor->imgSplitter()->MouseUp();
    EXPECT_FALSE(editor->picSplitter()->isVisible());

    // The horizontal splitter: the grid keeps 2450 twips above the tree's bottom.
    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(QStringLiteral("P3")));
    editor->SizeControls2(100000);
    EXPECT_NEAR(grid().Height(), editor->tvTreeView()->Height() - 2450, 15);
    EXPECT_NEAR(Twips::Height(*editor->lbHelp()), 2250, 15);
    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(QStringLiteral("P2")));
    EXPECT_FALSE(editor->lbHelp()->isVisible());
    EXPECT_NEAR(grid().Height(), editor->tvTreeView()->Height() - 100, 15);
}

} // namespace
} // namespace korvel::test
