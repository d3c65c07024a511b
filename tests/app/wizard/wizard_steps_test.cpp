/*
 * Drives the guide window frmWiz through steps N1 to N8 in front of an open editor. It checks
 * which panels and buttons each step shows, and how Next Step, Previous Step, Return, Escape and
 * F1 move or hide the guide. It also checks where the guide opens, how it parents itself to the
 * editor, and what each step writes into the shared xmlDoc. Answers for message boxes are queued
 * in answers, and the boxes shown collect in shown, in order. GuideKeysTest adds activation, key
 * and Tab-chain helpers. The last two tests only take screenshots, and only when an environment
 * variable names the target.
 */
#include "WizardFixture.h"

#include "app/editor/frmHeaderFooter.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/forms/EndProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>

namespace korvel::test {
namespace {

class GuideStepsTest : public WizardTest {
protected:
    // Which panels and step buttons the guide shows, in one line.
    static QString panels(frmWiz* g) {
        QStringList out;
        // isHidden is used rather than isVisible, so the summary still lists a part's own state
        // while the guide window itself is hidden.
        auto add = [&](const QWidget* w, const char* name) {
            if (!w->isHidden()) out << QString::fromLatin1(name);
        };
        add(g->lblstepinfo(), "text");
        add(g->frmProjectInformation(), "project");
        add(g->frmOptions(), "brackets");
        add(g->frmHeader(), "header");
        add(g->cmdSaveTemplate(), "save");
        add(g->cmdGenerateWord(), "word");
        add(g->chkOption(), "tips");
        add(g->cmdPreviousStep(), "previous");
        return out.join(QLatin1Char(' '));
    }
};

// With the setting left as the fixture had it (the empty entry skips setTips) or set to "1", N1
// and N2 stay hidden. Only "0" shows them.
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
    EXPECT_EQ(guide->lblStepName()->text(), QStringLiteral("Step 1: Choose a panel"));
    EXPECT_EQ(guide->cmdNextStep()->text(), QStringLiteral("&Close"));
    EXPECT_EQ(panels(guide), QStringLiteral("text tips"));
    EXPECT_FALSE(guide->cmdPreviousStep()->isEnabled());

    guideAt("N2");
    EXPECT_TRUE(guide->cmdPreviousStep()->isEnabled())
        << "N2 hides Previous Step but keeps it enabled";

    // Don't show this screen again, ticked and unticked.
    QTest::mouseClick(guide->chkOption(), Qt::LeftButton);
    // Ticking writes "1" into the tips setting and unticking writes "0".
    EXPECT_EQ(tips(), QStringLiteral("1"));
    QTest::mouseClick(guide->chkOption(), Qt::LeftButton);
    EXPECT_EQ(tips(), QStringLiteral("0"));

    // On the tips steps Next Step reads Close: it hides the guide and leaves the step at N2.
    click(guide->cmdNextStep());
    EXPECT_FALSE(guide->isVisible()) << "Close hides the guide";
    EXPECT_EQ(sWizardStep, QStringLiteral("N2"));

    // A value other than "", "0" or "1" makes the N1 display raise exactly one populate report.
    setTips("yes");
    guideAt("N1");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("populate wiz screen ")));
}

