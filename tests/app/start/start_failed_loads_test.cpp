/*
 * Checks that a panel template or document the start window refuses leaves it on its locale
 * template. The three byte-array constants make up a minimal panel template with one paragraph,
 * one question and one screen. The select cases replace the panel's file with an unparsable one,
 * one of a refused revision, or one without question screens. expectLocaleTemplateKept compares
 * the globals with panelBefore, recorded after start(), and switches product lines to prove the
 * panel table still fills.
 */
#include "StartFixture.h"

#include "app/editor/frmMain.h"
#include "platform/dialogs/FileDialog.h"

namespace korvel::test {
namespace {

// One selected paragraph, P1, which the question below names as related.
const QByteArray kBody =
    R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>)";
const QByteArray kQuestions =
    R"(<Q QID="QA" Selected="1"><QuestionName>A</QuestionName><Description/><Picture/>)"
    R"(<WhentoChoose/><Datasheet/><RelatedParagraphs>P1</RelatedParagraphs></Q>)";
// One screen holding one group, titled One, whose single row names question QA.
const QByteArray kScreens = R"(<Screens><S><G Title="One"><R>QA</R></G></S></Screens>)";

// A template or document that the start window does not take must leave it on
// the locale template it shows: the product-line list still fills the panel
// table, and the paths still name the locale template.
class StartFailedLoadTest : public StartWindowTest {
protected:
    void TearDown() override {
        ClearFileDialogResponder();
        StartWindowTest::TearDown();
    }
    void expectLocaleTemplateKept(const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(frmMain::Loaded(), nullptr);
        EXPECT_EQ(lStartScreen, 1);
        EXPECT_FALSE(
            xmlDoc.documentElement().selectSingleNode(QStringLiteral("ProductLines")).isNull());
        EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
        EXPECT_EQ(sPanelTemplatePath, panelBefore);
        EXPECT_TRUE(sDocumentFilePath.isEmpty());
        clickListEntry(form->cmbProductLine(), QStringLiteral("Nurse Call Systems"));
        // KN10 can show only if Nurse Call Systems refills the table from the kept locale
        // template; an emptied table fails here.
        EXPECT_GE(rowWithText(5, QStringLiteral("KN10")), 0) << "the panel table was emptied";
        clickListEntry(form->cmbProductLine(), QStringLiteral("Fire Alarm Systems"));
        EXPECT_GE(rowWithText(5, QStringLiteral("KV200")), 0);
    }
    QString panelBefore;
};

TEST_F(StartFailedLoadTest, ARefusedSelectKeepsTheLocaleTemplate) {
    const struct {
        const char* what;
        QByteArray file;
        bool reported;
    } cases[] = {
        {"unparsable", "<?xml version=\"1.0\"?><Doc><Unclosed></Doc>", true},
        {"revision refused", PanelTemplate(kBody, kQuestions, kScreens, "2019.1"), true},
        {"no question screens", PanelTemplate(kBody, {}, {}), false},
    };
    start();
    panelBefore = sPanelTemplatePath;
    for (const auto& c : cases) {
        // Overwrites the panel's template before each select, and clears shown so the message
        // count belongs to this case alone.
        WriteFile(path("Locales/USA/KV200.xml"), c.file);
        shown.clear();
        selectPanel(QStringLiteral("KV-200"));
        EXPECT_EQ(shown.size(), c.reported ? 1u : 0u) << c.what;
        expectLocaleTemplateKept(c.what);
    }
}

TEST_F(StartFailedLoadTest, AnUnparsableDocumentToOpenKeepsTheLocaleTemplate) {
    start();
    panelBefore = sPanelTemplatePath;
    const QString bad = path("documents/broken.kv3Doc");
    WriteFile(bad, "<Doc><DocumentBody>");
    // Returns the broken file for any dialog call, so Open loads it and reports the failure once.
    SetFileDialogResponder([&](const FileDialogCall&) { return std::optional<QString>(bad); });
    QTest::mouseClick(form->cmdEdit(), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("Your XML Document failed to load")));
    expectLocaleTemplateKept("open");
}

} // namespace
} // namespace korvel::test
