/*
 * Tests the guide's project information step (N3) and its header and footer step (N5). Each test
 * opens a document with openXml, editing the fixture's kProperties where a case needs it, and
 * moves the guide to the step with guideAt. It then fills line edits found by object name and
 * leaves the step by Next Step, by window deactivation or by Update. The values written into the
 * shared in-memory xmlDoc are read back through property(). Message boxes raised along the way
 * collect in the fixture's shown list, which some tests require to stay empty.
 */
#include "WizardFixture.h"

#include "app/editor/frmHeaderFooter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace korvel::test {
namespace {

class ProjectInformationTest : public WizardTest {
protected:
    // Reads the text of DocumentProperties/<name> under the root of xmlDoc. A missing element
    // gives the marker "<missing>", so an absent element cannot pass for an empty one.
    QString property(const char* name) {
        const xml::Node n = xmlDoc.documentElement().selectSingleNode(
            QStringLiteral("DocumentProperties/") + QLatin1String(name));
        return n.isNull() ? QStringLiteral("<missing>") : n.text();
    }
    // Finds the line edit by object name among the guide's descendants; a wrong name gives null.
    QLineEdit* box(frmWiz* g, const char* name) {
        return g->findChild<QLineEdit*>(QLatin1String(name));
    }
};

// A DisplayName attribute, where present, becomes the label text; without one the element name is
// shown, as for ProjectAddress1 and ProjectCity. The loop checks that the DisplayName added to
// ProjectAddress2 appears on no label, skipping null entries in lblProject.
TEST_F(ProjectInformationTest, LabelsComeFromDisplayNameOrTheElementName) {
    QByteArray props = kProperties;
    props.replace("<ProjectName>", "<ProjectName DisplayName=\"Job Name\">");
    props.replace("<ProjectAddress2/>", "<ProjectAddress2 DisplayName=\"Second line\"/>");
    openXml(para(1, "Plain."), props);
    frmWiz* guide = guideAt("N3");
    ASSERT_FALSE(guide->frmProjectInformation()->isHidden());
    EXPECT_EQ(guide->lblProject()[0]->text(), QStringLiteral("Job Name"));
    EXPECT_EQ(guide->lblProject()[3]->text(), QStringLiteral("ProjectAddress1"));
    EXPECT_EQ(guide->lblProject()[5]->text(), QStringLiteral("ProjectCity"));
    EXPECT_EQ(box(guide, "txProjectName")->text(), QStringLiteral("Harbour Clinic"));
    for (QLabel* label : guide->lblProject()) {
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
    click(guide->cmdNextStep());
    EXPECT_EQ(property("ProjectCity"), QStringLiteral("Bergen"));
    EXPECT_EQ(property("ProjectEmail"), QStringLiteral("site@example.org"));
    EXPECT_EQ(property("ProjectName"), QStringLiteral("Harbour Clinic"));
    // The file on disk is read back to show that leaving the step changed only xmlDoc, not
    // doc.kv3Doc.
    QFile onDisk(path(QStringLiteral("doc.kv3Doc")));
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_FALSE(onDisk.readAll().contains("Bergen")) << "only a save writes the file";

    // Writing the fields raised no message box.
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProjectInformationTest, CharactersTheDocumentCannotHoldAreDropped) {
    openXml(para(1, "Plain."));
    frmWiz* guide = guideAt("N3");
    // Pasted from a word processor, with its line break.
    box(guide, "txProjectAddress1")->setText(QStringLiteral("Quay 4\vNorth gate"));
    click(guide->cmdNextStep());
    // The vertical tab is removed, not turned into a space, so the two parts join as "Quay 4North
    // gate".
    EXPECT_EQ(property("ProjectAddress1"), QStringLiteral("Quay 4North gate"));
}

TEST_F(ProjectInformationTest, MissingElementIsReportedAndWritingStopsThere) {
    QByteArray props = kProperties;
    // Removing ProjectPhone makes the first display of N3 fail. Every message then is a "populate
    // wiz screen" report, and the project frame stays hidden.
    props.replace("<ProjectPhone/>", "");
    openXml(para(1, "Plain."), props);
    frmWiz* guide = guideAt("N3");
    // The first display runs twice, from the window's load and from ShowWizard.
    ASSERT_FALSE(shown.empty());
    for (const auto& call : shown)
        EXPECT_TRUE(call.prompt.startsWith(QStringLiteral("populate wiz screen ")));
    EXPECT_TRUE(guide->frmProjectInformation()->isHidden());
    shown.clear();

    // A save from a visible frame writes up to ProjectContact.
    guide->frmProjectInformation()->setVisible(true);
    box(guide, "txProjectContact")->setText(QStringLiteral("Ann"));
    box(guide, "txProjectEmail")->setText(QStringLiteral("ann@example.org"));
    // With the frame made visible, Next Step stores ProjectContact but leaves ProjectEmail empty.
    // The first message raised is a report other than the populate one.
    click(guide->cmdNextStep());
    EXPECT_EQ(property("ProjectContact"), QStringLiteral("Ann"));
    EXPECT_EQ(property("ProjectEmail"), QString());
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown[0].prompt.startsWith(QStringLiteral("populate")));
}

// A WindowDeactivate event sent to the guide writes the fields just as Next Step does.
TEST_F(ProjectInformationTest, LosingActivationWritesTheFields) {
    openXml(para(1, "Plain."));
    frmWiz* guide = guideAt("N3");
    box(guide, "txProjectCountry")->setText(QStringLiteral("Norway"));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(guide, &deactivate);
    EXPECT_EQ(property("ProjectCountry"), QStringLiteral("Norway"));
}

// A field the engineer leaves alone goes back untouched, however long; only what was
// typed is written.
TEST_F(ProjectInformationTest, LongFieldsSurviveAndOnlyChangedFieldsAreWritten) {
    // Both values run to tens of thousands of characters; the line edit must still show
    // ProjectName whole.
    const QByteArray longName(40000, 'n');
    const QByteArray longAddress = QByteArray(33000, 'a') + "end";
    QByteArray props = kProperties;
    props.replace("<ProjectName>Harbour Clinic</ProjectName>",
                  "<ProjectName>" + longName + "</ProjectName>");
    props.replace("<ProjectAddress1/>", "<ProjectAddress1>" + longAddress + "</ProjectAddress1>");
    openXml(para(1, "Plain."), props);
    frmWiz* guide = guideAt("N3");
    EXPECT_EQ(box(guide, "txProjectName")->text().size(), longName.size());

    // bSaved is set true first, so a write that changes the document shows as it turning false.
    // With nothing typed, Next Step keeps it true.
    editor->bSaved = true;
    click(guide->cmdNextStep());
    EXPECT_EQ(property("ProjectName"), QString::fromLatin1(longName));
    EXPECT_TRUE(editor->bSaved) << "nothing typed, nothing changed";

    // Back to N3 on the same guide window, which the following lines keep using through guide.
    guideAt("N3");
    QTest::keyClicks(box(guide, "txProjectCity"), QStringLiteral("Bergen"));
    // end(false) puts the cursor after all 33003 characters, so " more" is appended rather than
    // inserted at the start.
    box(guide, "txProjectAddress1")->end(false);
    QTest::keyClicks(box(guide, "txProjectAddress1"), QStringLiteral(" more"));
    click(guide->cmdNextStep());
    EXPECT_EQ(property("ProjectCity"), QStringLiteral("Bergen"));
    EXPECT_EQ(property("ProjectAddress1"), QString::fromLatin1(longAddress + " more"));
    EXPECT_EQ(property("ProjectName"), QString::fromLatin1(longName));
    EXPECT_FALSE(editor->bSaved);
}

// Changing only the header, first on the guide's N5 step and then in frmHeaderFooter, leaves the
// 40000-character footer intact.
TEST_F(ProjectInformationTest, LongHeaderOrFooterSurvivesAChangeToTheOther) {
    const QByteArray longFooter(40000, 'f');
    QByteArray props = kProperties;
    props.replace("<Footer>99</Footer>", "<Footer>" + longFooter + "</Footer>");
    openXml(para(1, "Plain."), props);
    frmWiz* guide = guideAt("N5");
    EXPECT_EQ(guide->cmbFooter()->currentText().size(), longFooter.size());
    guide->cmbHeader()->setEditText(QStringLiteral("Our own header"));
    click(guide->cmdUpdateHeaderFooter());
    EXPECT_EQ(property("Header"), QStringLiteral("Our own header"));
    EXPECT_EQ(property("Footer"), QString::fromLatin1(longFooter));

    // The editor's header and footer dialog as well.
    QPointer<frmHeaderFooter> dialog = new frmHeaderFooter();
    ASSERT_TRUE(dialog->Load());
    EXPECT_EQ(dialog->cmbFooter()->currentText().size(), longFooter.size());
    dialog->cmbHeader()->setEditText(QStringLiteral("Another header"));
    // cmdOK_Click writes the header and footer into xmlDoc. The footer combo still holds the full
    // value that Load read.
    dialog->cmdOK_Click();
    delete dialog.data();
    EXPECT_EQ(property("Header"), QStringLiteral("Another header"));
    EXPECT_EQ(property("Footer"), QString::fromLatin1(longFooter));
}

} // namespace
} // namespace korvel::test