TEST_F(GuideStepsTest, NextAndPreviousStepWalkTheStepsInOrderWithTheirPanels) {
    openSample();
    setTips("0");
    frmWiz* guide = guideAt("N1");
    // Measured on the tips step, so each later step can be held to the same window height and
    // navigation frame position.
    const QRect tipsNavigation = guide->frmNavigation()->geometry();
    const int tipsHeight = guide->height();
    guideAt("N3");
    ASSERT_TRUE(guide->isVisible());
    struct Expected {
        const char* step;
        const char* title;
        const char* panels;
        const char* next;
    };
    // One row per step from N3: the title, the panels() summary and the Next Step caption. Only N8
    // reads Finish.
    const Expected walk[] = {
        {"N3", "Step 3: Project information", "project previous", "Next Step"},
        {"N4", "Step 4: Bracket Wizard", "text brackets previous", "Next Step"},
        {"N5", "Step 5: Header and footer", "text header previous", "Next Step"},
        {"N6", "Step 6: Review", "text previous", "Next Step"},
        {"N7", "Step 7: Save", "text save previous", "Next Step"},
        {"N8", "Step 8: Create the Word document", "text word previous", "Finish"},
    };
    for (std::size_t i = 0; i < std::size(walk); ++i) {
        const Expected& e = walk[i];
        EXPECT_EQ(sWizardStep, QString::fromLatin1(e.step));
        EXPECT_EQ(guide->lblStepName()->text(), QString::fromLatin1(e.title)) << e.step;
        EXPECT_EQ(panels(guide), QString::fromLatin1(e.panels)) << e.step;
        EXPECT_EQ(guide->cmdNextStep()->text(), QString::fromLatin1(e.next)) << e.step;
        EXPECT_TRUE(guide->cmdNextStep()->isEnabled()) << e.step;
        // The step buttons stay under the mouse from step to step.
        EXPECT_EQ(guide->height(), tipsHeight) << e.step;
        EXPECT_EQ(guide->frmNavigation()->geometry(), tipsNavigation) << e.step;
        // The last row is not clicked, because Next Step on N8 is Finish, which asks to close the
        // program.
        if (i + 1 < std::size(walk)) click(guide->cmdNextStep());
    }
    // Back down to N4; Previous on N4 gives N3.
    for (const char* step : {"N7", "N6", "N5", "N4", "N3"}) {
        click(guide->cmdPreviousStep());
        EXPECT_EQ(sWizardStep, QString::fromLatin1(step));
    }
    EXPECT_FALSE(guide->frmProjectInformation()->isHidden());
    // gtest builds the streamed message only on failure, that is, only when shown has an entry to
    // index.
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
}

// While the editor is visible, the guide is a Qt::Tool child of it. When the editor hides, the
// guide becomes a parentless Qt::Window and survives. It returns under the editor at the next step
// once the editor is shown again.
TEST_F(GuideStepsTest, IsTheEditorsToolWindowWhileTheEditorIsUp) {
    openSample();
    ASSERT_TRUE(editor->isVisible());
    frmWiz* guide = guideAt("N3");
    ASSERT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->parentWidget(), editor);
    EXPECT_EQ(guide->windowType(), Qt::Tool);

    // When the editor goes, the guide does not go with it.
    QPointer<frmWiz> kept(guide);
    editor->hide();
    QApplication::processEvents();
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->parentWidget(), nullptr);
    EXPECT_EQ(kept->windowType(), Qt::Window);

    guideAt("N4");
    EXPECT_EQ(kept->parentWidget(), nullptr) << "no hidden editor owns it";
    editor->show();
    guideAt("N5");
    EXPECT_EQ(kept->parentWidget(), editor);
    EXPECT_TRUE(kept->isVisible());
}

// Keys go to whatever the engineer has focused in the activated guide, as typed.
class GuideKeysTest : public GuideStepsTest {
protected:
    // Moves the guide to the step and waits until it is the active window, so pressed keys reach
    // its focus widget.
    frmWiz* activeAt(const char* step) {
        frmWiz* guide = guideAt(step);
        guide->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(guide));
        // The offscreen platform keeps a window shown again after it hid as its
        // focus window without activating it anew.
        if (QApplication::activeWindow() != guide) QApplication::setActiveWindow(guide);
        EXPECT_EQ(QApplication::activeWindow(), guide);
        return guide;
    }
    // Sends the key to whichever widget has focus, then runs queued events so that any step change
    // or hide has happened before the caller checks.
    static void press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        QApplication::processEvents();
    }
    // Every widget Tab reaches from the one focused, once round the window.
    static QList<QWidget*> tabChain(frmWiz* guide) {
        QList<QWidget*> chain;
        // 60 caps the presses. The walk stops earlier at a null focus, at focus leaving the guide,
        // or at the first widget reached twice.
        for (int i = 0; i < 60; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->window() != guide || chain.contains(focus)) break;
            chain << focus;
            QTest::keyClick(focus, Qt::Key_Tab);
            QApplication::processEvents();
        }
        return chain;
    }
};

