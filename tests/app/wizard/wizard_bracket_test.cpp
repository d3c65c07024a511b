/*
 * End-to-end tests of the guide's bracket step. Each test opens a specification through the
 * fixture, moves the guide to step N4 and drives it with Next, Back, option ticks, Edit, Restore
 * and Delete. It then checks the paragraph text in all four stores, together with the globals the
 * guide keeps, such as sWizardStep, lBracketStart and sBracketParagraphID. Table-driven tests call
 * restartForms between cases so each case starts with new windows. A second fixture changes,
 * deletes or selects paragraphs through the editor's own paths, to check that the guide follows
 * work done outside it.
 */
#include "WizardFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace korvel::test {
namespace {

class BracketWizardTest : public WizardTest {
protected:
    // Uses EXPECT rather than ASSERT because gtest allows ASSERT only in functions returning void;
    // a null guide then fails at its first use.
    frmWiz* startOn(const QByteArray& body) {
        openXml(body);
        frmWiz* guide = guideAt("N4");
        EXPECT_NE(guide, nullptr);
        return guide;
    }
    // Next and Back select the whole group in the guide's box, so the selection names the group
    // being shown.
    static QString highlighted(frmWiz* g) { return g->txbox()->SelText(); }
    // A fresh editor and guide for the next case of a table.
    static void restartForms() {
        FormRegistry::Reset();
        // Both factories are registered again after Reset, because the next case opens the editor
        // and the guide by these names.
        FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
        FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    }
};

TEST_F(BracketWizardTest, TickingWritesTheChoiceThroughTheEditorEverywhere) {
    struct Case {
        const char* text;
        std::vector<int> ticks; // clicks on list items, in order
        const char* after;
    };
    // Several ticks join their options with a space ("four six"). A lone NONE removes the group
    // together with one neighbouring space. "[x] [y][z]" is a single three-option group, because
    // joined brackets belong to the group.
    const Case cases[] = {
        {"Provide [two] [four] [six] spare zones per loop.",
         {1},
         "Provide four spare zones per loop."},
        {"Provide [two] [four] [six] spare zones per loop.",
         {1, 2},
         "Provide four six spare zones per loop."},
        {"Cabinet colour: [red][grey].", {1}, "Cabinet colour: grey."},
        {"Mount the unit [flush][surface]mounted in the wall.",
         {1},
         "Mount the unit surface mounted in the wall."},
        {"The panel shall include [NONE] [a remote annunciator] and a printer.",
         {0},
         "The panel shall include and a printer."},
        {"The panel shall include [NONE] [a remote annunciator] and a printer.",
         {0, 1},
         "The panel shall include a remote annunciator and a printer."},
        {"[Red][Blue]lamp", {1}, "Bluelamp"},
        {"Finish: [red] [grey]", {0}, "Finish: red "},
        {"Use [x] [y][z] here", {0}, "Use x here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // "Intro." holds no bracket, so the first Next passes over P1 and shows the group in P2.
        frmWiz* guide = startOn(para(1, "Intro.") + para(2, c.text));
        click(guide->cmdNext());
        // Ticks are only meaningful once the box shows P2, so the case stops here if it does not.
        ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
        for (int index : c.ticks)
            tick(guide, index);
        expectTextEverywhere(QStringLiteral("P2"), QString::fromUtf8(c.after));
        // The guide's own box must show the same text as the editor's stores after each tick.
        EXPECT_EQ(guide->txbox()->Text(), QString::fromUtf8(c.after));
        restartForms();
    }
}

// A tick repaints only what it can change: every node's picture and colours,
// and the grid's current cell, are those a full refresh gives, in outlines
// with excluded and question-hidden paragraphs around the ticked one.
TEST_F(BracketWizardTest, TickAndNextLeaveWhatAFullRefreshGives) {
    const auto p = [](int n, int level, const char* text, const char* selected = "1") {
        return QByteArray("<Paragraph ID=\"P") + QByteArray::number(n) + "\" Level=\"" +
               QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>" + text +
               "</Text></Paragraph>";
    };
    // Snapshot of every tree node in index order from 1: key, image, colours in hex and a bold
    // flag, for comparison with a full refresh.
    const auto nodesNow = [this] {
        QStringList out;
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        for (int i = 1; i <= nodes.Count(); ++i) {
            const TreeNodePtr n = nodes.Item(i);
            out << n->Key() + QLatin1Char('|') + QString::number(n->Image()) + QLatin1Char('|') +
                       QString::number(n->BackColor(), 16) + QLatin1Char('|') +
                       QString::number(n->ForeColor(), 16) + (n->Bold() ? "|bold" : "");
        }
        return out;
    };
    struct Case {
        const char* name;
        QByteArray body;
        std::vector<int> ticks;
    };
    const Case cases[] = {
        {"the last group of a leaf goes",
         p(1, 1, "Top") + p(2, 2, "Under [a] [b].") + p(3, 3, "Deep plain") +
             p(4, 2, "Out [x]", "0") + p(5, 2, "Asked [y]", "2") + p(6, 1, "Next [p] [q]"),
         {0}},
        {"a parent's group goes, its children keep theirs",
         p(1, 1, "Top [a] [b]") + p(2, 2, "Child [c] [d]") + p(3, 2, "Out", "0") +
             p(4, 3, "Hidden [e]", "2"),
         {1, 0, 1}},
        {"one group of two goes",
         p(1, 1, "Plain") + p(2, 2, "Two [a] [b] and [c] [d]") + p(3, 3, "Leaf [e] [f]", "0"),
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmWiz* guide = startOn(c.body);
        // The first included paragraph may hold no group ("Top", "Plain"), so Next is clicked up
        // to three more times until the list has options.
        click(guide->cmdNext());
        for (int i = 0; i < 3 && guide->lstOption()->count() == 0; ++i)
            click(guide->cmdNext());
        ASSERT_GT(guide->lstOption()->count(), 0);
        // Showing a group must make the paragraph's text cell current: the row holding the
        // paragraph's number, in column 2.
        const int shownRow = rowOf(guide->txbox()->Tag().mid(1).toLong());
        EXPECT_EQ(grid().Row(), shownRow);
        EXPECT_EQ(grid().Col(), 2);
        for (int index : c.ticks) {
            tick(guide, index);
            const QStringList after = nodesNow();
            const int row = grid().Row();
            const int col = grid().Col();
            // The snapshot is taken first and the full refresh second; any difference means the
            // tick's partial repaint left a node unlike a refresh.
            editor->RefreshTreeNodeCheckBoxes();
            EXPECT_EQ(after, nodesNow()) << "after ticking " << index;
            EXPECT_EQ(grid().Row(), row);
            EXPECT_EQ(grid().Col(), col);
        }
        click(guide->cmdNext());
        const QStringList after = nodesNow();
        editor->RefreshTreeNodeCheckBoxes();
        EXPECT_EQ(after, nodesNow()) << "after Next";
        // After the last Next the box may name no paragraph, and then there is no row to check.
        if (!guide->txbox()->Tag().isEmpty()) {
            EXPECT_EQ(grid().Row(), rowOf(guide->txbox()->Tag().mid(1).toLong()));
        }
        restartForms();
    }
}

TEST_F(BracketWizardTest, NoneUnticksTheOthersAndAnyOtherUnticksNone) {
    frmWiz* guide = startOn(para(1, "Fit [a horn] [NONE] [a strobe] now."));
    click(guide->cmdNext());
    // Options keep their text order, and NONE is listed like any other option.
    EXPECT_EQ(options(guide), (QStringList{"a horn", "NONE", "a strobe"}));
    EXPECT_FALSE(guide->lblOptionNone()->isHidden());
    tick(guide, 0);
    tick(guide, 2);
    // Two ticked options are written together, in list order.
    EXPECT_EQ(xmlText("P1"), QStringLiteral("Fit a horn a strobe now."));
    tick(guide, 1);
    // Ticking NONE clears the other ticks and removes the whole group from the text.
    EXPECT_EQ(guide->lstOption()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(guide->lstOption()->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(xmlText("P1"), QStringLiteral("Fit now."));
    tick(guide, 2);
    EXPECT_EQ(guide->lstOption()->item(1)->checkState(), Qt::Unchecked);
    expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Fit a strobe now."));
}

TEST_F(BracketWizardTest, NextWalksIncludedGroupsInOrderAndResumesAfterTheChoice) {
    frmWiz* guide =
        startOn(para(1, "Intro [skip] me.", "0") + para(2, "Use [A] [B]  [C] [D] cable.") +
                para(3, "Hidden [x] [y].", "2") + para(4, "Wire [copper] [fibre]."));
    click(guide->cmdNext());
    EXPECT_EQ(options(guide), (QStringList{"A", "B"}));
    EXPECT_EQ(highlighted(guide), QStringLiteral("[A] [B]"));
    // "Use [A] [B]" ends at position 11, so 12 is the first position past the group; Next resumes
    // its search there.
    EXPECT_EQ(lBracketStart, 12);
    EXPECT_TRUE(guide->cmdBack()->isEnabled());
    // The box stays read-only until Edit is clicked.
    EXPECT_FALSE(guide->txbox()->isEnabled());
    tick(guide, 1);
    EXPECT_EQ(xmlText("P2"), QStringLiteral("Use B  [C] [D] cable."));
    // After the choice the text is "Use B  [C]...": "B" ends at 5, so the resume point moves back
    // to 6, just past the chosen text.
    EXPECT_EQ(lBracketStart, 6);
    click(guide->cmdNext());
    EXPECT_EQ(options(guide), (QStringList{"C", "D"}));
    EXPECT_EQ(highlighted(guide), QStringLiteral("[C] [D]"));
    click(guide->cmdNext());
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P4")) << "excluded paragraphs are skipped";
    EXPECT_EQ(options(guide), (QStringList{"copper", "fibre"}));
    EXPECT_EQ(editor->tvTreeView()->SelectedItem()->Key(), QStringLiteral("P4"));
    // The last paragraph still holds a "[": Next shows its group again.
    click(guide->cmdNext());
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P4"));
    EXPECT_EQ(options(guide), (QStringList{"copper", "fibre"}));
    // shown stays empty: no prompt came up while the guide stayed on P4.
    EXPECT_TRUE(shown.empty());
}

TEST_F(BracketWizardTest, BackFindsTheGroupBeforeAndWrapsFromTheFirstParagraph) {
    frmWiz* guide = startOn(para(1, "[a] [b] first.") + para(2, "Plain.") +
                            para(3, "x[c] [d] then [e] [f] end"));
    click(guide->cmdNext());
    EXPECT_EQ(options(guide), (QStringList{"a", "b"}));
    click(guide->cmdNext());
    EXPECT_EQ(options(guide), (QStringList{"c", "d"}));
    click(guide->cmdNext());
    EXPECT_EQ(options(guide), (QStringList{"e", "f"}));
    click(guide->cmdBack());
    // Back searches only before the shown group's start, so it never returns the group already
    // shown.
    EXPECT_EQ(options(guide), (QStringList{"c", "d"})) << "the group before, not the same";
    EXPECT_EQ(highlighted(guide), QStringLiteral("[c] [d]"));
    // In "x[c] [d]" the "[" stands at position 2, and that start becomes the limit the next Back
    // searches before.
    EXPECT_EQ(lBracketStartBack, 2);
    click(guide->cmdBack());
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P1"));
    EXPECT_EQ(options(guide), (QStringList{"a", "b"}));
    // On a group that begins the first paragraph, Back starts over at the end.
    click(guide->cmdBack());
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P3"));
    EXPECT_EQ(options(guide), (QStringList{"e", "f"}));
    // After wrapping from the first paragraph to the last, Next is offered again.
    EXPECT_TRUE(guide->cmdNext()->isEnabled());
}

TEST_F(BracketWizardTest, BackWithNoEarlierGroupDisablesBack) {
    frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q]."));
    click(guide->cmdNext());
    ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
    click(guide->cmdBack());
    // P1 holds no bracket, so nothing lies before P2's only group; Back disables itself and clears
    // the paragraph ID.
    EXPECT_FALSE(guide->cmdBack()->isEnabled());
    EXPECT_TRUE(sBracketParagraphID.isEmpty());
}

// Whether groups are left is a question about every included paragraph:
// brackets only in excluded or hidden ones do not count, one in an included
// paragraph does wherever it stands.
TEST_F(BracketWizardTest, TheLastChoiceFinishesTheWizardWhateverTheOthersHold) {
    struct Case {
        const char* name;
        QByteArray body;
        const char* shown; // the paragraph the choice is made in
        const char* step;  // where the guide stands after Next
        bool nextEnabled;
    };
    const QByteArray outAndHidden =
        para(3, "Out [x] [z].", "0") + para(4, "Asked [y] [w].", "2") + para(5, "Plain.");
    const Case cases[] = {
        {"only excluded and hidden brackets after it",
         para(1, "Plain.") + para(2, "Pick [p] [q].") + outAndHidden, "P2", "N5", false},
        {"an included bracket after them",
         para(1, "Plain.") + para(2, "Pick [p] [q].") + outAndHidden + para(6, "Then [r] [s]."),
         "P2", "N4", true},
        {"an included bracket before it",
         para(1, "Early [e] [f].") + para(2, "Pick [p] [q].") + outAndHidden, "P2", "N4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmWiz* guide = startOn(c.body);
        // The guide's position is set by hand so that the first Next shows the group at the start
        // of the named paragraph.
        sBracketParagraphID = QString::fromLatin1(c.shown);
        lBracketStart = 1;
        bStayOnParagraph = true;
        click(guide->cmdNext());
        ASSERT_EQ(guide->txbox()->Tag(), QString::fromLatin1(c.shown));
        // Ticking the only group's option leaves the shown paragraph with no brackets, so the next
        // Next must decide whether any group remains anywhere.
        tick(guide, 0);
        click(guide->cmdNext());
        EXPECT_EQ(sWizardStep, QString::fromLatin1(c.step));
        EXPECT_EQ(guide->cmdNext()->isEnabled(), c.nextEnabled);
        restartForms();
    }
}

TEST_F(BracketWizardTest, NoBracketsLeftMovesTheGuideToHeaderAndFooter) {
    // P2's brackets lie in an excluded paragraph, so no group is found and the first Next goes to
    // the N5 step.
    frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q].", "0"));
    click(guide->cmdNext());
    EXPECT_EQ(sWizardStep, QStringLiteral("N5"));
    EXPECT_FALSE(guide->frmHeader()->isHidden());
    EXPECT_FALSE(guide->cmdNext()->isEnabled());
    EXPECT_TRUE(sBracketParagraphID.isEmpty());
    // The search state is reset: no paragraph named and the start back at 1.
    EXPECT_EQ(lBracketStart, 1);
}

TEST_F(BracketWizardTest, EditedTextGoesBackOnNextAndOnlyThen) {
    frmWiz* guide = startOn(para(1, "Pick [p] [q].") + para(2, "Then [r] [s]."));
    click(guide->cmdNext());
    click(guide->cmdEdit());
    EXPECT_TRUE(guide->txbox()->isEnabled());
    // Editing hides the options, because the typed text may no longer hold the group they came
    // from.
    EXPECT_EQ(guide->lstOption()->count(), 0);
    guide->txbox()->setText(QStringLiteral("Pick [one] [two] now."));
    click(guide->cmdNext());
    expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Pick [one] [two] now."));
    // The text written back is searched again from position 1, so its first group is shown.
    EXPECT_EQ(options(guide), (QStringList{"one", "two"})) << "searched again from its start";

    // An edit made in the editor meanwhile is not undone by the wizard's older copy.
    editor->txBox()->setText(QStringLiteral("Pick [three] [four]."));
    editor->UpdateTextinFlexGrid(QStringLiteral("P1"));
    editor->fnUpdateXMLDomText(QStringLiteral("P1"));
    editor->fnUpdateTreeText(QStringLiteral("P1"));
    click(guide->cmdNext());
    EXPECT_EQ(xmlText("P1"), QStringLiteral("Pick [three] [four]."));
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
}

TEST_F(BracketWizardTest, EmptiedParagraphWarnsAndBackOffersTheDeletion) {
    frmWiz* guide = startOn(para(1, "Keep [k] [l].") + para(2, "[NONE] [all]"));
    click(guide->cmdNext());
    click(guide->cmdNext());
    ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
    tick(guide, 0);
    // Ticking NONE in "[NONE] [all]" removes everything, which leaves an empty text.
    EXPECT_EQ(xmlText("P2"), QString());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("You have deleted all text from this paragraph. "
                                              "You may want to delete this paragraph node from "
                                              "the document."));
    // Queued answer for the next prompt: No to the deletion question that Back asks.
    answers = {vbNo};
    click(guide->cmdBack());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].prompt, QStringLiteral("Are you sure you want to delete this entire "
                                              "paragraph node from the document?"));
    EXPECT_FALSE(xmlDoc.nodeFromID(QStringLiteral("P2")).isNull()) << "No keeps it";
    // With P2 kept, Back goes on to the group above it, in P1.
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P1")) << "the cursor stands above";
}

TEST_F(BracketWizardTest, TreeDoubleClickStartsAtTheParagraphsFirstGroup) {
    frmWiz* guide = startOn(para(1, "First [a] [b].") + para(2, "Second [c] [d] and [e] [f]."));
    click(guide->cmdNext());
    ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P1"));
    const TreeNodePtr node = editor->tvTreeView()->Nodes().Item(QStringLiteral("P2"));
    editor->tvTreeView()->setSelectedItem(node);
    // Emits the tree's double-click signal directly, as the editor's tree reports it.
    emit editor->tvTreeView()->DblClick();
    QApplication::processEvents();
    EXPECT_EQ(sWizardStep, QStringLiteral("N4"));
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
    // Even after the guide has been on another paragraph, a double click shows the first group of
    // the clicked one.
    EXPECT_EQ(options(guide), (QStringList{"c", "d"}));
}

TEST_F(BracketWizardTest, HelpBoxShowsTheParagraphHelpOrTheStepText) {
    openXml(para(1, "Pick [p] [q].") +
            "<Paragraph ID=\"P2\" Level=\"1\" Selected=\"1\"><Text>Then [r] [s].</Text>"
            "<Help>Choose the wiring.</Help></Paragraph>");
    frmWiz* guide = guideAt("N4");
    click(guide->cmdNext());
    // P1 has no Help element, so the box shows the navigation text for step N4 on the button-face
    // colour.
    EXPECT_EQ(guide->lblstepinfo()->Text(), guide->xmlNavigationDoc.nodeFromID("N4").text());
    EXPECT_EQ(guide->lblstepinfo()->BackColor(), Colors::ButtonFace);
    click(guide->cmdNext());
    // P2's Help text replaces the step text, on the info background colour.
    EXPECT_EQ(guide->lblstepinfo()->Text(), QStringLiteral("Choose the wiring."));
    EXPECT_EQ(guide->lblstepinfo()->BackColor(), Colors::InfoBackground);
}

TEST_F(BracketWizardTest, RestoreBringsBackTheTemplateTextAndShowsItsFirstGroup) {
    // The template path must be set before openSample, because Restore reads the paragraph's text
    // back from that template.
    sPanelTemplatePath = path(QStringLiteral("Locales/USA/KV200.xml"));
    openSample();
    frmWiz* guide = guideAt("N4");
    click(guide->cmdNext());
    ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P3"));
    const QString original = xmlText(QStringLiteral("P3"));
    tick(guide, 1);
    ASSERT_NE(xmlText(QStringLiteral("P3")), original);
    // Restore writes the template text back to all four stores and shows the paragraph's first
    // group again, without any prompt.
    click(guide->cmdDefaultParagraph());
    expectTextEverywhere(QStringLiteral("P3"), original);
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P3"));
    EXPECT_EQ(options(guide), (QStringList{"addressable", "conventional"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(BracketWizardTest, DeleteOnYesRemovesTheParagraphAndMovesOnWhenNoneAreLeft) {
    frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q]."));
    click(guide->cmdNext());
    ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
    // Yes to the deletion question, so the paragraph is removed from the XML, the collection and
    // the grid.
    answers = {vbYes};
    click(guide->cmdDelete());
    EXPECT_TRUE(xmlDoc.nodeFromID(QStringLiteral("P2")).isNull());
    EXPECT_FALSE(colParagraphs().Exists(QStringLiteral("P2")));
    EXPECT_EQ(gridText(QStringLiteral("P2")), QStringLiteral("<no row>"));
    // No other included paragraph holds a group, so the guide moves on to N5 and turns off the
    // paragraph buttons.
    EXPECT_EQ(sWizardStep, QStringLiteral("N5"));
    EXPECT_FALSE(guide->cmdEdit()->isEnabled());
    EXPECT_FALSE(guide->cmdDefaultParagraph()->isEnabled());
}

// Helpers for the cases below.
class BracketWizardWorkTest : public BracketWizardTest {
protected:
    // Changes a paragraph the way the editor's own in-place edit does.
    void editInEditor(const QString& id, const QString& text) {
        // Sets the editor's box text, then updates the grid, the XML and the tree, in the same
        // order the tests use for the editor's own in-place edit.
        editor->txBox()->setText(text);
        editor->UpdateTextinFlexGrid(id);
        editor->fnUpdateXMLDomText(id);
        editor->fnUpdateTreeText(id);
    }
    // Deletes a paragraph with the editor's own command, answering Yes.
    void deleteInEditor(const QString& id) {
        // Makes the paragraph's text cell current before the editor's Delete command runs, as a
        // user's click would; the queued Yes answers its confirmation.
        grid().setRow(rowOf(id.mid(1).toLong()));
        grid().setCol(2);
        answers = {vbYes};
        editor->DeleteParagraph_Click();
        QApplication::processEvents();
    }
    void clickInTree(const QString& id) {
        const TreeNodePtr node = editor->tvTreeView()->Nodes().Item(id);
        editor->tvTreeView()->setSelectedItem(node);
        // The selection is set before NodeClick is called, so the handler sees the node as
        // selected.
        editor->tvTreeView_NodeClick(node);
        QApplication::processEvents();
    }
};

TEST_F(BracketWizardWorkTest, BackMeetsTheGroupsNextMeetsAndNextGoesOnAfterTheChoice) {
    struct Case {
        const char* text;
        std::vector<QStringList> back; // the groups Back shows in P1, from its end
        int tick;                      // ticked in the last of them
        const char* after;
        QStringList next; // what Next shows then
    };
    // The cases include a stray "]" before the groups, a bracket inside an option ("a [b"), and
    // unclosed "[" that each give a group with one empty option. Ticking that empty option removes
    // only its "[" ("x a [b"), and Next then shows the remaining unclosed bracket.
    const Case cases[] = {
        {"See note 3] [a] [b] then [c] [d].",
         {{"c", "d"}, {"a", "b"}},
         0,
         "See note 3] a then [c] [d].",
         {"c", "d"}},
        {"x] [a] [b] end", {{"a", "b"}}, 1, "x] b end", {"z", "w"}},
        {"[a [b] c] [d]", {{"d"}, {"a [b"}}, 0, "a [b c] [d]", {"d"}},
        {"x [a [b", {{""}, {""}}, 0, "x a [b", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        frmWiz* guide = startOn(para(1, c.text) + para(2, "End [z] [w]."));
        // With nothing shown yet, Back starts at the end of the document and shows P2's group.
        guide->cmdBack_Click();
        ASSERT_EQ(options(guide), (QStringList{"z", "w"}));
        for (const QStringList& group : c.back) {
            // Each further Back walks P1's groups from its end, the same groups that Next would
            // meet going forwards.
            guide->cmdBack_Click();
            ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P1"));
            EXPECT_EQ(options(guide), group);
        }
        tick(guide, c.tick);
        expectTextEverywhere(QStringLiteral("P1"), QString::fromUtf8(c.after));
        // Next resumes just past the chosen text, so a group after it in P1, or else P2's group,
        // comes next.
        click(guide->cmdNext());
        EXPECT_EQ(options(guide), c.next);
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, BackLimitBelongsToTheParagraphItWasFoundIn) {
    for (const char* how : {"tree click", "delete"}) {
        SCOPED_TRACE(how);
        // P2's group starts early, so its limit read in P1 would hide P1's last group.
        frmWiz* guide =
            startOn(para(1, "Use [x] [y] then [two] [four] spare.") + para(2, "Wire [p] [q]."));
        // Three Nexts show P1's x/y, P1's two/four, then P2's p/q, which leaves a limit that
        // belongs to P2.
        click(guide->cmdNext());
        click(guide->cmdNext());
        click(guide->cmdNext());
        ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
        if (QByteArray(how) == "tree click") {
            clickInTree(QStringLiteral("P1"));
        } else {
            answers = {vbYes};
            click(guide->cmdDelete());
            ASSERT_TRUE(xmlDoc.nodeFromID(QStringLiteral("P2")).isNull());
        }
        click(guide->cmdBack());
        ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P1"));
        // The limit taken from P2 would be 6 ("Wire [p]"), which in P1 falls inside "[x]". Back
        // must instead search P1 from its end and find two/four.
        EXPECT_EQ(options(guide), (QStringList{"two", "four"}));
        tick(guide, 0);
        expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Use [x] [y] then two spare."));
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, TickAppliesToTheTextAsTheEditorLeftIt) {
    struct Case {
        const char* edited; // the paragraph after the editor's edit
        const char* after;  // after ticking the first option
        QStringList shown;  // the options the wizard shows then
    };
    const Case cases[] = {
        {"Pick [a] [b] here and there.", "Pick a here and there.", {"a", "b"}},
        {"Now pick [a] [b] here.", "Now pick a here.", {"a", "b"}},
        // The group itself changed: nothing is applied, the paragraph is shown afresh.
        {"Pick [a] [c] here.", "Pick [a] [c] here.", {"a", "c"}},
        {"Pick here.", "Pick here.", {}},
        // An option joined to the group: read again where it starts, it is another group.
        {"Pick [a] [b] [c] here.", "Pick [a] [b] [c] here.", {"a", "b", "c"}},
        {"Pick [z][a] [b] here.", "Pick [z][a] [b] here.", {"z", "a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        // Each case starts with the group "[a] [b]" at position 6, then the editor changes the
        // paragraph before the tick.
        frmWiz* guide = startOn(para(1, "Pick [a] [b] here."));
        click(guide->cmdNext());
        editInEditor(QStringLiteral("P1"), QString::fromUtf8(c.edited));
        // Ticked from code: a list shown afresh no longer holds the item.
        guide->lstOption()->item(0)->setCheckState(Qt::Checked);
        QApplication::processEvents();
        // When only text around the group changed, the choice is applied at the group's new place:
        // "Now pick" moves it 4 positions right.
        expectTextEverywhere(QStringLiteral("P1"), QString::fromUtf8(c.after));
        EXPECT_EQ(options(guide), c.shown);
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, TypedTextIsWrittenBackBeforeTheFinishedTest) {
    struct Case {
        const char* body2; // a second paragraph, or none
        bool back;
        const char* step; // where the guide stands afterwards
    };
    const Case cases[] = {
        {nullptr, false, "N5"},
        {nullptr, true, "N5"},
        {"Then [r] [s].", false, "N4"},
    };
    for (const auto& c : cases) {
        // One paragraph gives N5 after either button, because the typed "Pick p now." holds no
        // bracket. A second paragraph keeps the guide on N4 with its group.
        SCOPED_TRACE(std::string(c.body2 ? c.body2 : "-") + (c.back ? " back" : " next"));
        QByteArray body = para(1, "Pick [p] [q].");
        if (c.body2) body += para(2, c.body2);
        frmWiz* guide = startOn(body);
        click(guide->cmdNext());
        click(guide->cmdEdit());
        guide->txbox()->setText(QStringLiteral("Pick p now."));
        // Back is run through its handler; the text typed in the box must still be written back
        // first.
        if (c.back)
            guide->cmdBack_Click();
        else
            click(guide->cmdNext());
        expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Pick p now."));
        EXPECT_EQ(sWizardStep, QString::fromLatin1(c.step));
        if (c.body2) {
            EXPECT_EQ(options(guide), (QStringList{"r", "s"}));
        }
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, OpeningADocumentStartsTheWizardAtItsTop) {
    frmWiz* guide = startOn(para(1, "Old [a] [b].") + para(2, "Old [c] [d] and [e] [f]."));
    click(guide->cmdNext());
    click(guide->cmdNext());
    click(guide->cmdEdit());
    guide->txbox()->setText(QStringLiteral("Typed for the old document."));

    // Opening another document while typed text waits in the guide's box.
    openXml(para(1, "New [g] [h].") + para(2, "New [i] [j] and [k] [l]."));
    // Opening a document clears the guide's box and its paragraph tag, so the typed text is
    // dropped and not written anywhere.
    EXPECT_TRUE(guide->txbox()->Text().isEmpty());
    EXPECT_TRUE(guide->txbox()->Tag().isEmpty());
    guideAt("N4");
    click(guide->cmdNext());
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P1"));
    EXPECT_EQ(options(guide), (QStringList{"g", "h"}));
    // The new P2 keeps its own text; nothing typed for the old document reaches it.
    EXPECT_EQ(xmlText(QStringLiteral("P2")), QStringLiteral("New [i] [j] and [k] [l]."));
}

TEST_F(BracketWizardWorkTest, CursorParagraphDeletedInTheEditorReanchorsTheWizard) {
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "back" : "next");
        frmWiz* guide = startOn(para(1, "First [a] [b] and [c] [d].") +
                                para(2, "Mid [e] [f] and [g] [h].") + para(3, "Last [i] [j]."));
        click(guide->cmdNext());
        click(guide->cmdNext());
        click(guide->cmdNext());
        // Three Nexts leave the guide on P2's first group.
        ASSERT_EQ(options(guide), (QStringList{"e", "f"}));
        deleteInEditor(QStringLiteral("P2"));
        // Deleting the shown paragraph in the editor clears the guide's box, its tag and its
        // options.
        EXPECT_TRUE(guide->txbox()->Text().isEmpty());
        EXPECT_TRUE(guide->txbox()->Tag().isEmpty());
        EXPECT_EQ(guide->lstOption()->count(), 0);
        click(back ? guide->cmdBack() : guide->cmdNext());
        // With no paragraph named, Back resumes at the last group of the paragraph above and Next
        // at the first group of the one below.
        EXPECT_EQ(guide->txbox()->Tag(), back ? QStringLiteral("P1") : QStringLiteral("P3"));
        EXPECT_EQ(options(guide), (back ? QStringList{"c", "d"} : QStringList{"i", "j"}));
        EXPECT_TRUE(guide->cmdNext()->isEnabled());
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, WizardsOwnDeleteLeavesNoBoxToTypeInto) {
    frmWiz* guide =
        startOn(para(1, "Keep [k] [l].") + para(2, "Gone [m] [n].") + para(3, "Next [o] [p]."));
    click(guide->cmdNext());
    click(guide->cmdNext());
    click(guide->cmdEdit());
    answers = {vbYes};
    click(guide->cmdDelete());
    ASSERT_TRUE(xmlDoc.nodeFromID(QStringLiteral("P2")).isNull());
    // After its own deletion the guide leaves the box read-only and naming nothing, even though
    // Edit was active before.
    EXPECT_FALSE(guide->txbox()->isEnabled());
    EXPECT_TRUE(guide->txbox()->Tag().isEmpty());
    click(guide->cmdNext());
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P3"));
    EXPECT_EQ(options(guide), (QStringList{"o", "p"}));
}

TEST_F(BracketWizardWorkTest, UntickingRestoresExactlyTheTextThatWasThere) {
    struct Case {
        const char* text;
        int tick;
        const char* ticked;
    };
    const Case cases[] = {
        {"Provide [spare capacity.", 0, "Provide spare capacity."},
        {"Tab\there: [a] [b] now.", 1, "Tab\there: b now."},
        {"Provide [two] [four] [six] spare zones per loop.", 1,
         "Provide four spare zones per loop."},
        {"The panel shall include [NONE] [a remote annunciator] and a printer.", 0,
         "The panel shall include and a printer."},
        {"Pick [a] [ b ]", 1, "Pick b "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        frmWiz* guide = startOn(para(1, c.text));
        click(guide->cmdNext());
        // The document is what is saved; the paragraph objects, and the grid
        // that shows them as a load does, show a tab as "." by design.
        const auto shownAs = [](const char* text) {
            return QString::fromUtf8(text).replace(u'\t', u'.');
        };
        tick(guide, c.tick);
        EXPECT_EQ(xmlText(QStringLiteral("P1")), QString::fromUtf8(c.ticked));
        EXPECT_EQ(gridText(QStringLiteral("P1")), shownAs(c.ticked));
        // The second click on the same item unticks it.
        tick(guide, c.tick);
        EXPECT_EQ(xmlText(QStringLiteral("P1")), QString::fromUtf8(c.text));
        EXPECT_EQ(gridText(QStringLiteral("P1")), shownAs(c.text));
        // The guide's box shows the restored text too, tab included.
        EXPECT_EQ(guide->txbox()->Text(), QString::fromUtf8(c.text));
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, BackOffersTheDeletionOnlyWhileTheParagraphIsStillEmpty) {
    frmWiz* guide = startOn(para(1, "Keep [k] [l].") + para(2, "[NONE] [all]"));
    click(guide->cmdNext());
    click(guide->cmdNext());
    tick(guide, 0);
    ASSERT_EQ(xmlText(QStringLiteral("P2")), QString());
    ASSERT_EQ(shown.size(), 1u);
    // The editor fills the emptied paragraph again before Back is clicked.
    editInEditor(QStringLiteral("P2"), QStringLiteral("Typed again."));
    click(guide->cmdBack());
    EXPECT_EQ(shown.size(), 1u) << "no deletion question";
    EXPECT_EQ(xmlText(QStringLiteral("P2")), QStringLiteral("Typed again."));
    // Back does not ask about deleting P2, keeps its new text, and goes on to P1's group.
    EXPECT_EQ(options(guide), (QStringList{"k", "l"}));
}

// Text typed into the editor's in-place box and not yet committed is the engineer's work:
// every wizard button that takes the box away commits it first.
TEST_F(BracketWizardWorkTest, TypingLeftInTheEditorsBoxSurvivesTheWizardsButtons) {
    struct Case {
        const char* name;
        std::function<void(frmWiz*)> act;
        const char* after; // P1 in the document afterwards
    };
    const Case cases[] = {
        {"tick", [this](frmWiz* g) { tick(g, 0); }, "Pick a here and there."},
        {"next", [this](frmWiz* g) { click(g->cmdNext()); }, "Pick [a] [b] here and there."},
        {"back", [this](frmWiz* g) { click(g->cmdBack()); }, "Pick [a] [b] here and there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmWiz* guide = startOn(para(1, "Pick [a] [b] here.") + para(2, "Then [r] [s]."));
        click(guide->cmdNext());
        grid().setRow(rowOf(1));
        grid().setCol(2);
        // The cell's geometry is in twips and is converted to pixels. The point is then shifted
        // from grid to viewport coordinates, because the click goes to the viewport.
        const QPoint at(Twips::ToPixelsX(grid().CellLeft() + grid().CellWidth() / 2),
                        Twips::ToPixelsY(grid().CellTop() + grid().CellHeight() / 2));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at - grid().viewport()->pos());
        QApplication::processEvents();
        // The click on the text cell opens the editor's in-place box over the cell.
        ASSERT_TRUE(editor->txBox()->isVisible());
        // Typed into the box but not yet committed to any store.
        editor->txBox()->setText(QStringLiteral("Pick [a] [b] here and there."));
        c.act(guide);
        QApplication::processEvents();
        EXPECT_FALSE(editor->txBox()->isVisible());
        // The tick applies the choice to the committed "here and there" text. Next and Back write
        // it back unchanged.
        expectTextEverywhere(QStringLiteral("P1"), QString::fromUtf8(c.after));
        restartForms();
    }
}

TEST_F(BracketWizardWorkTest, OptionJoinedToTheGroupAfterAChoiceIsNotSwallowed) {
    frmWiz* guide = startOn(para(1, "Pick [a] [b] here."));
    click(guide->cmdNext());
    tick(guide, 0);
    ASSERT_EQ(xmlText(QStringLiteral("P1")), QStringLiteral("Pick a here."));
    // The editor adds a third option beside the choice in place.
    editInEditor(QStringLiteral("P1"), QStringLiteral("Pick a [c] here."));
    // Checking "b" from code after the text changed must apply nothing, because the group it
    // belonged to is gone.
    guide->lstOption()->item(1)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Pick a [c] here."));
    // The list is rebuilt from the text as it now stands, showing only the new group.
    EXPECT_EQ(options(guide), (QStringList{"c"}));
}

TEST_F(BracketWizardWorkTest, RestoreActsOnTheParagraphTheBoxShows) {
    sPanelTemplatePath = path(QStringLiteral("Locales/USA/KV200.xml"));
    openSample();
    frmWiz* guide = guideAt("N4");
    click(guide->cmdNext());
    ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P3"));
    const QString original = xmlText(QStringLiteral("P3"));
    tick(guide, 1);
    ASSERT_NE(xmlText(QStringLiteral("P3")), original);
    // The engineer edits another paragraph in the editor and leaves its row current.
    editInEditor(QStringLiteral("P1"), QStringLiteral("Edited by hand."));
    // Leaves P1's row current in the grid, column 1, while the guide still shows P3.
    clickCell(rowOf(1), 1);
    ASSERT_EQ(grid().RowData(grid().Row()), 1);
    click(guide->cmdDefaultParagraph());
    // Restore acts on P3, the paragraph the guide's box names, not on the grid's current row, so
    // P1 keeps its edit.
    expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Edited by hand."));
    expectTextEverywhere(QStringLiteral("P3"), original);
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P3"));
    EXPECT_EQ(options(guide), (QStringList{"addressable", "conventional"}));
}

// Edit Paragraph, Restore and Delete act on the paragraph the box names: with none
// named, or one that is gone, they are not offered.
TEST_F(BracketWizardWorkTest, ParagraphButtonsOnlyWhileTheBoxNamesAParagraph) {
    const auto buttons = [](frmWiz* g) {
        // Three digits for Edit, Restore and Delete, 1 where enabled; "111" means all three are
        // offered.
        return QString::fromLatin1("%1%2%3")
            .arg(int(g->cmdEdit()->isEnabled()))
            .arg(int(g->cmdDefaultParagraph()->isEnabled()))
            .arg(int(g->cmdDelete()->isEnabled()));
    };
    const struct {
        const char* name;
        std::function<void(frmWiz*)> act;
        const char* after;
    } cases[] = {
        {"delete, then Next finds nothing",
         [this](frmWiz* g) {
             answers = {vbYes};
             click(g->cmdDelete());
             click(g->cmdNext());
         },
         "000"},
        {"delete, then Back finds nothing",
         [this](frmWiz* g) {
             answers = {vbYes};
             click(g->cmdDelete());
             click(g->cmdBack());
         },
         "000"},
        {"the editor deletes the shown paragraph",
         [this](frmWiz*) { deleteInEditor(QStringLiteral("P2")); }, "000"},
        {"the editor opens another document",
         [this](frmWiz*) { openXml(para(1, "Other [x] [y].")); }, "000"},
        {"the guide goes on to the header step and back, which empties the box",
         [this](frmWiz*) {
             // Moving to N5 and back to N4 empties the box, so no paragraph is named.
             guideAt("N5");
             guideAt("N4");
         },
         "000"},
        {"Next shows a paragraph", [](frmWiz* g) { click(g->cmdNext()); }, "111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q]."));
        EXPECT_EQ(buttons(guide), QStringLiteral("000")) << "nothing shown yet";
        click(guide->cmdNext());
        ASSERT_EQ(guide->txbox()->Tag(), QStringLiteral("P2"));
        EXPECT_EQ(buttons(guide), QStringLiteral("111"));
        c.act(guide);
        EXPECT_EQ(buttons(guide), QString::fromLatin1(c.after));
        // Whatever is clicked then changes nothing and asks nothing.
        shown.clear();
        // The handlers are called directly, which bypasses the disabled buttons. With no paragraph
        // named, they must change nothing and ask nothing.
        guide->cmdEdit_Click();
        guide->cmdDefaultParagraph_Click();
        guide->cmdDelete_Click();
        if (QByteArray(c.after) == "000") {
            EXPECT_FALSE(guide->txbox()->isEnabled());
            EXPECT_TRUE(shown.empty());
        }
        restartForms();
    }
}

} // namespace
} // namespace korvel::test
