#include "WizardFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace korvel::test {
namespace {

class ProjectInformationTest : public WizardTest {
protected:
    QString property(const char* name) {
        const xml::Node n = xmlDoc.documentElement().selectSingleNode(
            QStringLiteral("DocumentProperties/") + QLatin1String(name));
        return n.isNull() ? QStringLiteral("<missing>") : n.text();
    }
    QLineEdit* box(frmWiz* g, const char* name) {
        return g->findChild<QLineEdit*>(QLatin1String(name));
    }
};

TEST_F(ProjectInformationTest, LabelsComeFromDisplayNameOrTheElementName) {
    QByteArray props = kProperties;
    props.replace("<ProjectName>", "<ProjectName DisplayName=\"Job Name\">");
    props.replace("<ProjectAddress2/>", "<ProjectAddress2 DisplayName=\"Second line\"/>");
    openXml(para(1, "Plain."), props);
    frmWiz* guide = guideAt("N3");
    ASSERT_FALSE(guide->frmProjectInformation->isHidden());
    EXPECT_EQ(guide->lblProject[0]->text(), QStringLiteral("Job Name"));
    EXPECT_EQ(guide->lblProject[3]->text(), QStringLiteral("ProjectAddress1"));
    EXPECT_EQ(guide->lblProject[5]->text(), QStringLiteral("ProjectCity"));
    EXPECT_EQ(box(guide, "txProjectName")->text(), QStringLiteral("Harbour Clinic"));
    for (QLabel* label : guide->lblProject) {
        if (label) {
            EXPECT_NE(label->text(), QStringLiteral("Second line"));
        }
    }
}

TEST_F(ProjectInformationTest, LeavingTheStepWritesTheFieldsIntoTheDocumentOnly) {
    openXml(para(1, "Plain."));
    frmWiz* guide = guideAt("N3");
    QTest::keyClicks(box(guide, "txProjectCity"), QStringLiteral("Bergen"));
    QTest::keyClicks(box(guide, "txProjectEmail"), QStringLiteral("site@example.org"));
    click(guide->cmdNextStep);
    EXPECT_EQ(property("ProjectCity"), QStringLiteral("Bergen"));
    EXPECT_EQ(property("ProjectEmail"), QStringLiteral("site@example.org"));
    EXPECT_EQ(property("ProjectName"), QStringLiteral("Harbour Clinic"));
    QFile onDisk(path(QStringLiteral("doc.kv3Doc")));
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_FALSE(onDisk.readAll().contains("Bergen")) << "only a save writes the file";

    EXPECT_TRUE(shown.empty());
}

TEST_F(ProjectInformationTest, CharactersTheDocumentCannotHoldAreDropped) {
    openXml(para(1, "Plain."));
    frmWiz* guide = guideAt("N3");
    // Pasted from a word processor, with its line break.
    box(guide, "txProjectAddress1")->setText(QStringLiteral("Quay 4\vNorth gate"));
    click(guide->cmdNextStep);
    EXPECT_EQ(property("ProjectAddress1"), QStringLiteral("Quay 4North gate"));
}

TEST_F(ProjectInformationTest, MissingElementIsReportedAndWritingStopsThere) {
    QByteArray props = kProperties;
    props.replace("<ProjectPhone/>", "");
    openXml(para(1, "Plain."), props);
    frmWiz* guide = guideAt("N3");
    // The first display runs twice, from the window's load and from ShowWizard.
    ASSERT_FALSE(shown.empty());
    for (const auto& call : shown)
        EXPECT_TRUE(call.prompt.startsWith(QStringLiteral("populate wiz screen ")));
    EXPECT_TRUE(guide->frmProjectInformation->isHidden());
    shown.clear();

    // A save from a visible frame writes up to ProjectContact.
    guide->frmProjectInformation->setVisible(true);
    box(guide, "txProjectContact")->setText(QStringLiteral("Ann"));
    box(guide, "txProjectEmail")->setText(QStringLiteral("ann@example.org"));
    click(guide->cmdNextStep);
    EXPECT_EQ(property("ProjectContact"), QStringLiteral("Ann"));
    EXPECT_EQ(property("ProjectEmail"), QString());
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown[0].prompt.startsWith(QStringLiteral("populate")));
}

TEST_F(ProjectInformationTest, LosingActivationWritesTheFields) {
    openXml(para(1, "Plain."));
    frmWiz* guide = guideAt("N3");
    box(guide, "txProjectCountry")->setText(QStringLiteral("Norway"));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(guide, &deactivate);
    EXPECT_EQ(property("ProjectCountry"), QStringLiteral("Norway"));
}

} // namespace
} // namespace korvel::test