TEST_F(GuideKeysTest, EnterPressesTheStepButtonAndEscapeHidesTheGuideOnEveryStep) {
    openSample();
    setTips("0");
    // focus names the widget to focus before Return, afterEnter the step expected after it, and
    // shownAfterEnter whether the guide stays visible. Return on N1 and N2 is Close and hides the
    // guide. On N8 it is Finish, answered No here. On N6 with Previous Step focused it goes back
    // to N5.
    const struct {
        const char* step;
        const char* focus; // object to focus first; empty: where activation put it
        const char* afterEnter;
        bool shownAfterEnter;
    } cases[] = {
        {"N1", "", "N1", false},
        {"N2", "chkOption", "N2", false},
        {"N3", "", "N4", true},
        {"N3", "txProjectCity", "N4", true},
        {"N4", "", "N5", true},
        {"N4", "lstOption", "N5", true},
        {"N5", "cmbHeader", "N6", true},
        {"N6", "", "N7", true},
        {"N6", "cmdPreviousStep", "N5", true},
        {"N7", "", "N8", true},
        {"N8", "", "N8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.focus);
        frmWiz* guide = activeAt(c.step);
        if (*c.focus) {
            QWidget* target = guide->findChild<QWidget*>(QLatin1String(c.focus));
            ASSERT_NE(target, nullptr);
            target->setFocus();
            QApplication::processEvents();
        }
        ASSERT_EQ(QApplication::focusWidget()->window(), guide);
        // A No is queued before each Return. Only N8's close question takes it, so the program
        // keeps running.
        answers = {vbNo};
        press(Qt::Key_Return);
        EXPECT_EQ(sWizardStep, QString::fromLatin1(c.afterEnter));
        EXPECT_EQ(guide->isVisible(), c.shownAfterEnter);
        if (QByteArray(c.step) == "N8") {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].prompt, QStringLiteral("Do you want to close Korvel?"));
        }
        shown.clear();

        // The guide is brought back at the same step. Escape must hide it without moving the step
        // or raising a message.
        activeAt(c.step);
        if (*c.focus) guide->findChild<QWidget*>(QLatin1String(c.focus))->setFocus();
        press(Qt::Key_Escape);
        EXPECT_FALSE(guide->isVisible());
        EXPECT_EQ(sWizardStep, QString::fromLatin1(c.step));
        EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(frmMain::Loaded(), editor) << "no key ended the program";
}

// Return with cmdNext focused presses that button, not Next Step. The step stays N4, and the
// bracket wizard moves to the first paragraph, P1, with its options a and b.
TEST_F(GuideKeysTest, EnterOnAFocusedButtonPressesThatButton) {
    openXml(para(1, "Pick [a] [b].") + para(2, "Then [c] [d]."));
    frmWiz* guide = activeAt("N4");
    guide->cmdNext()->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(sWizardStep, QStringLiteral("N4"));
    EXPECT_EQ(guide->txbox()->Tag(), QStringLiteral("P1"));
    EXPECT_EQ(options(guide), (QStringList{"a", "b"}));
}

// Escape hides the guide. F1 with the editor's tree focused shows it again at the same step, and
// the Help menu action bound to F1 does the same.
TEST_F(GuideKeysTest, F1InTheEditorBringsTheClosedGuideBack) {
    openSample();
    frmWiz* guide = activeAt("N4");
    press(Qt::Key_Escape);
    ASSERT_FALSE(guide->isVisible());
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    // The same offscreen activation step as in activeAt, here for the editor.
    if (QApplication::activeWindow() != editor) QApplication::setActiveWindow(editor);
    editor->tvTreeView()->setFocus();
    press(Qt::Key_F1);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(sWizardStep, QStringLiteral("N4"));

    // The same command has its place in the Help menu.
    QMenu* help = editor->findChild<QMenu*>(QStringLiteral("mnuHelp"));
    ASSERT_NE(help, nullptr);
    QAction* command = nullptr;
    for (QAction* a : help->actions())
        if (a->shortcut() == QKeySequence(Qt::Key_F1)) command = a;
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("&What to Do Next"));
    guide->Hide();
    command->trigger();
    EXPECT_TRUE(guide->isVisible());
}

