/*
 * Tests the shared helpers that the controls build on: twip conversion and placement, colour
 * values and system colours, pictures and their sizes, the image list, the string table, and mouse
 * button and shift masks. Tests that change the DPI override hold a DpiGuard, so later tests see
 * the screen's own DPI again. The string table is process-wide state, so its test clears it before
 * and after. Raised errors are checked by number through ErrorNumberOf.
 */
#include "ControlsTestSupport.h"
#include "platform/common/Colors.h"
#include "platform/common/Picture.h"
#include "platform/common/StringTable.h"
#include "platform/common/Twips.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/KeyCodes.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using korvel::Colors;
using korvel::ImageList;
using korvel::Picture;
using korvel::StringTable;
using korvel::Twips;
using korvel::testing::ErrorNumberOf;

namespace {

// Restores the screen's DPI after a test that sets another.
struct DpiGuard {
    // An override of 0 returns to the screen's DPI; the end of ConvertsWithTheLogicalDpi shows the
    // offscreen screen then gives 15 twips a pixel.
    ~DpiGuard() { Twips::SetDpiOverride(0); }
};

// Each call makes a new picture, even at the same size, so two results never compare equal; the
// identity tests depend on that.
Picture Solid(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::darkBlue);
    return Picture::FromPixmap(pixmap);
}

} // namespace

TEST(ControlsTwips, ConvertsWithTheLogicalDpi) {
    DpiGuard guard;
    struct Case {
        double dpi;
        double perPixel;
        double twips;
        int pixels;
    };
    // Twips per pixel is 1440 / dpi: 96 gives 15, 120 gives 12, 144 gives 10. Pixels round to
    // nearest: 250 / 15 = 16.67 gives 17, 7 / 15 = 0.47 gives 0, 2500 / 10 = 250.
    for (const Case& c : {Case{96, 15, 1440, 96}, Case{96, 15, 250, 17}, Case{120, 12, 1440, 120},
                          Case{144, 10, 2500, 250}, Case{96, 15, 7, 0}}) {
        Twips::SetDpiOverride(c.dpi);
        EXPECT_DOUBLE_EQ(Twips::PerPixelX(), c.perPixel) << c.dpi;
        EXPECT_DOUBLE_EQ(Twips::PerPixelY(), c.perPixel) << c.dpi;
        EXPECT_EQ(Twips::ToPixelsX(c.twips), c.pixels) << c.dpi << " dpi, " << c.twips << " twips";
        EXPECT_EQ(Twips::ToPixelsY(c.twips), c.pixels) << c.dpi << " dpi, " << c.twips << " twips";
        // dpi pixels are one inch at that DPI, so they always come to 1440 twips.
        EXPECT_DOUBLE_EQ(Twips::FromPixelsX(c.dpi), 1440.0);
    }
    Twips::SetDpiOverride(0);
    // The offscreen screen is a 96 DPI screen.
    EXPECT_DOUBLE_EQ(Twips::PerPixelX(), 15.0);
}

TEST(ControlsTwips, PlacesWidgetsInTwips) {
    QWidget parent;
    QWidget child(&parent);
    // No guard is set here, so the screen's 96 DPI applies (15 twips a pixel): 150, 300 and 1500
    // become 10, 20 and 100. The negative height -60 comes out as 0.
    Twips::Move(child, 150, 300, 1500, -60);
    EXPECT_EQ(child.geometry(), QRect(10, 20, 100, 0));
    Twips::SetWidth(child, 3000);
    Twips::SetTop(child, 45);
    EXPECT_DOUBLE_EQ(Twips::Width(child), 3000);
    EXPECT_DOUBLE_EQ(Twips::Top(child), 45);
    EXPECT_DOUBLE_EQ(Twips::Left(child), 150);
}

