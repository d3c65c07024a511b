/*
 * Runs the guide with the real start window frmFirst registered and shown, as at program start. It
 * checks the guide's window icon for each locale and what Previous Step does on a document opened
 * from there. SetUp resets FormRegistry, registers the application windows and fills the global
 * title, locale folder and update flag. start() must run before openSample. It stores the locale
 * setting, loads app info and the locale template into the global paths and xmlDoc, sets the step
 * to N1 and shows frmFirst.
 */
#include "WizardFixture.h"

#include "app/AppRegistry.h"
#include "app/start/frmFirst.h"
#include "platform/common/Picture.h"

#include <QLabel>

namespace korvel::test {
namespace {

// The guide with the real start window behind it, as the program starts them.
class GuideWithStartWindowTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        FormRegistry::Reset();
        RegisterApplicationWindows();
        sAppTitle = QStringLiteral("Korvel");
        sLocalesFolder = QStringLiteral("/Locales/");
        bUpdateChecked = true;
    }
    frmFirst* start(const QString& locale) {
        SaveSetting(SettingsAppName(), QStringLiteral("Options"), QStringLiteral("Locale"), locale);
        const QString current = fnGetLocale();
        EXPECT_TRUE(fnLoadAppInfo());
        sLocaleSubPath = sLocalesFolder + current;
        sLocaleTemplatePath = fnFindTemplateFile(appPath() + sLocaleSubPath);
        sImagesPath = appPath() + sLocaleSubPath + QStringLiteral("/Images");
        sLocalePath = appPath() + sLocaleSubPath;
        lStartScreen = 1;
        sWizardStep = QStringLiteral("N1");
        sXMLFilePath = sLocaleTemplatePath;
        EXPECT_TRUE(fnLoadXMLDocument(sXMLFilePath));
        frmFirst* form = FormRegistry::Load<frmFirst>(QStringLiteral("frmFirst"));
        form->Show();
        QApplication::processEvents();
        return form;
    }
    // QIcon has no equality, so icons are compared as rendered 32×32 images.
    static QImage iconImage(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }
};

TEST_F(GuideWithStartWindowTest, IconFollowsTheLocaleName) {
    for (const char* locale : {"USA", "VARDEN_UK"}) {
        SCOPED_TRACE(locale);
        start(QString::fromLatin1(locale));
        openSample();
        frmWiz* guide = guideAt("N3");
        ASSERT_NE(guide, nullptr);
        // Locales whose name contains VARDEN expect vdicon.ico and all others icon.ico, both read
        // from the locale's Images folder.
        const QString other = QString::fromLatin1(locale).contains(QLatin1String("VARDEN"))
                                  ? QStringLiteral("/vdicon.ico")
                                  : QStringLiteral("/icon.ico");
        EXPECT_EQ(iconImage(guide->windowIcon()),
                  iconImage(QIcon(Picture::LoadFromFile(sImagesPath + other).Pixmap())));
        // Resets the registry between locales, so the next start() loads a fresh frmFirst.
        FormRegistry::Reset();
        RegisterApplicationWindows();
    }
}

// The tips setting is "0", under which N1 is shown. Previous Step on N3 with saved work closes the
// editor and shows frmFirst again. It sets start screen 1 and leaves the guide visible at N1.
TEST_F(GuideWithStartWindowTest, PreviousStepOnAnOpenedDocumentReturnsToThePanelTable) {
    setTips("0");
    frmFirst* form = start(QStringLiteral("USA"));
    openSample();
    form->Hide();
    frmWiz* guide = guideAt("N3");
    editor->bSaved = true;
    click(guide->cmdPreviousStep());
    QApplication::processEvents();
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->lblStepName()->text(), QStringLiteral("Step 1: Choose a panel"));
}

} // namespace
} // namespace korvel::test