// Clicking P3 in the tree shows lbHelp. Tabbing from the tree, for up to 40 presses, reaches at
// least two widgets and never lands on lbHelp.
TEST_F(GuideKeysTest, TheEditorsHelpBoxIsNoTabStop) {
    openSample();
    editor->tvTreeView_NodeClick(editor->tvTreeView()->Nodes().Item(QStringLiteral("P3")));
    ASSERT_TRUE(editor->lbHelp()->isVisible());
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    if (QApplication::activeWindow() != editor) QApplication::setActiveWindow(editor);
    editor->tvTreeView()->setFocus();
    QList<QWidget*> chain;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || chain.contains(focus)) break;
        chain << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
        QApplication::processEvents();
    }
    EXPECT_GE(chain.size(), 2);
    EXPECT_FALSE(chain.contains(editor->lbHelp()));
}

// Each of these steps shows the step text. Tab must go round the guide without landing on it, and
// the guide is hidden before the next step.
TEST_F(GuideKeysTest, TheReadOnlyStepTextIsNoTabStop) {
    openSample();
    setTips("0");
    for (const char* step : {"N1", "N4", "N6", "N7"}) {
        SCOPED_TRACE(step);
        frmWiz* guide = activeAt(step);
        const QList<QWidget*> chain = tabChain(guide);
        EXPECT_GE(chain.size(), 1);
        EXPECT_FALSE(chain.contains(guide->lblstepinfo()));
        guide->Hide();
    }
}

// With the editor filling the available screen, the guide's frame must start on screen and no
// further right than the tree's left edge. It must cover less than a tenth of its own area of the
// grid's text cells.
TEST_F(GuideStepsTest, OpensWhereItHidesTheLeastOfTheParagraphText) {
    openSample();
    const QRect area = editor->screen()->availableGeometry();
    editor->setGeometry(area);
    QApplication::processEvents();
    frmWiz* guide = guideAt("N3");
    ASSERT_TRUE(guide->isVisible());
    const QWidget* viewport = grid().viewport();
    const QRect cells(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    // The first two grid columns, converted from twips to pixels, are cut from the left of the
    // viewport, so only the text cells count.
    const int numbers = Twips::ToPixelsX(grid().ColWidth(0) + grid().ColWidth(1));
    const QRect text = cells.adjusted(numbers, 0, 0, 0);
    const QRect at = guide->frameGeometry();
    EXPECT_TRUE(area.contains(at.topLeft()));
    EXPECT_LE(at.left(), editor->tvTreeView()->mapToGlobal(QPoint(0, 0)).x()) << "over the tree";
    const QRect covered = at.intersected(text);
    // For example, a 400×300 frame may overlap the text on fewer than 12000 pixels.
    EXPECT_LT(1.0 * covered.width() * covered.height(), 0.1 * at.width() * at.height());
}

// Finish asks a Yes/No question titled Korvel. No hides the guide and keeps the editor.
TEST_F(GuideStepsTest, FinishAsksAndEndsOnlyOnYes) {
    openSample();
    frmWiz* guide = guideAt("N8");
    answers = {vbNo};
    click(guide->cmdNextStep());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Do you want to close Korvel?"));
    EXPECT_EQ(shown[0].style, vbQuestion | vbYesNo);
    EXPECT_EQ(shown[0].title, QStringLiteral("Korvel"));
    EXPECT_FALSE(guide->isVisible());
    EXPECT_TRUE(editor->isVisible());

    // Unsaved work brings up the save question, as Exit does; Cancel there
    // keeps the program and the work.
    guideAt("N8");
    shown.clear();
    editor->bSaved = false;
    // Yes to close, then Cancel at the save question: the handler returns normally, the editor
    // stays loaded and bSaved stays false.
    answers = {vbYes, vbCancel};
    EXPECT_NO_THROW(guide->cmdNextStep_Click());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].prompt,
              QStringLiteral("Do you want to save the specification before you exit?"));
    EXPECT_EQ(frmMain::Loaded(), editor);
    EXPECT_FALSE(editor->bSaved);

    // Yes, then No at the save question, ends the program, which shows as ProgramEnded thrown out
    // of the click handler.
    answers = {vbYes, vbNo};
    EXPECT_THROW(guide->cmdNextStep_Click(), ProgramEnded);
    shown.clear();
    guideAt("N8");
    // Only the close question is answered. One entry in shown means no save question followed.
    answers = {vbYes};
    EXPECT_THROW(guide->cmdNextStep_Click(), ProgramEnded);
    EXPECT_EQ(shown.size(), 1u) << "nothing unsaved: nothing more to ask";
}

