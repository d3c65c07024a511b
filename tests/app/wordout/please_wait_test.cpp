/*
 * Checks the form shown while a Word document is generated: its title, its label, the absence of a
 * close button, and a progress bar of 30 steps. Each Update advances the bar by one and wraps to 0
 * after 29. The bar must repaint on the first step without help from the event loop, but not once
 * for every step.
 */
#include "app/wordout/frmPleaseWait.h"

#include "ControlsTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace korvel;

TEST(PleaseWaitTest, TheBarCyclesThroughItsRangeOfThirtySteps) {
    QPointer<frmPleaseWait> wait = new frmPleaseWait();
    wait->Show(vbModeless);
    EXPECT_EQ(wait->windowTitle(), "Please Wait");
    EXPECT_EQ(wait->Label1()->text(), "Generating Word Document...");
    EXPECT_FALSE(wait->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(wait->pbWait()->maximum(), 30);
    EXPECT_EQ(wait->pbWait()->value(), 0);
    std::vector<int> values;
    // Thirty-one calls trace the wrap: the 1st gives 1, the 29th gives 29, the 30th wraps to 0 and
    // the 31st gives 1 again.
    for (int i = 0; i < 31; ++i) {
        wait->Update();
        values.push_back(wait->pbWait()->value());
    }
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[28], 29);
    EXPECT_EQ(values[29], 0);
    EXPECT_EQ(values[30], 1);
    wait->Unload();
    delete wait.data();
}

TEST(PleaseWaitTest, StepsPaintTheBarAtOnceButNotEveryOne) {
    QPointer<frmPleaseWait> wait = new frmPleaseWait();
    wait->Show(vbModeless);
    QCoreApplication::processEvents();
    korvel::testing::PaintCounter counter;
    wait->pbWait()->installEventFilter(&counter);
    wait->Update();
    EXPECT_EQ(counter.paints, 1) << "the first step shows without the event loop";
    for (int i = 0; i < 500; ++i)
        wait->Update();
    EXPECT_GE(counter.paints, 1);
    EXPECT_LT(counter.paints, 250) << "back-to-back steps share their paints";
    // 501 updates in all, and 501 % 30 is 21, so no step was dropped while paints were shared.
    EXPECT_EQ(wait->pbWait()->value(), 501 % 30) << "every step still counts";
    wait->Unload();
    delete wait.data();
}