TEST(ControlsColors, FixedColoursAreBlueGreenRed) {
    // The value is laid out as 0x00BBGGRR, so 0x0000FF is pure red and 0x00C0FFFF is R=FF, G=FF,
    // B=C0.
    EXPECT_EQ(Colors::ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(Colors::ToQColor(0x00C0FFFF), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(Colors::ToQColor(16777215), QColor(255, 255, 255));
    // Both directions use the same layout: red 0x12, green 0x34 and blue 0x56 pack as 0x563412.
    EXPECT_EQ(Colors::FromRgb(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(Colors::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

TEST(ControlsColors, SystemColoursFollowThePalette) {
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    palette.setColor(QPalette::Base, QColor(7, 8, 9));
    EXPECT_EQ(Colors::ToQColor(Colors::ButtonFace, palette), QColor(1, 2, 3));
    // A value with the high bit 0x80000000 names a system colour; this test shows 0x80000012 takes
    // the palette's ButtonText colour.
    EXPECT_EQ(Colors::ToQColor(0x80000012, palette), QColor(4, 5, 6));
    EXPECT_EQ(Colors::ToQColor(Colors::WindowBackground, palette), QColor(7, 8, 9));
    // The grey of text that is not included reads differently from button text.
    EXPECT_NE(Colors::ToQColor(Colors::InactiveBorder), Colors::ToQColor(Colors::ButtonText));
}

TEST(ControlsColors, RefusesValuesThatAreNoColour) {
    // 0x01000000 sets a high byte other than 0 or 0x80, and 0x80000019 is one past 0x80000018, the
    // last system index accepted below. Check raises error 380 for each.
    for (korvel::OleColor bad : {0x01000000u, 0x80000019u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(Colors::IsValid(bad)) << bad;
        EXPECT_EQ(ErrorNumberOf([&] { Colors::Check(bad); }), 380) << bad;
    }
    for (korvel::OleColor good : {0x0u, 0xFFFFFFu, 0x80000000u, 0x80000018u})
        EXPECT_TRUE(Colors::IsValid(good)) << good;
}

TEST(ControlsPicture, HandlesShareOnePictureAndCompareByIdentity) {
    const Picture a = Solid(14, 14);
    const Picture copy = a;
    // It holds the same pixels but is a new picture, so it is unequal. Two null pictures do
    // compare equal.
    const Picture lookalike = Picture::FromPixmap(a.Pixmap());
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(lookalike == a);
    EXPECT_TRUE(Picture() == Picture());
    EXPECT_TRUE(Picture().IsNull());
}

TEST(ControlsPicture, SizeIsHimetricFromPixelsAndScaledBy175) {
    DpiGuard guard;
    Twips::SetDpiOverride(96);
    const Picture select = Solid(87, 35);
    EXPECT_EQ(select.PixelWidth(), 87);
    // The size in HIMETRIC is pixels * 2540 / dpi, rounded to nearest. The scaled size divides
    // that by 1.75.
    EXPECT_EQ(select.Width(), 2302); // 87 * 2540 / 96 = 2301.9
    EXPECT_EQ(select.Height(), 926); // 35 * 2540 / 96 = 926.04
    EXPECT_DOUBLE_EQ(select.ScaledWidth(), 2302 / 1.75);
    EXPECT_DOUBLE_EQ(select.ScaledHeight(), 926 / 1.75);
    Twips::SetDpiOverride(120);
    // 120 pixels at 120 DPI is one inch, which is 2540 HIMETRIC.
    EXPECT_EQ(Solid(120, 12).Width(), 2540);
    EXPECT_EQ(Picture().Width(), 0);
}

// A picture drawn at a screen's device pixel ratio is as large as its
// logical size says, whatever its pixel count.
TEST(ControlsPicture, APictureDrawnForAHighDensityScreenKeepsItsLogicalSize) {
    DpiGuard guard;
    Twips::SetDpiOverride(96);
    for (qreal ratio : {1.0, 1.5, 2.0}) {
        // At ratio 1.5 the pixmap is 131 x 53 device pixels (87 * 1.5 = 130.5 rounds up), yet
        // PixelWidth and Width still report the 87 logical pixels.
        QPixmap dense(QSize(87, 35) * ratio);
        dense.setDevicePixelRatio(ratio);
        dense.fill(Qt::white);
        const Picture picture = Picture::FromPixmap(dense);
        EXPECT_EQ(picture.PixelWidth(), 87) << ratio;
        EXPECT_EQ(picture.PixelHeight(), 35) << ratio;
        EXPECT_EQ(picture.Width(), Solid(87, 35).Width()) << ratio;
        EXPECT_EQ(picture.Pixmap().width(), qRound(87 * ratio)) << ratio;
    }
    // A canvas has the screens' own ratio.
    const QPixmap canvas = Picture::Canvas(10, 4, Qt::white);
    EXPECT_EQ(canvas.devicePixelRatio(), qApp->devicePixelRatio());
    EXPECT_EQ(canvas.deviceIndependentSize().toSize(), QSize(10, 4));
}

TEST(ControlsPicture, LoadsFilesAndReportsBadOnes) {
    QTemporaryDir dir;
    const QString good = dir.filePath("logo.gif");
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // If no GIF writer is available the image is written as PNG under the .gif name; the test
    // expects loading to succeed either way.
    ASSERT_TRUE(image.save(good, "GIF") || image.save(good, "PNG"));
    const Picture picture = Picture::LoadFromFile(good);
    EXPECT_EQ(picture.PixelWidth(), 20);
    EXPECT_EQ(picture.PixelHeight(), 10);

    // A missing file raises 53; a file whose contents are not a picture raises 481.
    EXPECT_EQ(ErrorNumberOf([&] { Picture::LoadFromFile(dir.filePath("missing.jpg")); }), 53);
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_EQ(ErrorNumberOf([&] { Picture::LoadFromFile(junk.fileName()); }), 481);
}

TEST(ControlsImageList, PositionsFromOneGiveTheSamePictureEveryTime) {
    ImageList list;
    const Picture first = Solid(87, 35);
    const Picture second = Solid(87, 35);
    // Add returns the 1-based position of the new picture. Item returns the same handle on every
    // call, so repeated lookups compare equal.
    EXPECT_EQ(list.Add(first), 1);
    EXPECT_EQ(list.Add(second, "Select_Down"), 2);
    EXPECT_TRUE(list.Item(1) == first);
    EXPECT_TRUE(list.Item(1) == list.Item(1));
    EXPECT_FALSE(list.Item(1) == list.Item(2));
    EXPECT_TRUE(list.Item("Select_Down") == second);
    EXPECT_EQ(list.IndexOf(second), 2);
    // IndexOf matches by identity, so a copy with equal pixels is not found and gives 0.
    EXPECT_EQ(list.IndexOf(Picture::FromPixmap(second.Pixmap())), 0);
    EXPECT_EQ(list.ImageWidth(), 87);
    EXPECT_EQ(ErrorNumberOf([&] { list.Item(0); }), korvel::controlerrors::IndexOutOfBounds);
    EXPECT_EQ(ErrorNumberOf([&] { list.Item(3); }), korvel::controlerrors::IndexOutOfBounds);
    EXPECT_EQ(ErrorNumberOf([&] { list.Item("nothing"); }), korvel::controlerrors::ElementNotFound);
    // A repeated key is refused, and Count below shows the list is unchanged.
    EXPECT_EQ(ErrorNumberOf([&] { list.Add(Solid(1, 1), "Select_Down"); }),
              korvel::controlerrors::KeyNotUnique);
    EXPECT_EQ(list.Count(), 2);
    // An index of 1 inserts at the front, so the first picture moves to position 2.
    list.Add(Solid(2, 2), {}, 1);
    EXPECT_TRUE(list.Item(2) == first);
}

TEST(ControlsStringTable, LooksTextsUpByNumber) {
    StringTable::Clear();
    // Registering the same number again with the same text is accepted.
    StringTable::Register({{1034, "Back"}, {1118, "New"}});
    StringTable::Register(1034, "Back"); // another window using the same text
    EXPECT_EQ(StringTable::LoadResString(1118), "New");
    EXPECT_TRUE(StringTable::Contains(1034));
    // An unknown number raises 326.
    EXPECT_EQ(ErrorNumberOf([] { StringTable::LoadResString(9999); }), 326);
    // A number given a second, different text is refused and changes nothing.
    EXPECT_EQ(ErrorNumberOf([] {
                  // The whole batch is refused with 457 when any number already has a different
                  // text: 1119 is not added either, as the checks below confirm. Two different
                  // texts for one number inside a single batch are refused the same way.
                  StringTable::Register({{1119, "Open"}, {1034, "Forward"}});
              }),
              457);
    EXPECT_EQ(ErrorNumberOf([] { StringTable::Register({{1200, "A"}, {1200, "B"}}); }), 457);
    EXPECT_EQ(StringTable::LoadResString(1034), "Back");
    EXPECT_FALSE(StringTable::Contains(1119));
    EXPECT_FALSE(StringTable::Contains(1200));
    StringTable::Clear();
}

// Every control reports buttons and shift state through these numbers; the
// handlers test them as sums of masks.
TEST(ControlsKeyCodes, MouseButtonsAndShiftStateAreSumsOfMasks) {
    using korvel::KeyCodes;
    // The masks are left 1, right 2 and middle 4. The back and forward buttons add nothing.
    const struct {
        Qt::MouseButtons buttons;
        int expected;
    } buttons[] = {
        {Qt::NoButton, 0},
        {Qt::LeftButton, 1},
        {Qt::RightButton, 2},
        {Qt::MiddleButton, 4},
        {Qt::LeftButton | Qt::RightButton, 3},
        {Qt::LeftButton | Qt::MiddleButton | Qt::RightButton, 7},
        {Qt::BackButton, 0},
        {Qt::ForwardButton | Qt::RightButton, 2},
    };
    for (const auto& c : buttons)
        EXPECT_EQ(KeyCodes::ButtonOf(c.buttons), c.expected) << c.buttons.toInt();
    // The masks are Shift 1, Control 2 and Alt 4. Meta and keypad modifiers add nothing.
    const struct {
        Qt::KeyboardModifiers modifiers;
        int expected;
    } shifts[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::ShiftModifier | Qt::AltModifier, 5},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {Qt::MetaModifier | Qt::KeypadModifier, 0},
    };
    for (const auto& c : shifts)
        EXPECT_EQ(KeyCodes::ShiftOf(c.modifiers), c.expected) << c.modifiers.toInt();
}
