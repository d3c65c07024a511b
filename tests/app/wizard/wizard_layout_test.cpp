/*
 * Lays out the wizard guide at several system font sizes and two DPI overrides, then checks that
 * labels and buttons are as wide and tall as their text needs, stay inside their frames and do not
 * overlap. Before each check the fixture rebuilds the form registry, applies the font, opens a
 * one-paragraph document and moves to the Bracket Wizard step, and teardown puts the captured
 * application font back. Rectangles are compared in the guide's own coordinates, so widgets in
 * different frames can be checked against each other. The last test tabs through the focusable
 * controls of four steps and checks that each one comes into view.
 */
#include "WizardFixture.h"

#include "platform/forms/ScreenFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <vector>

namespace korvel::test {
namespace {

// The guide laid out at a system font of the given size (0: the default), on
// the Bracket Wizard step of a document with one long paragraph.
class GuideLayoutTest : public WizardTest {
protected:
    // QApplication::setFont is application-wide, so the font captured at construction is restored
    // before the base teardown, or later tests would run at the last size tried.
    void TearDown() override {
        QApplication::setFont(m_normal);
        WizardTest::TearDown();
    }
    frmWiz* guideWithFont(int points) {
        // The reset and re-registration come before the font change and openXml, so the forms
        // built after this point are laid out under the new font.
        FormRegistry::Reset();
        FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
        FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
        QFont font = m_normal;
        // A size of 0 leaves the captured default font as it is; only a nonzero size changes it.
        if (points) font.setPointSize(points);
        QApplication::setFont(font);
        // The paragraph has three bracket groups and is long enough to fill the text box, which
        // gives the N4 step options and a long text to lay out.
        openXml(para(1, "The fire alarm control panel shall be [addressable] [conventional] and "
                        "shall provide [two] [four] signalling line circuits, each wired as "
                        "[Class A] [Class B] with isolators between every zone of the building."));
        frmWiz* guide = guideAt("N4");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void;
        // a null guide is recorded as a failure and still returned.
        EXPECT_NE(guide, nullptr);
        return guide;
    }
    // The widget's place in the guide's own coordinates.
    static QRect inGuide(const QWidget* w, const frmWiz* guide) {
        // Mapping the origin to the guide and keeping the size gives rectangles that can be
        // compared across frames: a button at (10,5) in a frame at (100,200) becomes (110,205).
        return QRect(w->mapTo(guide, QPoint(0, 0)), w->size());
    }
    static void expectApart(const std::vector<QWidget*>& widgets, const frmWiz* guide) {
        // Checks every unordered pair once, so 4 widgets give 6 comparisons, and the message names
        // both widgets of the overlapping pair.
        for (std::size_t i = 0; i < widgets.size(); ++i)
            for (std::size_t j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(inGuide(widgets[i], guide).intersects(inGuide(widgets[j], guide)))
                    << widgets[i]->objectName().toStdString() << " overlaps "
                    << widgets[j]->objectName().toStdString();
    }
    static void expectInside(QWidget* w, const QWidget* parent) {
        // w->geometry() is in w's parent's coordinates and parent->rect() starts at (0,0), so this
        // reads w as placed directly in the parent that is passed in.
        EXPECT_TRUE(parent->rect().contains(w->geometry()))
            << w->objectName().toStdString() << " leaves " << parent->objectName().toStdString();
    }
    static int textWidth(const QPushButton* b, const QString& caption) {
        // A separate button with the same font measures any caption, including ones the real
        // button is not showing at the moment.
        QPushButton probe(caption);
        probe.setFont(b->font());
        return probe.sizeHint().width();
    }

    const QFont m_normal = QApplication::font();
    // 0 means the default font, as guideWithFont treats it.
    static constexpr int kFonts[] = {0, 10, 12, 16};
};

TEST_F(GuideLayoutTest, ChoicesHintShowsItsWholeTextAboveTheList) {
    const QString hint = QStringLiteral("Select one or more choices below  or click on Edit "
                                        "Paragraph to type directly to the paragraph above");
    for (int points : kFonts) {
        SCOPED_TRACE(points);
        frmWiz* guide = guideWithFont(points);
        QLabel* label = guide->lblfrmOptions();
        EXPECT_EQ(label->text(), hint);
        // A wrapping label needs the height its width calls for, and a single-line label needs the
        // full advance width of the hint.
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        else
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(hint));
        EXPECT_GE(label->height(), label->fontMetrics().height());
        expectInside(label, guide->frmOptions());
        // The text box, the hint, the NONE label and the option list must each have their own
        // rectangle.
        expectApart({guide->txbox(), label, guide->lblOptionNone(), guide->lstOption()}, guide);
    }
}

TEST_F(GuideLayoutTest, ParagraphButtonsAndTheirLabelFitWithoutOverlapAtAnyFont) {
    for (int points : kFonts) {
        SCOPED_TRACE(points);
        frmWiz* guide = guideWithFont(points);
        QLabel* label = guide->lblfrmwiz();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_GE(label->height(), label->fontMetrics().height());
        std::vector<QWidget*> row{label, guide->txbox()};
        for (QPushButton* b :
             {guide->cmdEdit(), guide->cmdDefaultParagraph(), guide->cmdDelete()}) {
            SCOPED_TRACE(b->text().toStdString());
            // sizeHint covers the caption plus the button's margins, so a narrower button would
            // clip its text.
            EXPECT_GE(b->width(), b->sizeHint().width());
            EXPECT_GE(b->height(), b->fontMetrics().height());
            expectInside(b, guide->frmOptions());
            row.push_back(b);
        }
        expectInside(label, guide->frmOptions());
        expectApart(row, guide);
    }
}

// Every button is as wide as its design and as its text needs, the step buttons
// keep the right edge they have by design, and nothing runs into its neighbour
// or out of its frame, on whichever step shows it.
TEST_F(GuideLayoutTest, GuideButtonsFitTheirTextAndKeepTheirRow) {
    for (int points : kFonts) {
        SCOPED_TRACE(points);
        frmWiz* guide = guideWithFont(points);
        struct Design {
            QPushButton* button;
            double width;
            QStringList captions;
        };
        // Design widths are in twips and are compared only after Twips::ToPixelsX converts them,
        // so the check follows the DPI in use.
        const Design designs[] = {
            {guide->cmdBack(), 1215, {"<< Back"}},
            {guide->cmdNext(), 1215, {"Next >>"}},
            {guide->cmdApply(), 1335, {"Accept"}},
            {guide->cmdUpdateHeaderFooter(), 1935, {"Update"}},
            {guide->cmdSaveTemplate(), 3615, {"Save Specification Template"}},
            {guide->cmdGenerateWord(), 3615, {"Create MSWord File"}},
            {guide->cmdPreviousStep(), 2175, {"Previous Step"}},
            {guide->cmdNextStep(), 2055, {"&Close", "Next Step", "Finish"}},
        };
        for (const Design& p : designs) {
            SCOPED_TRACE(p.button->objectName().toStdString());
            // Fonts may make a button wider than its design, but never narrower.
            EXPECT_GE(p.button->width(), Twips::ToPixelsX(p.width));
            for (const QString& caption : p.captions)
                EXPECT_GE(p.button->width(), textWidth(p.button, caption)) << caption.toStdString();
            EXPECT_GE(p.button->height(), p.button->fontMetrics().height());
            expectInside(p.button, p.button->parentWidget());
        }
        // QRect::right() is inclusive, so adding 1 gives the exclusive edge: the button must end
        // exactly at 5985 + 2055 twips whatever its width, which means any growth goes to the
        // left.
        EXPECT_EQ(guide->cmdNextStep()->geometry().right() + 1, Twips::ToPixelsX(5985 + 2055));
        // Back keeps its design left edge, so the Back, Next and Accept row grows to the right
        // from there.
        EXPECT_EQ(guide->cmdBack()->x(), Twips::ToPixelsX(120));
        expectApart({guide->cmdBack(), guide->cmdNext(), guide->cmdApply()}, guide);
        expectApart({guide->chkOption(), guide->lblOption(), guide->cmdPreviousStep(),
                     guide->cmdNextStep()},
                    guide);
        expectInside(guide->lblOption(), guide->frmNavigation());
        EXPECT_GE(guide->lblOption()->width(),
                  guide->lblOption()->fontMetrics().horizontalAdvance(guide->lblOption()->text()));
        // The panels end above the step buttons.
        for (QWidget* panel : std::initializer_list<QWidget*>{
                 guide->frmOptions(), guide->frmHeader(), guide->frmProjectInformation(),
                 guide->cmdSaveTemplate(), guide->cmdGenerateWord()})
            EXPECT_LE(inGuide(panel, guide).bottom(), inGuide(guide->frmNavigation(), guide).top())
                << panel->objectName().toStdString();
        // The navigation frame must sit within the content area that ScreenFit reports, whether or
        // not the guide scrolls.
        expectInside(guide->frmNavigation(), ScreenFit::Content(*guide));
    }
}

// Labels are the document's own names when it gives no display names, and
// they are longer than the design's captions.
TEST_F(GuideLayoutTest, ProjectFieldsAndHeaderListsShowTheirWholeLabels) {
    for (int points : kFonts) {
        SCOPED_TRACE(points);
        frmWiz* guide = guideWithFont(points);
        guideAt("N3");
        std::vector<QWidget*> all;
        for (int i = 0; i < frmWiz::kProjectFields; ++i) {
            QLineEdit* box = guide->txProject()[i];
            EXPECT_GE(box->height(), box->fontMetrics().height());
            expectInside(box, guide->frmProjectInformation());
            all.push_back(box);
            // Fields without a label are checked only as boxes.
            if (QLabel* label = guide->lblProject()[i]) {
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
                EXPECT_GE(label->height(), label->fontMetrics().height());
                expectInside(label, guide->frmProjectInformation());
                all.push_back(label);
            }
        }
        expectApart(all, guide);

        guideAt("N5");
        for (QLabel* label : {guide->lblHeader(), guide->lblFooter()})
            EXPECT_GE(label->y(), guide->frmHeader()->fontMetrics().height())
                << "under the frame's title";
        expectApart({guide->lblHeader(), guide->cmbHeader(), guide->lblFooter(), guide->cmbFooter(),
                     guide->cmdUpdateHeaderFooter()},
                    guide);
        for (QWidget* w : std::initializer_list<QWidget*>{guide->lblHeader(), guide->cmbHeader(),
                                                          guide->lblFooter(), guide->cmbFooter(),
                                                          guide->cmdUpdateHeaderFooter()})
            expectInside(w, guide->frmHeader());
    }
}

// A guide taller than its screen (a high DPI, or a scaled display) takes the
// screen's room and scrolls: every control stays reachable by Tab, which
// brings it into view; on a screen that holds it the guide does not scroll.
TEST_F(GuideLayoutTest, AGuideTallerThanItsScreenScrollsAndEveryControlStaysReachable) {
    // At 144 DPI the same twips design needs more pixels, which can make the guide taller than the
    // screen.
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        Twips::SetDpiOverride(dpi);
        frmWiz* guide = guideWithFont(0);
        ASSERT_NE(guide, nullptr);
        guide->show();
        QApplication::processEvents();
        const QRect area = guide->screen()->availableGeometry();
        // The guide should scroll exactly when its twips height, converted at this DPI, is more
        // than the screen's available height.
        const bool taller = Twips::ToPixelsY(8868) > area.height();
        EXPECT_EQ(ScreenFit::Scrolls(*guide), taller);
        EXPECT_TRUE(area.contains(guide->frameGeometry()));
        for (const char* step : {"N4", "N5", "N6", "N7"}) {
            SCOPED_TRACE(step);
            guide = guideAt(step);
            ASSERT_NE(guide, nullptr);
            ASSERT_TRUE(guide->isVisible());
            EXPECT_TRUE(area.contains(guide->frameGeometry()));
            std::vector<QWidget*> controls;
            // Scroll areas and widgets with a focus proxy are left out, because focus lands
            // elsewhere and focusWidget() would never equal them; widgets in other windows are
            // left out as well.
            for (QWidget* w : guide->findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    !qobject_cast<QScrollArea*>(w) && w->window() == guide && !w->focusProxy())
                    controls.push_back(w);
            ASSERT_FALSE(controls.empty());
            guide->activateWindow();
            // Tabbing moves forward from the first control; findChildren order need not match tab
            // order, but because Tab cycles, up to 60 keystrokes per control is enough to reach
            // it.
            controls.front()->setFocus(Qt::TabFocusReason);
            for (QWidget* control : controls) {
                for (int tabs = 0; tabs < 60 && QApplication::focusWidget() != control; ++tabs)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), control)
                    << control->objectName().toStdString();
                QApplication::processEvents();
                // Whole in view where the view can hold it, else in part.
                const auto* area = qobject_cast<QScrollArea*>(guide->centralWidget());
                const QWidget* view =
                    ScreenFit::Scrolls(*guide) ? area->viewport() : static_cast<QWidget*>(guide);
                // Subtracting the two positions in the common window gives the control's rectangle
                // in the view's coordinates.
                const QRect shown(control->mapTo(view->window(), QPoint(0, 0)) -
                                      view->mapTo(view->window(), QPoint(0, 0)),
                                  control->size());
                // A control larger than the view can only be partly shown, so for such a control
                // overlap is enough.
                if (shown.height() <= view->height() && shown.width() <= view->width()) {
                    EXPECT_TRUE(view->rect().contains(shown))
                        << control->objectName().toStdString() << " out of view";
                } else {
                    EXPECT_TRUE(view->rect().intersects(shown))
                        << control->objectName().toStdString() << " out of view";
                }
            }
        }
        FormRegistry::Reset();
    }
}

} // namespace
} // namespace korvel::test
