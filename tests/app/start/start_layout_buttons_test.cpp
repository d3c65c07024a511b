#include "StartFixture.h"

#include "ListingSigner.h"
#include "PixelsAround.h"
#include "TinyHttpServer.h"
#include "platform/listing/TrustedKeys.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>

namespace korvel::test {
namespace {

class StartLayoutTest : public StartWindowTest {
protected:
    void SetUp() override {
        StartWindowTest::SetUp();
        Twips::SetDpiOverride(144);
    }
    // A window of exactly 13000 twips: 1300 pixels at 144 DPI.
    void sizeTo13000Twips() {
        form->SetWindowState(vbNormal);
        form->resize(1300, 800);
        QApplication::processEvents();
        ASSERT_DOUBLE_EQ(Twips::Width(*form), 13000.0);
    }
    std::vector<int> columnWidths() {
        std::vector<int> widths;
        for (int c = 0; c < 6; ++c)
            widths.push_back(grid().ColWidth(c));
        return widths;
    }
    int faceOf(ImageButton* button) { return form->imgSelect()->IndexOf(button->Picture()); }
};

TEST_F(StartLayoutTest, ColumnsOfBothScreensOnA13000TwipWindow) {
    start();
    sizeTo13000Twips();
    EXPECT_EQ(columnWidths(), (std::vector<int>{4000, 2000, 1000, 1000, 4000, 0}));
    EXPECT_NEAR(grid().Width(), 12300, 10);
    EXPECT_NEAR(grid().Left(), 350, 10);
    EXPECT_NEAR(grid().Top(), 960, 10);
    EXPECT_NEAR(grid().Height(), Twips::Height(*form) - 1900, 10);

    // d = 11400 / 13 = 876.9 gives 877; 4.5 d = 3946.5 goes to the even 3946.
    lStartScreen = 2;
    form->LayoutControls();
    EXPECT_EQ(columnWidths(), (std::vector<int>{1600, 3946, 3946, 2631, 0, 0}));
    EXPECT_NEAR(grid().Width(), 12387.1, 10);
    EXPECT_NEAR(grid().Left(), 6500 - grid().Width() / 2, 10);
    EXPECT_TRUE(form->cmdNext()->isVisible());
    EXPECT_TRUE(form->cmdBack()->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{form->cmdEdit(), form->cmdUpdate(),
                                                      form->cmdHelp(), form->cmdLocale(),
                                                      form->cmdProductLine(), form->lblupdate()})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(form->cmdExit()->isVisible());
    // Next and Back take the places of Help and Update.
    EXPECT_EQ(form->cmdNext()->pos(), form->cmdHelp()->pos());
    EXPECT_EQ(form->cmdBack()->pos(), form->cmdUpdate()->pos());

    // The question screen's own reset sets the same widths.
    form->InitializeFlexGrid();
    EXPECT_EQ(columnWidths(), (std::vector<int>{1600, 3946, 3946, 2631, 0, 0}));
}

TEST_F(StartLayoutTest, TopBarFromTheRightEdge) {
    start();
    sizeTo13000Twips();
    const struct {
        QWidget* widget;
        double left;
    } expected[] = {
        {form->cmdExit(), 13000 - 1505},
        {form->cmdHelp(), 13000 - 1505 - 1305},
        {form->cmdUpdate(), 13000 - 1505 - 2 * 1305},
        {form->cmdEdit(), 13000 - 1505 - 3 * 1305},
        {form->cmdProductLine(), 13000 - 1505 - 3 * 1305 - 2130},
        {form->lbProductLine(), 13000 - 1505 - 3 * 1305 - 2130 - 1215},
        {form->cmdLocale(), 13000 - 1505 - 3 * 1305 - 2130 - 1215 - 4000},
    };
    for (const auto& e : expected) {
        EXPECT_NEAR(Twips::Left(*e.widget), e.left, 10) << e.widget->objectName().toStdString();
        EXPECT_NEAR(Twips::Top(*e.widget) + (e.widget == form->lbProductLine() ? -120 : 0), 120, 10)
            << e.widget->objectName().toStdString();
    }
    EXPECT_EQ(form->cmdEdit()->size(), QSize(87, 35)) << "a button takes its picture's size";
}

// At its smallest the start window still holds its whole top bar beside the
// logo and the program's name: every control inside the window, none over
// another, and all above the rule and the grid. A screen narrower than that
// caps the minimum at its own width, where the lists take a row of their own
// (the test screen is narrower than the bar at every DPI here); the
// narrowest width is taken from the window and tried on a window of it. Below 96 DPI a pixel is
// more than 15 twips: the pictures, whose size is in pixels, take more twips than designed; from 96
// DPI up the rule and the grid keep the design's places.
TEST_F(StartLayoutTest, TheSmallestWindowKeepsTheTopBarApart) {
    for (const int dpi : {72, 80, 90, 96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        Twips::SetDpiOverride(dpi);
        start();
        form->SetWindowState(vbNormal);
        form->resize(200, 150);
        QApplication::processEvents();
        EXPECT_GE(form->width(), form->minimumWidth());
        const int narrowest = form->NarrowestWidth();
        const int available = form->screen() ? form->screen()->availableSize().width() : INT_MAX;
        EXPECT_EQ(form->minimumWidth(), std::min(narrowest, available));
        // First the window as narrow as the screen lets it be, which may be
        // narrower than the bar's one row, then one of the bar's width.
        for (const int width : {form->minimumWidth(), narrowest}) {
            SCOPED_TRACE(width);
            // The test screen is 800 pixels wide: at 192 DPI, 4 inches, less
            // than the buttons alone take; no display of that DPI is so narrow.
            if (width < narrowest && Twips::FromPixelsX(width) < 8000) continue;
            form->resize(width, form->minimumHeight());
            QApplication::processEvents();
            ASSERT_EQ(form->width(), width);
            const std::vector<QWidget*> bar{
                form->imgLogo(),       form->lblName(),        form->cmdLocale(), form->lbLocale(),
                form->lbProductLine(), form->cmdProductLine(), form->cmdEdit(),   form->cmdUpdate(),
                form->cmdHelp(),       form->cmdExit()};
            const QRect inside = form->centralWidget()->rect();
            for (std::size_t i = 0; i < bar.size(); ++i) {
                EXPECT_TRUE(inside.contains(bar[i]->geometry()))
                    << bar[i]->objectName().toStdString();
                for (std::size_t j = i + 1; j < bar.size(); ++j) {
                    // A list's name lies on its own picture.
                    if ((bar[i] == form->cmdLocale() && bar[j] == form->lbLocale())) continue;
                    EXPECT_FALSE(bar[i]->geometry().intersects(bar[j]->geometry()))
                        << bar[i]->objectName().toStdString() << " "
                        << bar[j]->objectName().toStdString();
                }
            }
            // The notice under Update, as an update check shows it.
            form->SetUpdateButtonState(true);
            const QFontMetrics notice(form->lblupdate()->font());
            const int noticeBottom = form->lblupdate()->y() + notice.height();
            const QFontMetrics name(form->lblName()->font());
            EXPECT_LE(name.horizontalAdvance(form->lblName()->text()), form->lblName()->width());
            EXPECT_LE(form->lblName()->y() + name.height(), form->line1()->y());
            EXPECT_LE(noticeBottom, form->line1()->y());
            for (QWidget* w : bar) {
                if (w == form->lblName()) continue;
                EXPECT_LE(w->geometry().bottom() + 1, form->line1()->y())
                    << w->objectName().toStdString() << " reaches the rule";
            }
            EXPECT_LT(form->line1()->y(), grid().y());
            EXPECT_TRUE(form->imgLogo()->rect().contains(
                QRect(QPoint(), form->imgLogo()->pixmap().deviceIndependentSize().toSize())))
                << "the logo is cut";
            // A list opens under its picture.
            EXPECT_GT(form->cmbProductLine()->y(), form->cmdProductLine()->geometry().bottom());
            EXPECT_GT(form->cmbLocale()->y(), form->cmdLocale()->geometry().bottom());
            if (dpi >= 96) {
                EXPECT_NEAR(Twips::Left(*form->cmdExit()), Twips::Width(*form) - 1505,
                            Twips::PerPixelX());
                EXPECT_NEAR(form->cmdExit()->x() - form->cmdHelp()->x(), Twips::ToPixelsX(1305), 1);
                if (width == narrowest) {
                    EXPECT_NEAR(Twips::Top(*form->line1()), 840, Twips::PerPixelY());
                    EXPECT_NEAR(Twips::Top(grid()), 960, Twips::PerPixelY());
                }
            }
            EXPECT_GT(grid().height(), 0);
        }
        FormRegistry::Reset();
        RegisterApplicationWindows();
    }
}

TEST_F(StartLayoutTest, PressReleaseAndHoverFaces) {
    start();
    const struct {
        ImageButton* button;
        int normal, pressed, hover;
    } faces[] = {
        {form->cmdEdit(), 7, 8, 18},
        {form->cmdUpdate(), 9, 10, 19},
        {form->cmdHelp(), 11, 12, 20},
        {form->cmdExit(), 13, 14, 21},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.button->objectName().toStdString());
        moveOver(f.button);
        EXPECT_EQ(faceOf(f.button), f.hover);
        for (const auto& other : faces)
            if (other.button != f.button) {
                EXPECT_EQ(faceOf(other.button), other.normal);
            }
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                          Qt::RightButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(f.button, &press);
        EXPECT_EQ(faceOf(f.button), f.pressed);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                            Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(f.button, &release);
        EXPECT_EQ(faceOf(f.button), f.normal);
    }
    // A move that reaches the background over a label leaves the hover face;
    // the bare background restores it.
    moveOver(form->cmdHelp());
    const QPoint overLabel = form->lblName()->geometry().center();
    QMouseEvent labelMove(QEvent::MouseMove, overLabel,
                          form->centralWidget()->mapToGlobal(overLabel), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(form->centralWidget(), &labelMove);
    EXPECT_EQ(faceOf(form->cmdHelp()), 20);
    moveOver(form->centralWidget());
    EXPECT_EQ(faceOf(form->cmdHelp()), 11);
}

// The image buttons work from the keyboard: they take the focus, a key
// presses while held, and its release clicks; other keys do nothing.
TEST(ImageButtonTest, SpaceEnterAndReturnPressAndClick) {
    QWidget window;
    auto* button = new ImageButton(&window);
    auto* other = new ImageButton(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(button->hasFocus());
        QSignalSpy downs(button, &ImageButton::MouseDown);
        QSignalSpy ups(button, &ImageButton::MouseUp);
        QSignalSpy clicks(button, &ImageButton::Click);
        QTest::keyPress(button, key);
        EXPECT_EQ(downs.count(), 1);
        EXPECT_EQ(clicks.count(), 0);
        QTest::keyRelease(button, key);
        EXPECT_EQ(ups.count(), 1);
        EXPECT_EQ(clicks.count(), 1);
        QTest::keyClick(button, Qt::Key_A);
        EXPECT_EQ(clicks.count(), 1);
        // A key pressed here and released after the focus moved clicks nothing.
        QTest::keyPress(button, key);
        other->setFocus(Qt::TabFocusReason);
        QTest::keyRelease(other, key);
        EXPECT_EQ(ups.count(), 2);
        EXPECT_EQ(clicks.count(), 1);
    }
}

// Reached by Tab, a picture button shows its focus as a clear ring just
// outside its picture and leaves the picture as it is; the ring goes with
// the focus.
TEST_F(StartLayoutTest, AFocusedPictureButtonDrawsAClearRingOutsideItsPicture) {
    start();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    for (ImageButton* button : {form->cmdEdit(), form->cmdExit()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        form->fgFlexGrid()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage plain = testing::GrabAround(*button);
        for (int tabs = 0; tabs < 30 && !button->hasFocus(); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        QApplication::processEvents();
        const auto focused = testing::CompareAround(plain, testing::GrabAround(*button));
        EXPECT_GE(focused.bandChanged, 0.5);
        EXPECT_TRUE(focused.insideSame);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        const auto left = testing::CompareAround(plain, testing::GrabAround(*button));
        EXPECT_EQ(left.bandChanged, 0.0);
    }
}

// Help from the keyboard shows the pressed face while held and does what
// Help does.
TEST_F(StartLayoutTest, HelpByKeyboardPressesItsFaceAndShowsTheGuide) {
    start();
    sWizardStep.clear();
    form->cmdHelp()->setFocus(Qt::TabFocusReason);
    QTest::keyPress(form->cmdHelp(), Qt::Key_Space);
    EXPECT_EQ(faceOf(form->cmdHelp()), 12);
    QTest::keyRelease(form->cmdHelp(), Qt::Key_Space);
    EXPECT_EQ(faceOf(form->cmdHelp()), 11);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
}

TEST_F(StartLayoutTest, UpdatesAvailablePictureSurvivesHoversUntilUpdateIsPressed) {
    start();
    form->SetUpdateButtonState(true);
    EXPECT_EQ(faceOf(form->cmdUpdate()), 22);
    EXPECT_TRUE(form->lblupdate()->isVisible());
    EXPECT_NEAR(Twips::Left(*form->lblupdate()),
                Twips::Left(*form->cmdUpdate()) - (2895 - Twips::Width(*form->cmdUpdate())) / 2,
                20);

    for (QWidget* over :
         std::initializer_list<QWidget*>{form->cmdEdit(), form->cmdHelp(), form->cmdExit(),
                                         form->cmdUpdate(), form->centralWidget()}) {
        moveOver(over);
        EXPECT_EQ(faceOf(form->cmdUpdate()), 22) << over->objectName().toStdString();
        EXPECT_TRUE(form->lblupdate()->isVisible()) << over->objectName().toStdString();
    }
    // A resize leaves the notice where it was put.
    const QPoint notice = form->lblupdate()->pos();
    form->SetWindowState(vbNormal);
    form->resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(form->lblupdate()->pos(), notice);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->cmdUpdate(), &press);
    EXPECT_FALSE(form->lblupdate()->isVisible());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(200, 200), QPointF(200, 200),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->cmdUpdate(), &release);
    EXPECT_EQ(faceOf(form->cmdUpdate()), 9);
}

TEST_F(StartLayoutTest, HoverOverNextOrBackDropsTheUpdatesAvailablePicture) {
    start();
    for (ImageButton* over : {form->cmdNext(), form->cmdBack()}) {
        form->SetUpdateButtonState(true);
        moveOver(over);
        EXPECT_EQ(faceOf(form->cmdUpdate()), 9) << over->objectName().toStdString();
    }
    EXPECT_FALSE(form->lblupdate()->isVisible()) << "Back hides the notice";
}

TEST_F(StartLayoutTest, FirstActivationChecksForUpdatesOnce) {
    TinyHttpServer server;
    const QByteArray serverManifest = R"(<?xml version="1.0"?>
<!DOCTYPE NimbrelServer [
<!ELEMENT NimbrelServer (Group*)>
<!ELEMENT Group (File*)>
<!ATTLIST Group Name CDATA #IMPLIED>
<!ELEMENT File (FileName)>
<!ATTLIST File ID ID #REQUIRED Version CDATA #IMPLIED>
<!ELEMENT FileName (#PCDATA)>
]>
<NimbrelServer><Group Name="Programs"><File ID="KorvelV3" Version="3.2"><FileName>KorvelV3.zip</FileName></File></Group></NimbrelServer>
)";
    server.serve(QStringLiteral("/NimbrelServer.xml"), serverManifest);
    // The notice trusts only what the server's signed listing vouches for.
    ListingSigner signer;
    signing::SetTrustedKeys({signer.publicKey()});
    const struct KeysBack {
        ~KeysBack() { signing::ResetTrustedKeys(); }
    } keysBack;
    server.serve(QStringLiteral("/NimbrelServer.xml.sig"),
                 signer.signedListing(
                     ListingSigner::body(serverManifest, {{"KorvelV3.zip", "new program"}})));
    QFile local(path("NimbrelLocal.xml"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    QByteArray manifest = local.readAll();
    local.close();
    manifest.replace("http://127.0.0.1:8088/nimbrel/NimbrelServer.xml",
                     server.url(QStringLiteral("/NimbrelServer.xml")).toUtf8());
    WriteFile(path("NimbrelLocal.xml"), manifest);

    bUpdateChecked = false;
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTRY_VERIFY(bUpdateChecked);
    EXPECT_EQ(server.requestCount(), 2) << "the manifest and its listing";
    EXPECT_EQ(faceOf(form->cmdUpdate()), 22);
    EXPECT_TRUE(form->lblupdate()->isVisible());

    form->Hide();
    form->Show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QApplication::processEvents();
    EXPECT_EQ(server.requestCount(), 2);
}

} // namespace
} // namespace korvel::test
