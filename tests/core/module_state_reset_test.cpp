#include "app/core/ModuleState.h"
#include "platform/common/Twips.h"
#include "platform/dialogs/MsgBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace korvel {
namespace {

// A test that changes a process-wide switch of a layer and ends early leaves
// the next test the same start as any other: the reset puts the switches back.
TEST(ModuleStateResetTest, TheLayersSwitchesGoBackToTheirStart) {
    const double screenDpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    ASSERT_NE(screenDpi, 137.0);
    Twips::SetDpiOverride(137);
    SetMsgBoxDefaultTitle(QStringLiteral("Another program"));
    ASSERT_EQ(Twips::LogicalDpiX(), 137.0);

    ResetModuleState();
    EXPECT_EQ(Twips::LogicalDpiX(), screenDpi);
    EXPECT_EQ(Twips::LogicalDpiY(), QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    EXPECT_EQ(MsgBoxDefaultTitle(), QStringLiteral("KorvelV3"));
}

} // namespace
} // namespace korvel
