#include "WizardFixture.h"

#include "platform/dialogs/FileDialog.h"
#include "platform/forms/EndProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>

namespace korvel::test {
namespace {

class GuideStepsTest : public WizardTest {
protected:
    // Which panels and step buttons the guide shows, in one line.
    static QString panels(frmWiz* g) {
        QStringList out;
        auto add = [&](const QWidget* w, const char* name) {
            if (!w->isHidden()) out << QString::fromLatin1(name);
        };
        add(g->lblstepinfo, "text");
        add(g->frmProjectInformation, "project");
        add(g->frmOptions, "brackets");
        add(g->frmHeader, "header");
        add(g->cmdSaveTemplate, "save");
        add(g->cmdGenerateWord, "word");
        add(g->chkOption, "tips");
        add(g->cmdPreviousStep, "previous");
        return out.join(QLatin1Char(' '));
    }
    static double heightOf(const QWidget& w) { return Twips::Height(w); }
};

TEST_F(GuideStepsTest, TipsStepsStayHiddenUnlessTheSettingSwitchesThemOn) {
    openSample();
    for (const char* value : {"", "1"}) {
        if (*value) setTips(value);
        for (const char* step : {"N1", "N2"}) {
            frmWiz* guide = guideAt(step);
            ASSERT_NE(guide, nullptr);
            EXPECT_FALSE(guide->isVisible()) << step << " with setting '" << value << "'";
        }
    }
    EXPECT_TRUE(shown.empty());

    setTips("0");
    frmWiz* guide = guideAt("N1");
    ASSERT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->lblStepName->text(), QStringLiteral("Step 1: Choose a panel"));
    EXPECT_EQ(guide->cmdNextStep->text(), QStringLiteral("&Close"));
    EXPECT_EQ(panels(guide), QStringLiteral("text tips"));
    EXPECT_FALSE(guide->cmdPreviousStep->isEnabled());
    EXPECT_NEAR(heightOf(*guide), 4100, 15);

    guideAt("N2");
    EXPECT_TRUE(guide->cmdPreviousStep->isEnabled())
        << "N2 hides Previous Step but keeps it enabled";

    // Don't show this screen again, ticked and unticked.
    QTest::mouseClick(guide->chkOption, Qt::LeftButton);
    EXPECT_EQ(tips(), QStringLiteral("1"));
    QTest::mouseClick(guide->chkOption, Qt::LeftButton);
    EXPECT_EQ(tips(), QStringLiteral("0"));

    click(guide->cmdNextStep);
    EXPECT_FALSE(guide->isVisible()) << "Close hides the guide";
    EXPECT_EQ(sWizardStep, QStringLiteral("N2"));

    setTips("yes");
    guideAt("N1");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("populate wiz screen ")));
}

TEST_F(GuideStepsTest, NextAndPreviousStepWalkTheStepsInOrderWithTheirPanels) {
    openSample();
    frmWiz* guide = guideAt("N3");
    ASSERT_TRUE(guide->isVisible());
    struct Expected {
        const char* step;
        const char* title;
        const char* panels;
        const char* next;
        double height;
    };
    const Expected walk[] = {
        {"N3", "Step 3: Project information", "project previous", "Next Step", 8868},
        {"N4", "Step 4: Bracket Wizard", "text brackets previous", "Next Step", 8868},
        {"N5", "Step 5: Header and footer", "text header previous", "Next Step", 8868},
        {"N6", "Step 6: Review", "text previous", "Next Step", 7100},
        {"N7", "Step 7: Save", "text save previous", "Next Step", 7100},
        {"N8", "Step 8: Create the Word document", "text word previous", "Finish", 7100},
    };
    for (std::size_t i = 0; i < std::size(walk); ++i) {
        const Expected& e = walk[i];
        EXPECT_EQ(sWizardStep, QString::fromLatin1(e.step));
        EXPECT_EQ(guide->lblStepName->text(), QString::fromLatin1(e.title)) << e.step;
        EXPECT_EQ(panels(guide), QString::fromLatin1(e.panels)) << e.step;
        EXPECT_EQ(guide->cmdNextStep->text(), QString::fromLatin1(e.next)) << e.step;
        EXPECT_TRUE(guide->cmdNextStep->isEnabled()) << e.step;
        EXPECT_NEAR(heightOf(*guide), e.height, 15) << e.step;
        if (i + 1 < std::size(walk)) click(guide->cmdNextStep);
    }
    // Back down to N4; Previous on N4 gives N3.
    for (const char* step : {"N7", "N6", "N5", "N4", "N3"}) {
        click(guide->cmdPreviousStep);
        EXPECT_EQ(sWizardStep, QString::fromLatin1(step));
    }
    EXPECT_FALSE(guide->frmProjectInformation->isHidden());
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
}

TEST_F(GuideStepsTest, FinishAsksAndEndsOnlyOnYes) {
    openSample();
    frmWiz* guide = guideAt("N8");
    answers = {vbNo};
    click(guide->cmdNextStep);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Do you want to close Korvel?"));
    EXPECT_EQ(shown[0].style, vbQuestion | vbYesNo);
    EXPECT_EQ(shown[0].title, QStringLiteral("Korvel"));
    EXPECT_FALSE(guide->isVisible());
    EXPECT_TRUE(editor->isVisible());

    guideAt("N8");
    answers = {vbYes};
    editor->bSaved = false;
    EXPECT_THROW(guide->cmdNextStep_Click(), ProgramEnded);
    EXPECT_EQ(shown.size(), 2u) << "no save question before the end";
}