// Save moves to N8 only when the dialog returns a .kv3Doc path and the file is written. A
// cancelled dialog (nullopt) or a .xml name keeps N7. Create Word stays hidden until N8.
TEST_F(GuideStepsTest, SaveMovesOnOnlyOnceTheFileIsWritten) {
    openSample();
    const QString target = path(QStringLiteral("documents/site.kv3Doc"));
    const struct {
        const char* what;
        std::optional<QString> chosen;
        const char* step;
    } cases[] = {
        {"cancelled", std::nullopt, "N7"},
        {"refused name", path(QStringLiteral("documents/site.xml")), "N7"},
        {"written", target, "N8"},
    };
    for (const auto& c : cases) {
        frmWiz* guide = guideAt("N7");
        // The responder captures c by reference and is cleared right after the click, so no later
        // dialog gets this case's answer.
        SetFileDialogResponder([&](const FileDialogCall&) { return c.chosen; });
        click(guide->cmdSaveTemplate());
        ClearFileDialogResponder();
        EXPECT_EQ(sWizardStep, QString::fromLatin1(c.step)) << c.what;
        EXPECT_EQ(guide->cmdGenerateWord()->isHidden(), sWizardStep != QLatin1String("N8"))
            << c.what;
    }
    EXPECT_TRUE(QFile::exists(target));
}

// With footer 16750 the header list holds three section titles. Picking footer 16721 selects its
// title, a typed header leaves the footer as it is, and Update writes both and moves to N6.
TEST_F(GuideStepsTest, HeaderAndFooterListsFollowEachOtherAndUpdateWritesBoth) {
    openXml(para(1, "Plain."),
            QByteArray(kProperties).replace("<Footer>99</Footer>", "<Footer>16750</Footer>"));
    frmWiz* guide = guideAt("N5");
    QStringList items;
    for (int i = 0; i < guide->cmbHeader()->count(); ++i)
        items << guide->cmbHeader()->itemText(i);
    EXPECT_EQ(items, (QStringList{"SECTION 16750 - NURSE CALL SYSTEM",
                                  "SECTION 13850 - DETECTION and ALARM",
                                  "SECTION 16721 - FIRE ALARM SYSTEMS"}));
    EXPECT_EQ(guide->frmHeader()->title(), QStringLiteral("Header/Footer Setup"));

    guide->cmbFooter()->setCurrentIndex(guide->cmbFooter()->findText(QStringLiteral("16721")));
    QApplication::processEvents();
    EXPECT_EQ(guide->cmbHeader()->currentText(),
              QStringLiteral("SECTION 16721 - FIRE ALARM SYSTEMS"));

    // A free header text stays as typed.
    guide->cmbHeader()->setEditText(QStringLiteral("Our own header"));
    EXPECT_EQ(guide->cmbFooter()->currentText(), QStringLiteral("16721"));
    click(guide->cmdUpdateHeaderFooter());
    const xml::Node props =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties"));
    EXPECT_EQ(props.selectSingleNode(QStringLiteral("Header")).text(),
              QStringLiteral("Our own header"));
    EXPECT_EQ(props.selectSingleNode(QStringLiteral("Footer")).text(), QStringLiteral("16721"));
    EXPECT_EQ(sWizardStep, QStringLiteral("N6"));
}

