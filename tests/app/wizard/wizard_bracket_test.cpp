#include "WizardFixture.h"

#include <QGroupBox>
#include <QLabel>

namespace korvel::test {
namespace {

class BracketWizardTest : public WizardTest {
protected:
    frmWiz* startOn(const QByteArray& body) {
        openXml(body);
        frmWiz* guide = guideAt("N4");
        EXPECT_NE(guide, nullptr);
        return guide;
    }
    static QString highlighted(frmWiz* g) { return g->txbox->SelText(); }
};

TEST_F(BracketWizardTest, TickingWritesTheChoiceThroughTheEditorEverywhere) {
    struct Case {
        const char* text;
        std::vector<int> ticks; // clicks on list items, in order
        const char* after;
    };
    const Case cases[] = {
        {"Provide [two] [four] [six] spare zones per loop.",
         {1},
         "Provide four spare zones per loop."},
        {"Provide [two] [four] [six] spare zones per loop.",
         {1, 2},
         "Provide four six spare zones per loop."},
        {"Provide [two] [four] [six] spare zones per loop.",
         {1, 1},
         "Provide [two][four][six] spare zones per loop."},
        {"Cabinet colour: [red][grey].", {1}, "Cabinet colour: grey."},
        {"Mount the unit [flush][surface]mounted in the wall.",
         {1},
         "Mount the unit surface mounted in the wall."},
        {"The panel shall include [NONE] [a remote annunciator] and a printer.",
         {0},
         "The panel shall include and a printer."},
        {"The panel shall include [NONE] [a remote annunciator] and a printer.",
         {0, 0},
         "The panel shall include [NONE][a remote annunciator]and a printer."},
        {"[Red][Blue]lamp", {1}, "Bluelamp"},
        {"Finish: [red] [grey]", {0}, "Finish: red "},
        {"Use [x] [y][z] here", {0}, "Use x here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        frmWiz* guide = startOn(para(1, "Intro.") + para(2, c.text));
        click(guide->cmdNext);
        ASSERT_EQ(guide->txbox->Tag(), QStringLiteral("P2"));
        for (int index : c.ticks)
            tick(guide, index);
        expectTextEverywhere(QStringLiteral("P2"), QString::fromUtf8(c.after));
        EXPECT_EQ(guide->txbox->Text(), QString::fromUtf8(c.after));
        FormRegistry::Reset();
        FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
        FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    }
}

TEST_F(BracketWizardTest, NoneUnticksTheOthersAndAnyOtherUnticksNone) {
    frmWiz* guide = startOn(para(1, "Fit [a horn] [NONE] [a strobe] now."));
    click(guide->cmdNext);
    EXPECT_EQ(options(guide), (QStringList{"a horn", "NONE", "a strobe"}));
    EXPECT_FALSE(guide->lblOptionNone->isHidden());
    tick(guide, 0);
    tick(guide, 2);
    EXPECT_EQ(xmlText("P1"), QStringLiteral("Fit a horn a strobe now."));
    tick(guide, 1);
    EXPECT_EQ(guide->lstOption->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(guide->lstOption->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(xmlText("P1"), QStringLiteral("Fit now."));
    tick(guide, 2);
    EXPECT_EQ(guide->lstOption->item(1)->checkState(), Qt::Unchecked);
    expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Fit a strobe now."));
}

TEST_F(BracketWizardTest, NextWalksIncludedGroupsInOrderAndResumesAfterTheChoice) {
    frmWiz* guide =
        startOn(para(1, "Intro [skip] me.", "0") + para(2, "Use [A] [B]  [C] [D] cable.") +
                para(3, "Hidden [x] [y].", "2") + para(4, "Wire [copper] [fibre]."));
    click(guide->cmdNext);
    EXPECT_EQ(options(guide), (QStringList{"A", "B"}));
    EXPECT_EQ(highlighted(guide), QStringLiteral("[A] [B]"));
    EXPECT_EQ(lBracketStart, 12);
    EXPECT_TRUE(guide->cmdBack->isEnabled());
    EXPECT_FALSE(guide->txbox->isEnabled());
    tick(guide, 1);
    EXPECT_EQ(xmlText("P2"), QStringLiteral("Use B  [C] [D] cable."));
    EXPECT_EQ(lBracketStart, 6);
    click(guide->cmdNext);
    EXPECT_EQ(options(guide), (QStringList{"C", "D"}));
    EXPECT_EQ(highlighted(guide), QStringLiteral("[C] [D]"));
    click(guide->cmdNext);
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P4")) << "excluded paragraphs are skipped";
    EXPECT_EQ(options(guide), (QStringList{"copper", "fibre"}));
    EXPECT_EQ(editor->tvTreeView->SelectedItem()->Key(), QStringLiteral("P4"));
    // The last paragraph still holds a "[": Next shows its group again.
    click(guide->cmdNext);
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P4"));
    EXPECT_EQ(options(guide), (QStringList{"copper", "fibre"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(BracketWizardTest, BackFindsTheGroupBeforeAndWrapsFromTheFirstParagraph) {
    frmWiz* guide = startOn(para(1, "[a] [b] first.") + para(2, "Plain.") +
                            para(3, "x[c] [d] then [e] [f] end"));
    click(guide->cmdNext);
    EXPECT_EQ(options(guide), (QStringList{"a", "b"}));
    click(guide->cmdNext);
    EXPECT_EQ(options(guide), (QStringList{"c", "d"}));
    click(guide->cmdNext);
    EXPECT_EQ(options(guide), (QStringList{"e", "f"}));
    click(guide->cmdBack);
    EXPECT_EQ(options(guide), (QStringList{"c", "d"})) << "the group before, not the same";
    EXPECT_EQ(highlighted(guide), QStringLiteral("[c] [d]"));
    EXPECT_EQ(lBracketStartBack, 2);
    click(guide->cmdBack);
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P1"));
    EXPECT_EQ(options(guide), (QStringList{"a", "b"}));
    // On a group that begins the first paragraph, Back starts over at the end.
    click(guide->cmdBack);
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P3"));
    EXPECT_EQ(options(guide), (QStringList{"e", "f"}));
    EXPECT_TRUE(guide->cmdNext->isEnabled());
}

TEST_F(BracketWizardTest, BackWithNoEarlierGroupDisablesBack) {
    frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q]."));
    click(guide->cmdNext);
    ASSERT_EQ(guide->txbox->Tag(), QStringLiteral("P2"));
    click(guide->cmdBack);
    EXPECT_FALSE(guide->cmdBack->isEnabled());
    EXPECT_TRUE(sBracketParagraphID.isEmpty());
}

TEST_F(BracketWizardTest, NoBracketsLeftMovesTheGuideToHeaderAndFooter) {
    frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q].", "0"));
    click(guide->cmdNext);
    EXPECT_EQ(sWizardStep, QStringLiteral("N5"));
    EXPECT_FALSE(guide->frmHeader->isHidden());
    EXPECT_FALSE(guide->cmdNext->isEnabled());
    EXPECT_TRUE(sBracketParagraphID.isEmpty());
    EXPECT_EQ(lBracketStart, 1);
}

TEST_F(BracketWizardTest, EditedTextGoesBackOnNextAndOnlyThen) {
    frmWiz* guide = startOn(para(1, "Pick [p] [q].") + para(2, "Then [r] [s]."));
    click(guide->cmdNext);
    click(guide->cmdEdit);
    EXPECT_TRUE(guide->txbox->isEnabled());
    EXPECT_EQ(guide->lstOption->count(), 0);
    guide->txbox->setText(QStringLiteral("Pick [one] [two] now."));
    click(guide->cmdNext);
    expectTextEverywhere(QStringLiteral("P1"), QStringLiteral("Pick [one] [two] now."));
    EXPECT_EQ(options(guide), (QStringList{"one", "two"})) << "searched again from its start";

    // An edit made in the editor meanwhile is not undone by the wizard's older copy.
    editor->txBox->setText(QStringLiteral("Pick [three] [four]."));
    editor->UpdateTextinFlexGrid(QStringLiteral("P1"));
    editor->fnUpdateXMLDomText(QStringLiteral("P1"));
    editor->fnUpdateTreeText(QStringLiteral("P1"));
    click(guide->cmdNext);
    EXPECT_EQ(xmlText("P1"), QStringLiteral("Pick [three] [four]."));
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P2"));
}

TEST_F(BracketWizardTest, EmptiedParagraphWarnsAndBackOffersTheDeletion) {
    frmWiz* guide = startOn(para(1, "Keep [k] [l].") + para(2, "[NONE] [all]"));
    click(guide->cmdNext);
    click(guide->cmdNext);
    ASSERT_EQ(guide->txbox->Tag(), QStringLiteral("P2"));
    tick(guide, 0);
    EXPECT_EQ(xmlText("P2"), QString());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("You have deleted all text from this paragraph. "
                                              "You may want to delete this paragraph node from "
                                              "the document."));
    answers = {vbNo};
    click(guide->cmdBack);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].prompt, QStringLiteral("Are you sure you want to delete this entire "
                                              "paragraph node from the document?"));
    EXPECT_FALSE(xmlDoc.nodeFromID(QStringLiteral("P2")).isNull()) << "No keeps it";
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P1")) << "the cursor stands above";
}

TEST_F(BracketWizardTest, TreeDoubleClickStartsAtTheParagraphsFirstGroup) {
    frmWiz* guide = startOn(para(1, "First [a] [b].") + para(2, "Second [c] [d] and [e] [f]."));
    click(guide->cmdNext);
    ASSERT_EQ(guide->txbox->Tag(), QStringLiteral("P1"));
    const TreeNodePtr node = editor->tvTreeView->Nodes().Item(QStringLiteral("P2"));
    editor->tvTreeView->setSelectedItem(node);
    emit editor->tvTreeView->DblClick();
    QApplication::processEvents();
    EXPECT_EQ(sWizardStep, QStringLiteral("N4"));
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P2"));
    EXPECT_EQ(options(guide), (QStringList{"c", "d"}));
}

TEST_F(BracketWizardTest, HelpBoxShowsTheParagraphHelpOrTheStepText) {
    openXml(para(1, "Pick [p] [q].") +
            "<Paragraph ID=\"P2\" Level=\"1\" Selected=\"1\"><Text>Then [r] [s].</Text>"
            "<Help>Choose the wiring.</Help></Paragraph>");
    frmWiz* guide = guideAt("N4");
    click(guide->cmdNext);
    EXPECT_EQ(guide->lblstepinfo->Text(), guide->xmlNavigationDoc.nodeFromID("N4").text());
    EXPECT_EQ(guide->lblstepinfo->BackColor(), Colors::ButtonFace);
    click(guide->cmdNext);
    EXPECT_EQ(guide->lblstepinfo->Text(), QStringLiteral("Choose the wiring."));
    EXPECT_EQ(guide->lblstepinfo->BackColor(), Colors::InfoBackground);
}

TEST_F(BracketWizardTest, RestoreBringsBackTheTemplateTextAndShowsItsFirstGroup) {
    sPanelTemplatePath = path(QStringLiteral("Locales/USA/FX2000.xml"));
    openSample();
    frmWiz* guide = guideAt("N4");
    click(guide->cmdNext);
    ASSERT_EQ(guide->txbox->Tag(), QStringLiteral("P3"));
    const QString original = xmlText(QStringLiteral("P3"));
    tick(guide, 1);
    ASSERT_NE(xmlText(QStringLiteral("P3")), original);
    click(guide->cmdDefaultParagraph);
    expectTextEverywhere(QStringLiteral("P3"), original);
    EXPECT_EQ(guide->txbox->Tag(), QStringLiteral("P3"));
    EXPECT_EQ(options(guide), (QStringList{"addressable", "conventional"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(BracketWizardTest, DeleteOnYesRemovesTheParagraphAndMovesOnWhenNoneAreLeft) {
    frmWiz* guide = startOn(para(1, "Plain.") + para(2, "Pick [p] [q]."));
    click(guide->cmdNext);
    ASSERT_EQ(guide->txbox->Tag(), QStringLiteral("P2"));
    answers = {vbYes};
    click(guide->cmdDelete);
    EXPECT_TRUE(xmlDoc.nodeFromID(QStringLiteral("P2")).isNull());
    EXPECT_FALSE(colParagraphs().Exists(QStringLiteral("P2")));
    EXPECT_EQ(gridText(QStringLiteral("P2")), QStringLiteral("<no row>"));
    EXPECT_EQ(sWizardStep, QStringLiteral("N5"));
    EXPECT_FALSE(guide->cmdEdit->isEnabled());
    EXPECT_FALSE(guide->cmdDefaultParagraph->isEnabled());
}

} // namespace
} // namespace korvel::test