TEST_F(GuideStepsTest, SaveMovesOnEvenWhenCancelledAndGenerateHidesTheGuide) {
    openSample();
    frmWiz* guide = guideAt("N7");
    // The untitled document asks for a name; cancelling it still moves on.
    SetFileDialogResponder([](const FileDialogCall&) { return std::optional<QString>(); });
    click(guide->cmdSaveTemplate);
    ClearFileDialogResponder();
    EXPECT_EQ(sWizardStep, QStringLiteral("N8"));
    EXPECT_FALSE(guide->cmdGenerateWord->isHidden());
}

TEST_F(GuideStepsTest, HeaderAndFooterListsFollowEachOtherAndUpdateWritesBoth) {
    openXml(para(1, "Plain."),
            QByteArray(kProperties).replace("<Footer>99</Footer>", "<Footer>16750</Footer>"));
    frmWiz* guide = guideAt("N5");
    QStringList items;
    for (int i = 0; i < guide->cmbHeader->count(); ++i)
        items << guide->cmbHeader->itemText(i);
    EXPECT_EQ(items, (QStringList{"SECTION 16750 - NURSE CALL SYSTEM",
                                  "SECTION 13850 - DETECTION and ALARM",
                                  "SECTION 16721 - FIRE ALARM SYSTEMS"}));
    EXPECT_EQ(guide->frmHeader->title(), QStringLiteral("Header/Footer Setup"));

    guide->cmbFooter->setCurrentIndex(guide->cmbFooter->findText(QStringLiteral("16721")));
    QApplication::processEvents();
    EXPECT_EQ(guide->cmbHeader->currentText(),
              QStringLiteral("SECTION 16721 - FIRE ALARM SYSTEMS"));

    // A free header text stays as typed.
    guide->cmbHeader->setEditText(QStringLiteral("Our own header"));
    EXPECT_EQ(guide->cmbFooter->currentText(), QStringLiteral("16721"));
    click(guide->cmdUpdateHeaderFooter);
    const xml::Node props =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties"));
    EXPECT_EQ(props.selectSingleNode(QStringLiteral("Header")).text(),
              QStringLiteral("Our own header"));
    EXPECT_EQ(props.selectSingleNode(QStringLiteral("Footer")).text(), QStringLiteral("16721"));
    EXPECT_EQ(sWizardStep, QStringLiteral("N6"));
}

TEST_F(GuideStepsTest, MissingGuideFileKeepsTheGuideAwayWithoutAMessage) {
    openSample();
    QFile::remove(path(QStringLiteral("Locales/USA/Navigation.xml")));
    EXPECT_EQ(guideAt("N3"), nullptr);
    EXPECT_TRUE(shown.empty());
    // The unload wrote no empty project fields over the document's.
    EXPECT_EQ(xmlDoc.documentElement()
                  .selectSingleNode(QStringLiteral("DocumentProperties/ProjectName"))
                  .text(),
              QStringLiteral("New Project"));
}

TEST_F(GuideStepsTest, MissingIconIsReportedByTheStepDisplay) {
    openSample();
    QFile::remove(path(QStringLiteral("Locales/USA/Images/icon.ico")));
    guideAt("N3");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("populate wiz screen ")));
    EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("icon.ico")));
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

class GuideBackToStartTest : public GuideStepsTest {};

TEST_F(GuideBackToStartTest, CancelAtTheSaveQuestionChangesNothing) {
    openSample();
    frmWiz* guide = guideAt("N3");
    editor->bSaved = false;
    answers = {vbCancel};
    click(guide->cmdPreviousStep);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(frmMain::Loaded(), editor);
    EXPECT_TRUE(editor->bCanExitApp);
    EXPECT_EQ(sWizardStep, QStringLiteral("N3"));
    EXPECT_TRUE(guide->isVisible());
}

TEST_F(GuideBackToStartTest, FromAPanelSpecificationTheEditorClosesAndTheProgramRuns) {
    openSample();
    lStartScreen = 2;
    frmWiz* guide = guideAt("N3");
    editor->bSaved = true;
    EXPECT_NO_THROW(click(guide->cmdPreviousStep));
    QApplication::processEvents();
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_EQ(sWizardStep, QStringLiteral("N2"));
    EXPECT_FALSE(guide->cmdPreviousStep->isEnabled());
    EXPECT_EQ(frmWiz::Loaded(), guide);
}

// Not a test: with KORVEL_SCREENSHOT set to a PNG path (under xvfb-run with
// QT_QPA_PLATFORM=xcb) it puts the guide at the Bracket Wizard beside the
// editor and photographs the screen.
TEST_F(GuideBackToStartTest, Screenshot) {
    const QString target = qEnvironmentVariable("KORVEL_SCREENSHOT");
    if (target.isEmpty()) GTEST_SKIP() << "KORVEL_SCREENSHOT not set";
    Twips::SetDpiOverride(0);
    openSample();
    editor->move(0, 0);
    editor->resize(900, 760);
    frmWiz* guide = guideAt("N4");
    guide->move(910, 0);
    click(guide->cmdNext);
    click(guide->cmdNext);
    tick(guide, 0);
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    QProcess::execute(QStringLiteral("import"), {"-window", "root", target});
}

} // namespace
} // namespace korvel::test