TEST_F(GuideStepsTest, HeaderAndFooterAreWrittenAsOneLineEach) {
    openXml(para(1, "Plain."));
    frmWiz* guide = guideAt("N5");
    guide->cmbHeader()->setEditText(QStringLiteral("Our own\nheader"));
    // Any line break, whether \n, \r\n or \r, becomes one space: "F1\r\nF2\rF3" is stored as "F1
    // F2 F3".
    guide->cmbFooter()->setEditText(QStringLiteral("F1\r\nF2\rF3"));
    click(guide->cmdUpdateHeaderFooter());
    const xml::Node props =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties"));
    EXPECT_EQ(props.selectSingleNode(QStringLiteral("Header")).text(),
              QStringLiteral("Our own header"));
    EXPECT_EQ(props.selectSingleNode(QStringLiteral("Footer")).text(), QStringLiteral("F1 F2 F3"));
}

// Both Next Step and Previous Step keep an unsaved header pick and a free paragraph edit made
// after Edit Paragraph on N4. As the assertion below requires, cmdNext reaches P1 on the first
// pass and P2 on the second.
TEST_F(GuideStepsTest, LeavingAStepKeepsWhatItShows) {
    openXml(para(1, "Pick [a] [b] here.") + para(2, "Wire [x] [y] now.") +
            para(3, "Fit [m] [n] there."));
    const auto header = [] {
        return xmlDoc.documentElement()
            .selectSingleNode(QStringLiteral("DocumentProperties/Header"))
            .text();
    };
    const struct {
        const char* what;
        bool byNext;
    } ways[] = {{"Next Step", true}, {"Previous Step", false}};
    int paragraph = 1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        frmWiz* guide = guideAt("N5");
        const QString picked = QStringLiteral("Picked by ") + QString::fromLatin1(way.what);
        guide->cmbHeader()->setEditText(picked);
        click(way.byNext ? guide->cmdNextStep() : guide->cmdPreviousStep());
        EXPECT_EQ(header(), picked) << "a header pick without Update";

        // A free edit after Edit Paragraph, on the paragraph the wizard shows.
        guideAt("N4");
        click(guide->cmdNext());
        const QString id = QStringLiteral("P") + QString::number(paragraph++);
        ASSERT_EQ(guide->txbox()->Tag(), id);
        click(guide->cmdEdit());
        const QString typed =
            QStringLiteral("Typed freely before ") + QString::fromLatin1(way.what);
        guide->txbox()->setText(typed);
        click(way.byNext ? guide->cmdNextStep() : guide->cmdPreviousStep());
        // The fixture's expectTextEverywhere checks the typed text for the paragraph id.
        expectTextEverywhere(id, typed);
    }
    EXPECT_TRUE(shown.empty());
}

