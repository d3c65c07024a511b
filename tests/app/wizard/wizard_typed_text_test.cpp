// What the engineer types in the guide's Edit Paragraph reaches the document,
// a saved file and the Word document exactly as typed.
#include "WizardFixture.h"

#include "ShellRecorder.h"

#include "app/wordout/clXML2Word.h"
#include "platform/word/Package.h"

#include <QTemporaryDir>

namespace korvel::test {
namespace {

class GuideTypedTextTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        savedTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempFolder.path()));
    }
    void TearDown() override {
        if (savedTmpDir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmpDir);
        WizardTest::TearDown();
    }
    // The body of the Word document written from a saved specification.
    QByteArray wordBody(const QString& file) {
        ShellRecorder::Guard shell;
        shell->associatedTypes.insert(QStringLiteral(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
        clXML2Word writer;
        writer.setXMLFile(file);
        EXPECT_TRUE(writer.Execute());
        if (shell->opened.size() != 1) {
            ADD_FAILURE() << "documents opened: " << shell->opened.size();
            return {};
        }
        return word::Package::Open(shell->opened.front().toLocalFile())
            .part(QStringLiteral("word/document.xml"));
    }

    QTemporaryDir tempFolder;
    QByteArray savedTmpDir;
};

// The Parts give the guide's box no key of its own: it is the box to type the
// paragraph freely in, and Next or Back carries the text into the document.
// Enter there is a line break, as Shift+Enter is, and Tab a tab.
TEST_F(GuideTypedTextTest, EnterInEditParagraphIsALineBreakKeptAsTyped) {
    openXml(para(1, "Pick [p] [q].") + para(2, "Then [r] [s]."));
    frmWiz* guide = guideAt("N4");
    ASSERT_NE(guide, nullptr);
    click(guide->cmdNext());
    click(guide->cmdEdit());
    RichTextBox* box = guide->txbox();
    ASSERT_TRUE(box->isEnabled());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("Second"));
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClicks(box, QStringLiteral("line"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(box, QStringLiteral("last"));
    QApplication::processEvents();
    const QString typed = QStringLiteral("Pick [p] [q].\nSecond\tline\n\nlast");
    // Enter pressed no button: the guide is still on the paragraph, editing.
    EXPECT_EQ(sWizardStep, QStringLiteral("N4"));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->Text(), typed);
    EXPECT_EQ(xmlText(QStringLiteral("P1")), QStringLiteral("Pick [p] [q]."));

    click(guide->cmdNext());
    EXPECT_EQ(xmlText(QStringLiteral("P1")), typed);
    const QString kept = Paragraph::TextAsKept(typed);
    EXPECT_EQ(gridText(QStringLiteral("P1")), kept);
    const TreeNodePtr node = editor->tvTreeView()->Nodes().Item(QStringLiteral("P1"));
    EXPECT_EQ(node->Text(), node->Tag() + QStringLiteral("  ") + frmMain::ShortText(kept));

    const QString file = path(QStringLiteral("documents/typed.kv3Doc"));
    xmlDoc.save(file);
    open(file);
    EXPECT_EQ(xmlText(QStringLiteral("P1")), typed) << "as saved and opened again";
    EXPECT_EQ(gridText(QStringLiteral("P1")), kept);

    const QByteArray body = wordBody(file);
    EXPECT_TRUE(body.contains("Pick [p] [q].</w:t><w:br/><w:t xml:space=\"preserve\">Second</w:t>"
                              "<w:tab/><w:t xml:space=\"preserve\">line</w:t><w:br/><w:br/>"
                              "<w:t xml:space=\"preserve\">last</w:t>"))
        << body.toStdString();
}

// The guide writes its edit back when it is put away (Escape, or another
// window taking over); the editor's in-place box may then be open on another
// paragraph, with the engineer's typing in it.
TEST_F(GuideTypedTextTest, PuttingTheGuideAwayKeepsWhatTheEditorsBoxHolds) {
    openXml(para(1, "Pick [p] [q].") + para(2, "Then [r] [s]."));
    frmWiz* guide = guideAt("N4");
    ASSERT_NE(guide, nullptr);
    click(guide->cmdNext());
    click(guide->cmdEdit());
    guide->txbox()->setText(QStringLiteral("Pick [p] [q], typed in the guide."));
    clickCell(rowOf(2), 2);
    ASSERT_TRUE(editor->txBox()->isVisible());
    ASSERT_EQ(editor->txBox()->Tag(), QStringLiteral("P2"));
    editor->txBox()->setText(QStringLiteral("Then [r] [s], typed in the editor."));
    QTest::keyClick(guide, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(xmlText(QStringLiteral("P1")), QStringLiteral("Pick [p] [q], typed in the guide."));
    EXPECT_EQ(xmlText(QStringLiteral("P2")), QStringLiteral("Then [r] [s], typed in the editor."));
    EXPECT_EQ(gridText(QStringLiteral("P1")), QStringLiteral("Pick [p] [q], typed in the guide."));
    EXPECT_EQ(gridText(QStringLiteral("P2")), QStringLiteral("Then [r] [s], typed in the editor."));
    if (editor->txBox()->isVisible()) EXPECT_EQ(editor->txBox()->Tag(), QStringLiteral("P2"));
}

// A text may hold a carriage return before a line feed, which the box shows
// as one line break: the group is still the one marked, a choice takes its
// place, and the rest of the text stays as it was, for the next tick too.
TEST_F(GuideTypedTextTest, AGroupAfterACarriageReturnIsMarkedAndChosenInPlace) {
    openXml(para(1, "Line one&#13;&#10;Pick [p] [q].&#13;&#10;End"));
    frmWiz* guide = guideAt("N4");
    ASSERT_NE(guide, nullptr);
    click(guide->cmdNext());
    EXPECT_EQ(guide->txbox()->SelText(), QStringLiteral("[p] [q]"));
    tick(guide, 1);
    EXPECT_EQ(xmlText(QStringLiteral("P1")), QStringLiteral("Line one\r\nPick q.\r\nEnd"));
    EXPECT_EQ(guide->txbox()->SelText(), QStringLiteral("q"));
    tick(guide, 0);
    EXPECT_EQ(xmlText(QStringLiteral("P1")), QStringLiteral("Line one\r\nPick p q.\r\nEnd"));
    EXPECT_EQ(guide->txbox()->SelText(), QStringLiteral("p q"));
}

// The guide's paragraph buttons act on what the document holds once the
// editor's open box, and the typing in it, is in.
TEST_F(GuideTypedTextTest, TheGuidesParagraphButtonsKeepTheEditorsTyping) {
    const QString typed = QStringLiteral("Pick [p] [q], typed in the editor.");
    const struct {
        const char* what;
        QPushButton* (frmWiz::*button)() const;
        QString guideBox; // what the guide's box shows afterwards; empty: not looked at
    } cases[] = {
        {"Edit Paragraph", &frmWiz::cmdEdit, typed},
        {"Delete Paragraph, answered No", &frmWiz::cmdDelete, QString()},
        // Without its template nothing is restored.
        {"Restore Paragraph to Default", &frmWiz::cmdDefaultParagraph, QString()},
    };
    sPanelTemplatePath = path(QStringLiteral("no such template.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openXml(para(1, "Pick [p] [q].") + para(2, "Then [r] [s]."));
        frmWiz* guide = guideAt("N4");
        ASSERT_NE(guide, nullptr);
        click(guide->cmdNext());
        clickCell(rowOf(1), 2);
        ASSERT_TRUE(editor->txBox()->isVisible());
        editor->txBox()->setText(typed);
        answers = {vbNo};
        click((guide->*c.button)());
        EXPECT_EQ(xmlText(QStringLiteral("P1")), typed);
        EXPECT_EQ(gridText(QStringLiteral("P1")), typed);
        if (!c.guideBox.isEmpty()) EXPECT_EQ(guide->txbox()->Text(), c.guideBox);
        FormRegistry::Reset();
        FormRegistry::Register(QStringLiteral("frmMain"), [] { return new frmMain(); });
        FormRegistry::Register(QStringLiteral("frmWiz"), [] { return new frmWiz(); });
    }
    sPanelTemplatePath.clear();
}

} // namespace
} // namespace korvel::test
