/*
 * Tests the splash window and the start-up path around it. The helper loads the splash through the
 * form registry, with the image folder pointed at the test locale. Each test then checks the
 * window's size, labels or top-most state, or runs Main to see the splash replaced by the start
 * window, or closed when the locale template fails to parse.
 */
#include "StartFixture.h"

#include "app/start/Module2.h"
#include "app/start/frmSplash.h"
#include "platform/forms/EndProgram.h"

#include <QFile>
#include <QImage>
#include <QLabel>

namespace korvel::test {
namespace {

class SplashTest : public StartWindowTest {
protected:
    // Sets the image folder before loading, because the splash takes its picture from that folder.
    frmSplash* showSplash() {
        sImagesPath = path("Locales/USA/Images");
        auto* splash = FormRegistry::Load<frmSplash>(QStringLiteral("frmSplash"));
        EXPECT_NE(splash, nullptr);
        splash->Show();
        return splash;
    }
};

TEST_F(SplashTest, PictureSizesTheWindowAndTheVersionIsShown) {
    // At 254 DPI a pixel is 10 hundredths of a millimetre: 7000 x 8750 of them.
    Twips::SetDpiOverride(254);
    QImage image(700, 875, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path("Locales/USA/Images/splash.jpg"), "JPG"));
    frmSplash* splash = showSplash();
    // At 254 DPI one pixel is 1440 / 254, about 5.7 twips, so a tolerance of 6 allows for one
    // pixel of rounding.
    EXPECT_NEAR(Twips::Width(*splash), 4000, 6);
    EXPECT_NEAR(Twips::Height(*splash), 5000, 6);
    EXPECT_FALSE(splash->picture()->pixmap().isNull());
    EXPECT_EQ(splash->lblVersion()->text(), QStringLiteral("Version 3.1.1"));
    EXPECT_TRUE(splash->lblVersion()->font().bold());
    for (QLabel* l :
         {splash->lblNotice1(), splash->lblNotice2(), splash->lblNotice3(), splash->lblVersion()})
        EXPECT_NEAR(Twips::Left(*l), 100, 6);
    // The notice starts at its 100-twip margin and runs to the window's right edge.
    EXPECT_NEAR(Twips::Width(*splash->lblNotice1()), Twips::Width(*splash) - 100, 6);
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SplashTest, MissingOrUnreadablePictureKeepsTheDesignedSize) {
    // A missing file and a file that is not an image must both fall back silently: the window
    // keeps its designed size, has no picture and shows no message.
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        QFile::remove(path("Locales/USA/Images/splash.jpg"));
        if (unreadable) WriteFile(path("Locales/USA/Images/splash.jpg"), "not a picture");
        frmSplash* splash = showSplash();
        EXPECT_NEAR(Twips::Width(*splash), 4380, 15);
        EXPECT_NEAR(Twips::Height(*splash), 5556, 15);
        EXPECT_TRUE(splash->picture()->pixmap().isNull());
        EXPECT_TRUE(shown.empty());
        // The splash is unloaded on each pass, so the next pass starts without it.
        splash->Unload();
    }
}

TEST_F(SplashTest, TopMostOnlyForTrue) {
    QWidget window;
    window.show();
    // Qt hides a shown widget when its window flags change, so the visibility check confirms that
    // the window is shown again after it becomes top-most.
    EXPECT_NE(fnSetTopMost(&window, -1), 0);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    for (const long other : {0L, 1L, 2L}) {
        // Making the window top-most first means each value is seen clearing the flag, not just
        // leaving it unset.
        fnSetTopMost(&window, -1);
        EXPECT_EQ(fnSetTopMost(&window, other), 0);
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << other;
    }
}

TEST_F(SplashTest, MainShowsTheSplashWhileTheLocaleTemplateLoadsThenTheStartWindow) {
    setOption("Locale", QStringLiteral("USA"));
    ASSERT_TRUE(Main());
    frmFirst* first = frmFirst::Loaded();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("frmSplash")), nullptr);
    EXPECT_EQ(Forms().front(), first);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    EXPECT_EQ(first->fgFlexGrid()->TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
}

TEST_F(SplashTest, MainEndsAfterClosingTheSplashWhenTheLocaleTemplateFailsToLoad) {
    setOption("Locale", QStringLiteral("USA"));
    WriteFile(path("Locales/USA/KorvelUSA.xml"), "<broken");
    EXPECT_THROW(Main(), ProgramEnded);
    EXPECT_EQ(FormRegistry::Find(QStringLiteral("frmSplash")), nullptr);
    EXPECT_EQ(frmFirst::Loaded(), nullptr);
    EXPECT_EQ(shown.size(), 1u) << "the parser's report";
}

} // namespace
} // namespace korvel::test