// For each way of changing the document, the unchanged run must leave bSaved true and the changed
// run must set it false. Finally askSave, answered Cancel, must return Cancel.
TEST_F(GuideStepsTest, EveryChangeToTheDocumentMarksItUnsaved) {
    openXml(para(1, "Plain.") + para(2, "Other."));
    // A point on P2's picture in the tree, where a click toggles its inclusion.
    const auto togglePoint = [this]() -> std::optional<QPointF> {
        const TreeNodePtr p2 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P2"));
        // Scans the tree in steps of 15 units, x up to 6000, for the first point HitTest maps to
        // P2. It returns a point 20 units to the right of it.
        for (double y = 0; y < editor->tvTreeView()->Height(); y += 15)
            for (double x = 0; x < 6000; x += 15)
                if (editor->tvTreeView()->HitTest(x, y) == p2) return QPointF(x + 20, y);
        return std::nullopt;
    };
    const struct {
        const char* what;
        std::function<void(bool change)> act;
    } cases[] = {
        {"project information",
         [&](bool change) {
             frmWiz* guide = guideAt("N3");
             if (change)
                 guide->findChild<QLineEdit*>(QStringLiteral("txProjectCity"))
                     ->setText(QStringLiteral("Leeds"));
             click(guide->cmdNextStep());
         }},
        {"the guide's header and footer",
         [&](bool change) {
             frmWiz* guide = guideAt("N5");
             if (change) guide->cmbFooter()->setEditText(QStringLiteral("16721"));
             click(guide->cmdUpdateHeaderFooter());
         }},
        {"the header and footer dialog",
         [&](bool change) {
             QPointer<frmHeaderFooter> dialog = new frmHeaderFooter();
             ASSERT_TRUE(dialog->Load());
             if (change) dialog->cmbHeader()->setEditText(QStringLiteral("Our header"));
             dialog->cmdOK_Click();
             delete dialog.data();
         }},
        {"an inclusion toggle",
         [&](bool change) {
             // The toggle case has no unchanged variant: with change false it does nothing, and
             // bSaved must stay true.
             if (!change) return;
             const auto at = togglePoint();
             ASSERT_TRUE(at);
             editor->sngTreeMouseX = at->x();
             editor->sngTreeMouseY = at->y();
             emit editor->tvTreeView()->MouseUp(1, 0, at->x(), at->y());
             // Selected turning "0" on P2 shows that the click hit the toggle.
             ASSERT_EQ(
                 xmlDoc.nodeFromID(QStringLiteral("P2")).attributeText(QStringLiteral("Selected")),
                 "0");
         }},
    };
    for (const auto& c : cases) {
        for (const bool change : {false, true}) {
            editor->bSaved = true;
            c.act(change);
            EXPECT_EQ(editor->bSaved, !change) << c.what << (change ? " changed" : " unchanged");
        }
    }
    answers = {vbCancel};
    EXPECT_EQ(frmMain::askSave(), vbCancel) << "closing asks";
}

TEST_F(GuideStepsTest, AProjectFrameLeftBehindWritesNothingIntoTheNextDocument) {
    openSample();
    frmWiz* guide = guideAt("N3");
    ASSERT_FALSE(guide->frmProjectInformation()->isHidden());
    // Tips are off: the guide hides itself for N1, as after a return to the
    // start window; then another document takes the place of the first.
    guideAt("N1");
    ASSERT_FALSE(guide->isVisible());
    const struct {
        const char* what;
        QString file;
    } next[] = {
        {"the locale template", path(QStringLiteral("Locales/USA/KorvelUSA.xml"))},
        {"another specification", path(QStringLiteral("Locales/USA/KN10.xml"))},
    };
    // For each newly loaded document, a WindowDeactivate on the hidden guide must leave its XML
    // exactly as loaded.
    for (const auto& n : next) {
        ASSERT_TRUE(fnLoadXMLDocument(n.file));
        const QString before = xmlDoc.xml();
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(guide, &deactivate);
        EXPECT_EQ(xmlDoc.xml(), before) << n.what;
    }
    // Unload succeeds, and no message was raised at any point.
    EXPECT_TRUE(guide->Unload());
    EXPECT_TRUE(shown.empty()) << shown[0].prompt.toStdString();
}

TEST_F(GuideStepsTest, MissingGuideFileKeepsTheGuideAwayWithoutAMessage) {
    openSample();
    QFile::remove(path(QStringLiteral("Locales/USA/Navigation.xml")));
    // Without Navigation.xml, guideAt gives null and no message box appears.
    EXPECT_EQ(guideAt("N3"), nullptr);
    EXPECT_TRUE(shown.empty());
    // The unload wrote no empty project fields over the document's.
    EXPECT_EQ(xmlDoc.documentElement()
                  .selectSingleNode(QStringLiteral("DocumentProperties/ProjectName"))
                  .text(),
              QStringLiteral("New Project"));
}

// A missing icon.ico is named in the populate report, the first message shown.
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

