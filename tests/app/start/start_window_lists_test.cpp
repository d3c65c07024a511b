/*
 * Tests how the start window fills its locale and product-line lists and how it reacts to them.
 * Each test prepares settings or rewrites a locale template in the fixture's folder, then calls
 * start() to load the window. It then checks the lists, labels, stored options, global paths and
 * the grid's first cell, which shows the chosen product line's first group. Clicks go through
 * clickListEntry or QTest, and messages are collected in shown. Tests that loop reset the form
 * registry and register the windows again, so each pass loads a new window.
 */
#include "StartFixture.h"

#include "platform/common/StringTable.h"
#include "platform/forms/EndProgram.h"

#include <QFile>
#include <QLabel>

namespace korvel::test {
namespace {

class StartWindowListsTest : public StartWindowTest {};

TEST_F(StartWindowListsTest, LoadShowsTitleVersionLocalesAndTheFirstPanelTable) {
    start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Korvel"));
    // The name label joins the title and the version text with no space between them.
    EXPECT_EQ(form->lblName()->text(), QStringLiteral("KorvelVersion 3.1.1"));
    EXPECT_EQ(form->cmdExit()->toolTip(), QStringLiteral("Exit"));
    EXPECT_EQ(form->cmdEdit()->toolTip(),
              QStringLiteral("Open an Existing Specification Template"));
    EXPECT_FALSE(form->imgLogo()->pixmap().isNull());
    EXPECT_EQ(form->WindowState(), vbMaximized);
    EXPECT_FALSE(form->cmdNext()->isVisible());
    EXPECT_FALSE(form->cmdBack()->isVisible());

    QStringList locales;
    for (int i = 0; i < form->cmbLocale()->count(); ++i)
        locales << form->cmbLocale()->item(i)->text();
    // The locales are sorted before the comparison, so the test does not depend on the order in
    // which they are listed.
    locales.sort();
    EXPECT_EQ(locales, (QStringList{"USA", "VARDEN_UK"}));
    // ListText gives the selected entry; the label repeats it while the list itself stays hidden.
    EXPECT_EQ(frmFirst::ListText(form->cmbLocale()), QStringLiteral("USA"));
    EXPECT_EQ(form->lbLocale()->text(), QStringLiteral("USA"));
    EXPECT_FALSE(form->cmbLocale()->isVisible());

    ASSERT_EQ(form->cmbProductLine()->count(), 2);
    EXPECT_EQ(form->cmbProductLine()->item(0)->text(), QStringLiteral("Fire Alarm Systems"));
    EXPECT_EQ(form->cmbProductLine()->item(1)->text(), QStringLiteral("Nurse Call Systems"));
    // The selection from code ran the click handling: label, setting and table.
    EXPECT_EQ(form->lblProductLine()->text(), QStringLiteral("Fire Alarm Systems"));
    EXPECT_EQ(option("ProductLine"), QStringLiteral("Fire Alarm Systems"));
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
}

// A stored product line is matched exactly, case and spaces included. If it does not match, or is
// empty, the first entry is chosen and written back over the stored value.
TEST_F(StartWindowListsTest, StoredProductLineIsChosenOnlyWhenItMatchesExactly) {
    const struct {
        const char* stored;
        const char* chosen;
        const char* firstGroup;
    } cases[] = {
        {"Nurse Call Systems", "Nurse Call Systems", "Master Stations"},
        {"nurse call systems", "Fire Alarm Systems", "Addressable Panels"},
        {"Nurse Call Systems ", "Fire Alarm Systems", "Addressable Panels"},
        {"", "Fire Alarm Systems", "Addressable Panels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setOption("ProductLine", QString::fromUtf8(c.stored));
        start();
        EXPECT_EQ(frmFirst::ListText(form->cmbProductLine()), QString::fromUtf8(c.chosen));
        EXPECT_EQ(form->lblProductLine()->text(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(option("ProductLine"), QString::fromUtf8(c.chosen));
        EXPECT_EQ(grid().TextMatrix(0, 0), QString::fromUtf8(c.firstGroup));
        // Clearing the forms and registering them again lets the next start() load a fresh window
        // with the next stored value.
        FormRegistry::Reset();
        RegisterApplicationWindows();
    }
}

TEST_F(StartWindowListsTest, StoredLocaleIsChosenAndTheBrandDecidesIconAndDatasheetPrefix) {
    setOption("Locale", QStringLiteral("VARDEN_UK"));
    start();
    EXPECT_EQ(frmFirst::ListText(form->cmbLocale()), QStringLiteral("VARDEN_UK"));
    EXPECT_EQ(form->lbLocale()->text(), QStringLiteral("VARDEN_UK"));
    // This brand uses a relative datasheet folder and no CD folder, while USA below uses a web
    // prefix.
    EXPECT_EQ(sDatasheetPath, QStringLiteral("Datasheets/"));
    EXPECT_TRUE(sCDDatasheetFolder.isEmpty());
    // The icons are compared as rendered 32-pixel images, because QIcon has no value comparison.
    const QImage varden = QIcon(path("Locales/VARDEN_UK/Images/vdicon.ico")).pixmap(32).toImage();
    EXPECT_EQ(form->windowIcon().pixmap(32).toImage(), varden);

    // Another locale, chosen in the list: setting, paths, template and prefix follow.
    clickListEntry(form->cmbLocale(), QStringLiteral("USA"));
    // Switching the locale rewrites the stored setting and every path derived from it; the XML
    // file path then points at the new template.
    EXPECT_EQ(option("Locale"), QStringLiteral("USA"));
    EXPECT_EQ(sLocaleSubPath, QStringLiteral("/Locales/USA"));
    EXPECT_EQ(sLocalePath, path("Locales/USA"));
    EXPECT_EQ(sImagesPath, path("Locales/USA/Images"));
    EXPECT_EQ(sLocaleTemplatePath, path("Locales/USA/KorvelUSA.xml"));
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    EXPECT_EQ(form->lbLocale()->text(), QStringLiteral("USA"));
    EXPECT_FALSE(form->cmbLocale()->isVisible());
    EXPECT_EQ(sDatasheetPath, QStringLiteral("https://datasheets.korvel.example/usa/"));
    const QImage usa = QIcon(path("Locales/USA/Images/icon.ico")).pixmap(32).toImage();
    EXPECT_EQ(form->windowIcon().pixmap(32).toImage(), usa);
}

TEST_F(StartWindowListsTest, LocaleSwitchKeepsTheStoredProductLineWhereTheNewLocaleListsIt) {
    start();
    clickListEntry(form->cmbProductLine(), QStringLiteral("Nurse Call Systems"));
    EXPECT_EQ(option("ProductLine"), QStringLiteral("Nurse Call Systems"));
    EXPECT_FALSE(form->cmbProductLine()->isVisible());
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Master Stations"));

    // The other locale lists only its own product line.
    WriteFile(path("Locales/VARDEN_UK/KorvelVardenUK.xml"), [&] {
        // Reads the current template and renames the nurse-call line, so the other locale no
        // longer lists the stored choice.
        QFile f(path("Locales/VARDEN_UK/KorvelVardenUK.xml"));
        f.open(QIODevice::ReadOnly);
        return f.readAll().replace("Nurse Call Systems", "Care Systems");
    }());
    clickListEntry(form->cmbLocale(), QStringLiteral("VARDEN_UK"));
    // The stored product line is missing from the new locale, so the first entry is chosen and the
    // setting is overwritten.
    EXPECT_EQ(frmFirst::ListText(form->cmbProductLine()), QStringLiteral("Fire Alarm Systems"));
    EXPECT_EQ(option("ProductLine"), QStringLiteral("Fire Alarm Systems"));
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    // The switch leaves the wizard on its first screen and step.
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
}

TEST_F(StartWindowListsTest, ChoosingTheLocaleInUseOnlyHidesTheListAndRefills) {
    start();
    // Removing the setting and copying the document first make any write or reload visible; the
    // stale cell shows whether the grid is filled again.
    DeleteSetting(QStringLiteral("KorvelV3"), QStringLiteral("Options"), QStringLiteral("Locale"));
    const xml::Document before = xmlDoc;
    grid().setTextMatrix(0, 0, QStringLiteral("stale"));
    clickListEntry(form->cmbLocale(), QStringLiteral("USA"));
    EXPECT_TRUE(option("Locale").isEmpty()) << "no setting is written";
    EXPECT_TRUE(xmlDoc == before) << "no restart";
    EXPECT_FALSE(form->cmbLocale()->isVisible());
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
}

TEST_F(StartWindowListsTest, ALocaleTemplateWithoutProductLinesLeavesTheListEmpty) {
    // A valid template whose product list is empty, with an inline DTD that declares the empty
    // Products element.
    WriteFile(path("Locales/USA/KorvelUSA.xml"), R"(<?xml version="1.0"?>
<!DOCTYPE KorvelLocale [
<!ELEMENT KorvelLocale (Products)>
<!ELEMENT Products EMPTY>
]>
<KorvelLocale><Products/></KorvelLocale>
)");
    start();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(form->cmbProductLine()->count(), 0);
    // With no product line, the grid keeps a single row.
    EXPECT_EQ(grid().Rows(), 1);
    EXPECT_TRUE(form->isVisible());
    // The locale list still works: the other locale brings its product lines.
    clickListEntry(form->cmbLocale(), QStringLiteral("VARDEN_UK"));
    EXPECT_EQ(form->cmbProductLine()->count(), 2);
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
}

TEST_F(StartWindowListsTest, AReferenceToNoProductShowsTheLoadErrorAndKeepsTheRowsBeforeIt) {
    QFile f(path("Locales/USA/KorvelUSA.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    // The first product line's second group names a product that does not exist.
    const int at = xml.indexOf("<ProductRef>KV400</ProductRef>");
    // indexOf gives -1 when the tag is absent.
    ASSERT_GT(at, 0);
    xml.replace(at, 31, "<ProductRef>KV9999</ProductRef>");
    WriteFile(path("Locales/USA/KorvelUSA.xml"), xml);

    start();
    // Exactly one message is shown, and it names the missing product.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("KV9999")))
        << shown[0].prompt.toStdString();
    EXPECT_EQ(shown[0].icon(), 0);
    // The first group with its panel and the second group's rows stay.
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    // The second group's heading row is still in the grid.
    EXPECT_GE(rowWithText(0, QStringLiteral("Networked Panels")), 0);
    EXPECT_TRUE(form->isVisible());
    // The window stays usable: the other product line fills.
    clickListEntry(form->cmbProductLine(), QStringLiteral("Nurse Call Systems"));
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Master Stations"));
}

TEST_F(StartWindowListsTest, PicturesAndTheProductLineLabelOpenTheirLists) {
    start();
    QTest::mouseClick(form->cmdProductLine(), Qt::LeftButton);
    EXPECT_TRUE(form->cmbProductLine()->isVisible());
    QTest::mouseClick(form->cmdEdit(), Qt::LeftButton, {}, QPoint(-5, -5));
    form->cmbProductLine()->hide();
    // The label that lies over the product-line picture opens the same list.
    QTest::mouseClick(form->lblProductLine(), Qt::LeftButton);
    EXPECT_TRUE(form->cmbProductLine()->isVisible());
    QTest::mouseClick(form->cmdLocale(), Qt::LeftButton);
    EXPECT_TRUE(form->cmbLocale()->isVisible());
    // Each list opens aligned under its picture; the product-line list also takes the picture's
    // width.
    EXPECT_EQ(form->cmbProductLine()->x(), form->cmdProductLine()->x());
    EXPECT_EQ(form->cmbProductLine()->width(), form->cmdProductLine()->width());
    EXPECT_EQ(form->cmbLocale()->x(), form->cmdLocale()->x());
}

TEST_F(StartWindowListsTest, HelpTurnsTipsOnAndShowsTheStepOfTheScreen) {
    start();
    form->cmbProductLine()->show();
    // Help stores 0 under the tips option, sets the wizard step to N1 and closes an open list.
    QTest::mouseClick(form->cmdHelp(), Qt::LeftButton);
    EXPECT_EQ(option("Show Tips at Startup"), QStringLiteral("0"));
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    EXPECT_FALSE(form->cmbProductLine()->isVisible());
}

// The ProgramEnded exception thrown by the end handling passes out through the emitted Click
// signal.
TEST_F(StartWindowListsTest, ExitEndsTheProgram) {
    start();
    // The end escapes through the signal, as the recorded end throws.
    EXPECT_THROW(emit form->cmdExit()->Click(), ProgramEnded);
}

} // namespace
} // namespace korvel::test
