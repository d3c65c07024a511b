/*
 * Tests the start window's handling of locales and update checks. The cases cover a locale folder
 * whose name differs in case from the stored locale and has no logo, a missing logo at startup, an
 * update utility that cannot be launched, and an update server that never answers. They also check
 * the order in which the splash window and message boxes appear. Each test prepares files under
 * the fixture's folder, then calls start() or Main() and inspects the form, the path globals and
 * the message boxes recorded in shown.
 */
#include "StartFixture.h"

#include "TinyHttpServer.h"
#include "platform/forms/EndProgram.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>

namespace korvel::test {
namespace {

class StartLocaleUpdateTest : public StartWindowTest {
protected:
    // Gives the position of the button's current picture in the imgSelect list, so a test can tell
    // which face an image button shows by its index.
    int faceOf(ImageButton* button) { return form->imgSelect()->IndexOf(button->Picture()); }
    // The second locale as an unpacked package may leave it: a folder name in
    // mixed case and no logo.
    void unpackSecondLocaleInMixedCase() {
        ASSERT_TRUE(QDir().rename(path("Locales/VARDEN_UK"), path("Locales/Varden_Uk")));
        QFile::remove(path("Locales/Varden_Uk/Images/logo.gif"));
    }
    void pointLocalManifestAt(const QString& url) {
        QFile local(path("NimbrelLocal.xml"));
        ASSERT_TRUE(local.open(QIODevice::ReadOnly));
        QByteArray manifest = local.readAll();
        local.close();
        // Replaces every occurrence of the fixed local server address with the given URL; a
        // manifest without that exact address is written back unchanged.
        manifest.replace("http://127.0.0.1:8088/nimbrel/NimbrelServer.xml", url.toUtf8());
        WriteFile(path("NimbrelLocal.xml"), manifest);
    }
};

TEST_F(StartLocaleUpdateTest, ASwitchToAMixedCaseLocaleWithoutLogoIsWhole) {
    unpackSecondLocaleInMixedCase();
    start();
    ASSERT_FALSE(form->imgLogo()->pixmap().isNull()) << "USA has its logo";
    clickListEntry(form->cmbLocale(), QStringLiteral("VARDEN_UK"));

    EXPECT_EQ(form->lbLocale()->text(), QStringLiteral("VARDEN_UK"));
    // The stored option keeps the list's upper-case spelling, while the path globals below carry
    // the folder's mixed-case name as found on disk.
    EXPECT_EQ(option("Locale"), QStringLiteral("VARDEN_UK"));
    EXPECT_EQ(sLocaleSubPath, QStringLiteral("/Locales/Varden_Uk"));
    EXPECT_EQ(sImagesPath, path("Locales/Varden_Uk/Images"));
    EXPECT_EQ(sLocaleTemplatePath, path("Locales/Varden_Uk/KorvelVardenUK.xml"));
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath) << "the start window restarted";
    // Compares the loaded document's ProductLines with a fresh load of the new template, so the
    // window must have reloaded rather than kept the previous locale's data.
    EXPECT_EQ(xmlDoc.documentElement().selectSingleNode(QStringLiteral("ProductLines")).xml(), [&] {
        xml::Document varden = NewValidatingDocument();
        EXPECT_TRUE(varden.load(sLocaleTemplatePath));
        return varden.documentElement().selectSingleNode(QStringLiteral("ProductLines")).xml();
    }()) << "the document is the new locale's template";
    EXPECT_TRUE(form->imgLogo()->pixmap().isNull()) << "no logo, no old logo either";
    EXPECT_FALSE(form->cmbLocale()->isVisible());
    EXPECT_TRUE(shown.empty());

    // And back: the stored upper-case name finds the folder again at the next start.
    EXPECT_TRUE(fnLocaleHasTemplate(option("Locale")));
}

TEST_F(StartLocaleUpdateTest, AStartWindowWithoutLogoStillFillsItsLists) {
    QFile::remove(path("Locales/USA/Images/logo.gif"));
    start();
    // The streamed message is evaluated only when the expectation fails, so shown.front() is
    // reached only when shown holds an entry.
    EXPECT_TRUE(shown.empty()) << shown.front().prompt.toStdString();
    EXPECT_EQ(form->cmbLocale()->count(), 2);
    EXPECT_GT(form->cmbProductLine()->count(), 0);
    EXPECT_GT(grid().Rows(), 1);
}

TEST_F(StartLocaleUpdateTest, AnUpdateUtilityThatDoesNotStartIsReportedAndTheWindowStays) {
    WriteFile(path("nimbrel"), "#!/bin/sh\n");
    // Owner read and write only: the script exists but cannot be executed, so starting the update
    // utility fails.
    QFile::setPermissions(path("nimbrel"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    start();
    form->cmdUpdate_Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("cmdUpdate error ")))
        << shown[0].prompt.toStdString();
    EXPECT_EQ(frmFirst::Loaded(), form);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(StartLocaleUpdateTest, ASilentServerDoesNotHoldUpTheWindow) {
    TinyHttpServer server;
    server.silence(QStringLiteral("/NimbrelServer.xml"));
    pointLocalManifestAt(server.url(QStringLiteral("/NimbrelServer.xml")));
    // Cleared before start so that a later true would show the check completed; the test expects
    // it to stay false while the server holds the request.
    bUpdateChecked = false;
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Waits until the check has reached the server, so the window is exercised while that request
    // is still open.
    QTRY_COMPARE(server.requestCount(), 1);
    EXPECT_FALSE(bUpdateChecked) << "the window went on while the server is silent";

    // Meanwhile the window takes input.
    clickListEntry(form->cmbLocale(), QStringLiteral("VARDEN_UK"));
    EXPECT_EQ(form->lbLocale()->text(), QStringLiteral("VARDEN_UK"));
    EXPECT_EQ(faceOf(form->cmdUpdate()), 9);
    EXPECT_FALSE(form->lblupdate()->isVisible());
}

TEST_F(StartLocaleUpdateTest, TheSplashIsGoneBeforeTheLocaleTemplatesReport) {
    setOption("Locale", QStringLiteral("USA"));
    WriteFile(path("Locales/USA/KorvelUSA.xml"), "<broken");
    std::vector<bool> splashShown;
    // Records, for each message box, whether the splash form is loaded and visible at that moment,
    // and answers OK.
    SetMsgBoxResponder([&](const MsgBoxCall&) {
        const Form* splash = FormRegistry::Find(QStringLiteral("frmSplash"));
        splashShown.push_back(splash && splash->isVisible());
        return static_cast<int>(vbOK);
    });
    EXPECT_THROW(Main(), ProgramEnded);
    // Exactly one message box appeared, and the splash was already hidden when it did.
    EXPECT_EQ(splashShown, std::vector<bool>{false});
}

TEST_F(StartLocaleUpdateTest, AnyMessageBoxMakesTheSplashStepAside) {
    // Gives the splash an image folder before it is loaded.
    sImagesPath = path("Locales/USA/Images");
    Form* splash = FormRegistry::Load(QStringLiteral("frmSplash"));
    ASSERT_NE(splash, nullptr);
    splash->Show();
    ASSERT_TRUE(splash->isVisible());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("KorvelV3"), QStringLiteral("message"));
    // The box is created directly with QMessageBox rather than through the program's message
    // calls, yet showing it must still hide the splash.
    box.show();
    EXPECT_FALSE(splash->isVisible());
    box.hide();
    splash->Unload();
}

} // namespace
} // namespace korvel::test