// Takes the helpers of GuideStepsTest for the Previous Step tests that leave the editor.
class GuideBackToStartTest : public GuideStepsTest {};

// With unsaved work and Cancel at the one save question, the editor stays, bCanExitApp stays true,
// the step stays N3 and the guide stays shown.
TEST_F(GuideBackToStartTest, CancelAtTheSaveQuestionChangesNothing) {
    openSample();
    frmWiz* guide = guideAt("N3");
    editor->bSaved = false;
    answers = {vbCancel};
    click(guide->cmdPreviousStep());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(frmMain::Loaded(), editor);
    EXPECT_TRUE(editor->bCanExitApp);
    EXPECT_EQ(sWizardStep, QStringLiteral("N3"));
    EXPECT_TRUE(guide->isVisible());
}

// With start screen 2, Previous Step from N3 closes the editor without ending the program. The
// guide goes back to N2 with Previous disabled, and the same guide stays loaded.
TEST_F(GuideBackToStartTest, FromAPanelSpecificationTheEditorClosesAndTheProgramRuns) {
    openSample();
    lStartScreen = 2;
    frmWiz* guide = guideAt("N3");
    editor->bSaved = true;
    EXPECT_NO_THROW(click(guide->cmdPreviousStep()));
    QApplication::processEvents();
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_EQ(sWizardStep, QStringLiteral("N2"));
    EXPECT_FALSE(guide->cmdPreviousStep()->isEnabled());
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
    click(guide->cmdNext());
    click(guide->cmdNext());
    tick(guide, 0);
    // 20 rounds of 50 ms give the windows about a second to draw before the capture.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    // ImageMagick's import grabs the whole root window into the target file.
    QProcess::execute(QStringLiteral("import"), {"-window", "root", target});
}

// Not a test: with KORVEL_SCREENSHOT_DIR set (under Xvfb with a window manager and
// QT_QPA_PLATFORM=xcb) it shows the guide on each step over a maximised editor,
// photographs the screen, and presses Return and Escape as real X key events.
TEST_F(GuideBackToStartTest, StepScreenshots) {
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KORVEL_SCREENSHOT_DIR not set";
    Twips::SetDpiOverride(0);
    setTips("0");
    openSample();
    editor->showMaximized();
    // 15 rounds of 40 ms, about 0.6 s, between actions and captures.
    const auto settle = [] {
        for (int i = 0; i < 15; ++i) {
            QApplication::processEvents();
            QTest::qWait(40);
        }
    };
    settle();
    for (const char* step : {"N1", "N3", "N4", "N5", "N6", "N7", "N8"}) {
        frmWiz* guide = guideAt(step);
        // On N4, cmdNext is pressed twice, so the capture shows the bracket wizard on a paragraph.
        if (QByteArray(step) == "N4") {
            click(guide->cmdNext());
            click(guide->cmdNext());
        }
        guide->activateWindow();
        settle();
        QProcess::execute(QStringLiteral("import"),
                          {"-window", "root", folder + QStringLiteral("/guide-%1.png").arg(step)});
    }
    // Real keys: Escape on N6 hides the guide, F1 in the editor brings it back, and
    // Return there goes on to N7.
    frmWiz* guide = guideAt("N6");
    guide->activateWindow();
    settle();
    // xdotool sends real X key events to the focused window, so the keys pass through the window
    // system rather than QTest.
    QProcess::execute(QStringLiteral("xdotool"), {"key", "Escape"});
    settle();
    EXPECT_FALSE(guide->isVisible());
    editor->activateWindow();
    settle();
    QProcess::execute(QStringLiteral("xdotool"), {"key", "F1"});
    settle();
    EXPECT_TRUE(guide->isVisible());
    guide->activateWindow();
    settle();
    QProcess::execute(QStringLiteral("xdotool"), {"key", "Return"});
    settle();
    EXPECT_EQ(sWizardStep, QStringLiteral("N7"));
    QProcess::execute(QStringLiteral("import"),
                      {"-window", "root", folder + QStringLiteral("/guide-keys.png")});
}

} // namespace
} // namespace korvel::test
