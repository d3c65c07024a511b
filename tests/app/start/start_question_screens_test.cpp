/*
 * Tests the question screens that follow Select on the panel table. The cases cover loading the
 * chosen panel's template, laying its groups and questions out in the grid and ticking answers.
 * They also cover moving between screens with Next and Back, and the last Next that marks
 * paragraphs and opens the editor. Most tests write a small KV200.xml through PanelTemplate from
 * kBody, question() elements and a Screens list, then check lStartScreen, sWizardStep,
 * sXMLFilePath and xmlDoc. Failure cases check the message recorded in shown and that the panel
 * table still works afterwards.
 */
#include "StartFixture.h"

#include "ShellRecorder.h"
#include "app/editor/frmMain.h"
#include "app/wizard/frmWiz.h"

#include <QFile>
#include <QProgressBar>

namespace korvel::test {
namespace {

// Seven paragraphs alternating level 1 and level 2, so P2, P4 and P6 sit under P1, P3 and P5; P5
// and P6 start unselected and all others selected.
const QByteArray kBody = R"(
<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>one child</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="1"><Text>three</Text></Paragraph>
<Paragraph ID="P4" Level="2" Selected="1"><Text>three child</Text></Paragraph>
<Paragraph ID="P5" Level="1" Selected="0"><Text>five</Text></Paragraph>
<Paragraph ID="P6" Level="2" Selected="0"><Text>five child</Text></Paragraph>
<Paragraph ID="P7" Level="1" Selected="1"><Text>seven</Text></Paragraph>)";

// Builds one Q element. A null selected omits the Selected attribute and a null related omits
// RelatedParagraphs, while an empty string writes an empty value. For example, question("QA", "1",
// "P5") gives QID QA, Selected 1, the texts Question QA, About QA and When QA, empty Picture and
// Datasheet, and RelatedParagraphs P5.
QByteArray question(const char* id, const char* selected, const char* related,
                    const char* picture = "", const char* datasheet = "") {
    QByteArray q = "<Q QID=\"" + QByteArray(id) + "\"";
    if (selected) q += " Selected=\"" + QByteArray(selected) + "\"";
    q += "><QuestionName>Question " + QByteArray(id) + "</QuestionName><Description>About " +
         QByteArray(id) + "</Description><Picture>" + picture + "</Picture><WhentoChoose>When " +
         QByteArray(id) + "</WhentoChoose><Datasheet>" + datasheet + "</Datasheet>";
    if (related) q += "<RelatedParagraphs>" + QByteArray(related) + "</RelatedParagraphs>";
    return q + "</Q>";
}

// The document lists QA (ticked) before QB (not ticked); both name P5. The
// first and the last of the three screens have the same content.
const QByteArray kQuestions =
    question("QA", "1", "P5") + question("QB", "0", "P5,P3") + question("QC", "1", "P1");
// Three screens: the first and last each list QA alone in a group titled Same, and the middle one
// lists QC then QB, so the first and last can be told apart only by node.
const QByteArray kScreens = R"(<Screens>
<S><G Title="Same"><R>QA</R></G></S>
<S><G Title="Middle"><R>QC</R><R>QB</R></G></S>
<S><G Title="Same"><R>QA</R></G></S>
</Screens>)";

class QuestionScreensTest : public StartWindowTest {
protected:
    // Each call replaces the KV200 panel template on disk, so it must come before the Select that
    // loads it.
    void useTemplate(const QByteArray& xml) { WriteFile(path("Locales/USA/KV200.xml"), xml); }
    // Reads, as text, the Selected attribute of the element with that ID in the loaded document.
    QString selectedOf(const char* id) {
        return xmlDoc.nodeFromID(QString::fromLatin1(id)).attributeText(QStringLiteral("Selected"));
    }
    // Same lookup under another name, used where the ID is a paragraph rather than a question.
    QString paragraphState(const char* id) { return selectedOf(id); }
    // Rows of the shown screen whose title row names a question, in order.
    QStringList questionRows() {
        QStringList ids;
        // A question's title row begins with nine blanks in column 0 and carries its ID in column
        // 4; every other row is skipped.
        for (int r = 0; r < grid().Rows(); ++r)
            if (grid().TextMatrix(r, 0).startsWith(QString(9, QLatin1Char(' '))))
                ids << grid().TextMatrix(r, 4);
        return ids;
    }
    // Clicks the real button, so the test goes through the same handler a user would.
    void next() { QTest::mouseClick(form->cmdNext(), Qt::LeftButton); }

public:
    // Public so that ExpectPanelTableStillUsable, a free function, can call it.
    void selectAnotherPanel() { selectPanel(QStringLiteral("KV-400")); }

protected:
    void back() { QTest::mouseClick(form->cmdBack(), Qt::LeftButton); }
};

TEST_F(QuestionScreensTest, SelectLoadsTheChosenPanelsTemplateAndShowsItsFirstScreen) {
    start();
    // Wide enough for every description to take one line.
    form->SetWindowState(vbNormal);
    form->resize(1600, 900);
    selectPanel(QStringLiteral("KV-400"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(sPanelTemplatePath, path("Locales/USA/KV400.xml"));
    EXPECT_EQ(sXMLFilePath, sPanelTemplatePath);
    EXPECT_EQ(
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties/Name")).text(),
        QStringLiteral("KV-400 Fire Alarm Specification"));
    // Screen 2 with step N2 is the question screens; the panel table is screen 1 with step N1.
    EXPECT_EQ(lStartScreen, 2);
    EXPECT_EQ(sWizardStep, QStringLiteral("N2"));
    // Row 0 stays empty above the first group.
    EXPECT_TRUE(grid().TextMatrix(0, 0).isEmpty());
    EXPECT_EQ(grid().TextMatrix(1, 0), QStringLiteral("Audio and networking"));
    // Each question takes three rows, title, heading and description: Q1 uses rows 2 to 4 and Q2
    // starts at 5, which is what the picture checks below rely on.
    EXPECT_EQ(questionRows(), (QStringList{"Q1", "Q2"}));
    EXPECT_EQ(grid().TextMatrix(2, 5), QStringLiteral("P17"));
    EXPECT_EQ(grid().TextMatrix(3, 1), QStringLiteral("DESCRIPTION"));
    EXPECT_EQ(grid().TextMatrix(4, 4), QStringLiteral("KV-VM8-datasheet.pdf"));
    // Q1's title shows the second tick picture and Q2's the first, matching their answers in the
    // template.
    EXPECT_EQ(pictureAt(2, 0), form->ImageList1()->Item(2));
    EXPECT_EQ(pictureAt(5, 0), form->ImageList1()->Item(1));
    EXPECT_EQ(pictureAt(4, 0), form->ImgDatasheet()->Item(1));
    EXPECT_TRUE(pictureAt(7, 0).IsNull()) << "Q2 has no datasheet";
    EXPECT_FALSE(pictureAt(4, 3).IsNull()) << "the question picture";
    // Title rows at least as tall as the tick picture (taller for their name,
    // below); a description row grows for a taller picture, with a margin.
    EXPECT_GE(grid().RowHeight(2), std::lround(form->ImageList1()->Item(1).ScaledHeight()));
    // The heading row holds its bold caption.
    QFont bold = grid().font();
    bold.setBold(true);
    EXPECT_GE(Twips::ToPixelsY(grid().RowHeight(3)),
              QFontMetrics(bold).height() + 2 * FlexGrid::kTextMarginY);
    EXPECT_GE(grid().RowHeight(3), 180);
    // A description row with a picture is as tall as the picture's scaled height plus 200 twips.
    EXPECT_EQ(grid().RowHeight(4), std::lround(pictureAt(4, 3).ScaledHeight() + 200));
    EXPECT_TRUE(form->cmdNext()->isVisible());
    EXPECT_TRUE(form->cmdBack()->isVisible());
    EXPECT_FALSE(form->cmdEdit()->isVisible());
    EXPECT_FALSE(form->cmdLocale()->isVisible());
}

TEST_F(QuestionScreensTest, AMissingQuestionPictureShowsNoneAndKeepsTheFittedHeight) {
    useTemplate(PanelTemplate(kBody, question("QA", "1", "P1", "gone.jpg", "sheet.pdf"),
                              R"(<Screens><S><G Title="One"><R>QA</R></G><G Title="Empty"/></S>
</Screens>)"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    EXPECT_TRUE(pictureAt(4, 3).IsNull());
    // With no picture the description row keeps 300 twips.
    EXPECT_EQ(grid().RowHeight(4), 300);
    EXPECT_EQ(pictureAt(4, 0), form->ImgDatasheet()->Item(1));
    // A group without references gives its group row only.
    EXPECT_EQ(grid().Rows(), 6);
    EXPECT_EQ(grid().TextMatrix(5, 0), QStringLiteral("Empty"));

    // Its datasheet opens under the product line's prefix.
    ShellRecorder::Guard shell;
    // Column 0 of the description row holds the datasheet picture; clicking it opens the
    // question's datasheet.
    clickCell(4, 0);
    ASSERT_EQ(shell->opened.size(), 1u);
    EXPECT_EQ(shell->opened[0].toString(),
              QStringLiteral("https://datasheets.korvel.example/usa/sheet.pdf"));
    EXPECT_EQ(pictureAt(4, 0), form->ImgDatasheet()->Item(1));
}

TEST_F(QuestionScreensTest, TicksShowTheAnswersAndWriteTheQuestionOfTheirRow) {
    // QZ has an empty Selected and QY a value other than 0 or 1; both are shown ticked, since only
    // 0 gives the empty box.
    useTemplate(PanelTemplate(kBody,
                              question("QA", "1", "P1") + question("QB", "0", "P3") +
                                  question("QZ", "", "P7") + question("QY", "yes", "P7"),
                              R"(<Screens><S><G Title="All"><R>QB</R><R>QA</R><R>QZ</R><R>QY</R>
</G></S></Screens>)"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(questionRows(), (QStringList{"QB", "QA", "QZ", "QY"}));
    // "0" alone shows the empty box.
    const int rowB = 2, rowA = 5, rowZ = 8, rowY = 11;
    // Row 0 is empty and row 1 is the group title, then each question takes three rows, so the
    // title rows are 2, 5, 8 and 11 in screen order QB, QA, QZ, QY.
    EXPECT_EQ(pictureAt(rowB, 0), form->ImageList1()->Item(1));
    for (int r : {rowA, rowZ, rowY})
        EXPECT_EQ(pictureAt(r, 0), form->ImageList1()->Item(2)) << r;

    // Each click flips only the answer of its own row: QA goes to 0 while QB stays 0, then QB goes
    // to 1 while QA stays 0.
    clickCell(rowA, 0);
    EXPECT_EQ(selectedOf("QA"), QStringLiteral("0"));
    EXPECT_EQ(selectedOf("QB"), QStringLiteral("0"));
    EXPECT_EQ(pictureAt(rowA, 0), form->ImageList1()->Item(1));
    clickCell(rowB, 0);
    EXPECT_EQ(selectedOf("QB"), QStringLiteral("1"));
    EXPECT_EQ(selectedOf("QA"), QStringLiteral("0"));
    EXPECT_EQ(pictureAt(rowB, 0), form->ImageList1()->Item(2));

    // A row whose ID names no element: only the picture changes.
    grid().setTextMatrix(rowZ, 4, QStringLiteral("NOPE"));
    // The row's ID in column 4 now names no element, so the click only swaps the picture and QZ
    // keeps its empty Selected.
    clickCell(rowZ, 0);
    EXPECT_EQ(pictureAt(rowZ, 0), form->ImageList1()->Item(1));
    EXPECT_EQ(selectedOf("QZ"), QString());
}

TEST_F(QuestionScreensTest, NextAndBackTellTheFirstAndLastScreenByTheNodeNotItsContent) {
    useTemplate(PanelTemplate(kBody, kQuestions, kScreens));
    start();
    selectPanel(QStringLiteral("KV-200"));
    // Handles to the first and last screen nodes, compared by identity because the two screens
    // have equal content.
    const xml::Node first = form->xmlScreens.firstChild();
    const xml::Node last = form->xmlScreens.lastChild();
    ASSERT_TRUE(form->xmlCurrentScreen == first);

    next();
    EXPECT_TRUE(form->xmlCurrentScreen == first.nextSibling());
    EXPECT_EQ(questionRows(), (QStringList{"QC", "QB"}));
    next();
    EXPECT_TRUE(form->xmlCurrentScreen == last);
    EXPECT_EQ(questionRows(), (QStringList{"QA"}));
    // Next has not yet been pressed on the last screen; the editor opens only then.
    EXPECT_EQ(frmMain::Loaded(), nullptr) << "the last screen is shown, not yet left";

    // Back from the last screen, whose content equals the first one's.
    back();
    // Back from the last screen goes to the middle one, although the first screen has the same
    // content as the last.
    EXPECT_TRUE(form->xmlCurrentScreen == first.nextSibling());
    EXPECT_EQ(lStartScreen, 2);
    back();
    EXPECT_TRUE(form->xmlCurrentScreen == first);
    // Reaching the first screen keeps the question screens; only a Back pressed on it returns to
    // the panel table.
    EXPECT_EQ(lStartScreen, 2);
    EXPECT_TRUE(shown.empty());
}

TEST_F(QuestionScreensTest, LastNextAppliesExclusionsThenInclusionsAndHandsOverToTheEditor) {
    useTemplate(PanelTemplate(kBody, kQuestions, kScreens));
    start();
    selectPanel(QStringLiteral("KV-200"));
    // Three presses: to the middle screen, to the last, then past the last, which starts the
    // hand-over.
    next();
    next();
    next();
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].prompt.toStdString());
    // P5 is named by the ticked QA and the unticked QB: included, with its child.
    EXPECT_EQ(paragraphState("P5"), QStringLiteral("1"));
    // P6 follows its parent P5 from 0 to 1: P5 is named by the ticked QA and the unticked QB and
    // ends included, so inclusions win over exclusions.
    EXPECT_EQ(paragraphState("P6"), QStringLiteral("1"));
    // P3 is named only by the unticked QB, so it and its child P4 are marked 2; as read back here,
    // an included paragraph is 1 and an excluded one 2.
    EXPECT_EQ(paragraphState("P3"), QStringLiteral("2"));
    EXPECT_EQ(paragraphState("P4"), QStringLiteral("2"));
    // P1, named by the ticked QC, and P7, named by no question, stay 1.
    EXPECT_EQ(paragraphState("P1"), QStringLiteral("1"));
    EXPECT_EQ(paragraphState("P7"), QStringLiteral("1"));

    frmMain* editor = frmMain::Loaded();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The start window hides once the editor shows, and the progress bar used during the hand-over
    // is hidden again.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->pbar()->isVisible());
    EXPECT_EQ(sWizardStep, QStringLiteral("N3"));
    EXPECT_EQ(lStartScreen, 2);
    // The current screen stays on the last node, so a return from the editor can show it again.
    EXPECT_TRUE(form->xmlCurrentScreen == form->xmlScreens.lastChild());
    EXPECT_TRUE(bMainFormLoaded);

    // The editor's New comes back to the panel table of the locale template.
    form->cmdNewClicked();
    // The editor's New returns to screen 1 and step N1, with the locale template as the document
    // and no document file path.
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    EXPECT_TRUE(sDocumentFilePath.isEmpty());
    EXPECT_TRUE(grid().isVisibleTo(form));
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    EXPECT_FALSE(form->cmdNext()->isVisibleTo(form));
    EXPECT_TRUE(form->cmdEdit()->isVisibleTo(form));
}

TEST_F(QuestionScreensTest, TheEditorsBackReturnsToTheLastScreenAndNewToThePanelTable) {
    useTemplate(PanelTemplate(kBody, kQuestions, kScreens));
    start();
    selectPanel(QStringLiteral("KV-200"));
    next();
    next();
    next();
    frmMain* editor = frmMain::Loaded();
    ASSERT_NE(editor, nullptr);
    // Queues No as the reply to the next message box.
    answers = {vbNo};
    editor->tbToolBar_ButtonClick(QStringLiteral("Back"));
    // Lets queued events run so that the editor can close before the checks.
    QApplication::processEvents();
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lStartScreen, 2);
    EXPECT_EQ(sWizardStep, QStringLiteral("N2"));
    // Back from the editor lands on the last screen, whose only question is QA.
    EXPECT_EQ(questionRows(), (QStringList{"QA"}));
    EXPECT_TRUE(form->cmdNext()->isVisible());

    // Through the questions again, then the editor's New.
    next();
    // One Next from the last screen hands over again, so the editor opens at once.
    editor = frmMain::Loaded();
    ASSERT_NE(editor, nullptr);
    answers = {vbNo};
    editor->tbToolBar_ButtonClick(QStringLiteral("New"));
    QApplication::processEvents();
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    EXPECT_TRUE(form->cmdEdit()->isVisible());
}

TEST_F(QuestionScreensTest, AQuestionWithoutRelatedParagraphsStopsTheHandOverWithTheNextMessage) {
    // QB is ticked but has no RelatedParagraphs and is on no screen, yet the hand-over still
    // reaches it, so it reads every question in the document, not only the shown ones.
    useTemplate(PanelTemplate(kBody, question("QA", "0", "P1") + question("QB", "1", nullptr),
                              R"(<Screens><S><G Title="One"><R>QA</R></G></S></Screens>)"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    next();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.startsWith(QStringLiteral("cmdNext error ")))
        << shown[0].prompt.toStdString();
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_TRUE(form->isVisible());
    // The progress bar and its label are hidden again after the failure.
    EXPECT_FALSE(form->pbar()->isVisible());
    EXPECT_FALSE(form->lblpbar()->isVisible());
    // The first pass ran before the failure.
    EXPECT_EQ(paragraphState("P1"), QStringLiteral("2"));
}

TEST_F(QuestionScreensTest, BlanksInRelatedParagraphsNameNothing) {
    // QA is unticked and its list has a leading blank before P1, a trailing blank after P3 and an
    // empty entry; only the exact P7 ends excluded, so names with blanks match nothing.
    useTemplate(PanelTemplate(kBody, question("QA", "0", " P1,P3 ,,P7"),
                              R"(<Screens><S><G Title="One"><R>QA</R></G></S></Screens>)"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    next();
    EXPECT_EQ(paragraphState("P1"), QStringLiteral("1"));
    EXPECT_EQ(paragraphState("P3"), QStringLiteral("1"));
    EXPECT_EQ(paragraphState("P7"), QStringLiteral("2"));
}

TEST_F(QuestionScreensTest, BackFromTheFirstScreenReturnsToThePanelTable) {
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(lStartScreen, 2);
    back();
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    // The locale template is the document again, so its ProductLines element is found.
    EXPECT_FALSE(
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("ProductLines")).isNull());
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    EXPECT_TRUE(form->cmdEdit()->isVisible());
    EXPECT_FALSE(form->cmdNext()->isVisible());
    // The panel table is measured at its own widths: the description row is
    // as tall as on the first fill.
    EXPECT_EQ(grid().ColWidth(4), grid().ColWidth(0));
    EXPECT_LT(grid().RowHeight(4), 3000);
}

TEST_F(QuestionScreensTest, ATemplateWithoutScreensElementsOpensTheEditorAtOnce) {
    // An empty Screens element leaves nothing to ask, so Select goes straight on to the editor.
    useTemplate(PanelTemplate(kBody, question("QA", "0", "P1"), "<Screens/>"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_NE(frmMain::Loaded(), nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(sWizardStep, QStringLiteral("N3"));
    // P1, named by the unticked QA, stays 1 because no answer is applied on this path.
    EXPECT_EQ(paragraphState("P1"), QStringLiteral("1")) << "no answer is applied";
}

// After a refused Select the window stays on the panel table and a restart
// brings the locale template back, from which another panel can be chosen.
void ExpectPanelTableStillUsable(QuestionScreensTest& t, frmFirst* form);

TEST_F(QuestionScreensTest, MissingTemplateFileIsNamedWithItsFolder) {
    QFile::remove(path("Locales/USA/KV200.xml"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(shown.size(), 1u);
    const QString file = path("Locales/USA/KV200.xml");
    // The message names the file as FileName plus .xml, together with the full path that was
    // searched.
    EXPECT_EQ(shown[0].prompt, QStringLiteral("The panel specification template file KV200.xml\n"
                                              "Could not find in the following directory:\n") +
                                   file + QStringLiteral("\nTry Nimbrel to download this file"));
    EXPECT_EQ(shown[0].icon(), vbInformation);
    EXPECT_EQ(shown[0].buttons(), vbOKOnly);
    // The missing path is kept in sPanelTemplatePath, but the loaded document stays the locale
    // template.
    EXPECT_EQ(sPanelTemplatePath, file);
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    EXPECT_EQ(lStartScreen, 1);
    // Nothing else changed: the table still works as it is.
    selectPanel(QStringLiteral("KV-400"));
    EXPECT_EQ(lStartScreen, 2);
}

TEST_F(QuestionScreensTest, AFileNameOutsideTheLocaleFolderCountsAsMissing) {
    QFile f(path("Locales/USA/KorvelUSA.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    // Only KV200's file name is changed, to one that leads out of the USA folder.
    WriteFile(path("Locales/USA/KorvelUSA.xml"),
              xml.replace("<FileName>KV200</FileName>", "<FileName>../VARDEN_UK/KV200</FileName>"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(shown.size(), 1u);
    // The message gives the relative name as written plus .xml, exactly as for a missing file.
    EXPECT_TRUE(shown[0].prompt.startsWith(
        QStringLiteral("The panel specification template file ../VARDEN_UK/KV200.xml\n")));
    EXPECT_EQ(sXMLFilePath, sLocaleTemplatePath);
    EXPECT_EQ(lStartScreen, 1);
}

TEST_F(QuestionScreensTest, RefusedRevisionShowsTheCheckersMessage) {
    // The fourth argument gives the template a revision that the checker refuses; its message
    // names that revision.
    useTemplate(PanelTemplate(kBody, kQuestions, kScreens, "2019.1"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].prompt.contains(QStringLiteral("2019.1")))
        << shown[0].prompt.toStdString();
    EXPECT_EQ(shown[0].icon(), vbExclamation);
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(sWizardStep, QStringLiteral("N1"));
    ExpectPanelTableStillUsable(*this, form);
}

TEST_F(QuestionScreensTest, UnloadableTemplateShowsTheParsersReport) {
    // Malformed XML: the parser's report is the only message shown.
    useTemplate("<?xml version=\"1.0\"?><Doc><Unclosed></Doc>");
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(lStartScreen, 1);
    ExpectPanelTableStillUsable(*this, form);
}

TEST_F(QuestionScreensTest, TemplateWithoutQuestionsStaysQuietlyOnThePanelTable) {
    // No questions and no screens: Select neither asks nor opens the editor, and shows nothing.
    useTemplate(PanelTemplate(kBody, {}, {}));
    start();
    selectPanel(QStringLiteral("KV-200"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(frmMain::Loaded(), nullptr);
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    // A resize keeps the panel table's controls.
    form->SetWindowState(vbNormal);
    form->resize(1000, 700);
    // Lays out explicitly after the resize, so the check sees the panel table's buttons and not
    // the question screen's.
    form->LayoutControls();
    EXPECT_TRUE(form->cmdEdit()->isVisible());
    EXPECT_FALSE(form->cmdNext()->isVisible());
    ExpectPanelTableStillUsable(*this, form);
}

TEST_F(QuestionScreensTest, AReferenceToNoQuestionEndsTheScreenQuietlyAndBackStillLeadsHome) {
    // QX names no question; the screen stops there, so QB after it is never shown and no message
    // appears.
    useTemplate(PanelTemplate(kBody, kQuestions,
                              R"(<Screens><S><G Title="One"><R>QA</R><R>QX</R><R>QB</R></G></S>
</Screens>)"));
    start();
    selectPanel(QStringLiteral("KV-200"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(lStartScreen, 2);
    EXPECT_EQ(questionRows(), (QStringList{"QA"}));
    EXPECT_EQ(grid().TopRow(), 0);
    back();
    EXPECT_EQ(lStartScreen, 1);
    EXPECT_EQ(grid().TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
}

// Returns to the panel table through New, checks its first group row, then selects KV-400 and
// expects the question screens, so the table still leads on after a failed Select.
void ExpectPanelTableStillUsable(QuestionScreensTest& t, frmFirst* form) {
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->cmdEdit()->isVisible());
    form->cmdNewClicked();
    EXPECT_EQ(form->fgFlexGrid()->TextMatrix(0, 0), QStringLiteral("Addressable Panels"));
    t.selectAnotherPanel();
    EXPECT_EQ(lStartScreen, 2);
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// Uses the fixture's own templates; the whole test runs in one loop over the two ways back.
class ReturnToQuestionsTest : public StartWindowTest {};

TEST_F(ReturnToQuestionsTest, BackFromTheEditorShowsTheTicksOfTheDocumentThatWillBeApplied) {
    // The editor's Back and the guide's Previous Step on its first step return
    // the same way.
    const struct {
        // Label passed to SCOPED_TRACE so that a failure names the way taken.
        const char* what;
        // Performs the return from the editor; for the guide it first checks that the guide is
        // loaded on step N3.
        std::function<void(frmMain*)> back;
    } ways[] = {
        {"the editor's Back", [](frmMain* editor) { editor->Back_Click(); }},
        {"the guide's Previous Step",
         [](frmMain*) {
             frmWiz* guide = frmWiz::Loaded();
             ASSERT_NE(guide, nullptr);
             ASSERT_EQ(sWizardStep, QStringLiteral("N3"));
             guide->cmdPreviousStep_Click();
         }},
    };
    start();
    // Both ways run in turn on the same started window; each ends back on the panel table so the
    // next can select again.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        selectPanel(QStringLiteral("KV-200"));
        ASSERT_EQ(lStartScreen, 2);
        // Tick "Networked panels" (Q2) on the first screen, then go on to the editor.
        const int q2 = rowWithText(4, QStringLiteral("Q2"));
        ASSERT_GE(q2, 0);
        // Ticks Q2 in the loaded document, so that the reload after Back must show the template's
        // own 0 again.
        clickCell(q2, 0);
        ASSERT_EQ(xmlDoc.nodeFromID(QStringLiteral("Q2")).attributeText(QStringLiteral("Selected")),
                  "1");
        // Two presses pass the template's screens and open the editor.
        QTest::mouseClick(form->cmdNext(), Qt::LeftButton);
        QTest::mouseClick(form->cmdNext(), Qt::LeftButton);
        frmMain* editor = frmMain::Loaded();
        ASSERT_NE(editor, nullptr);

        // Unsaved changes dropped: the template is loaded again, with its own answers.
        editor->bSaved = false;
        answers = {vbNo};
        way.back(editor);
        QApplication::processEvents();
        ASSERT_EQ(frmMain::Loaded(), nullptr);
        EXPECT_TRUE(form->isVisible());
        // The screens now belong to the reloaded document, so the ticks drawn from them match the
        // answers that will be applied.
        EXPECT_TRUE(form->xmlScreens.ownerDocument() == xmlDoc);
        EXPECT_EQ(sWizardStep, QStringLiteral("N2"));
        // One Back from the screen shown after the return reaches the screen holding Q2.
        QTest::mouseClick(form->cmdBack(), Qt::LeftButton);
        const int q2Row = rowWithText(4, QStringLiteral("Q2"));
        ASSERT_GE(q2Row, 0);
        EXPECT_EQ(xmlDoc.nodeFromID(QStringLiteral("Q2")).attributeText(QStringLiteral("Selected")),
                  "0");
        EXPECT_EQ(pictureAt(q2Row, 0), form->ImageList1()->Item(1))
            << "the tick shown is the answer to be applied";
        // Back on the panel table for the next way.
        QTest::mouseClick(form->cmdBack(), Qt::LeftButton);
        ASSERT_EQ(lStartScreen, 1);
    }
}

// A question's title row is as tall as its tick box, or taller so that its
// bold name shows whole, descenders and all.
TEST_F(QuestionScreensTest, TitleRowsAreTallEnoughForTheirNames) {
    start();
    selectPanel(QStringLiteral("KV-200"));
    ASSERT_EQ(lStartScreen, 2);
    QFont bold = grid().font();
    bold.setBold(true);
    // Pixel height a title row needs: the bold line height plus the text margin above and below.
    const int needed = QFontMetrics(bold).height() + 2 * FlexGrid::kTextMarginY;
    int titles = 0;
    for (int row = 0; row < grid().Rows(); ++row) {
        const Picture tick = pictureAt(row, 0);
        // Only rows showing one of the two tick pictures in column 0 are title rows; all others
        // are skipped.
        if (tick != form->ImageList1()->Item(1) && tick != form->ImageList1()->Item(2)) continue;
        ++titles;
        EXPECT_GE(Twips::ToPixelsY(grid().RowHeight(row)), needed) << row;
        EXPECT_GE(grid().RowHeight(row), std::lround(tick.ScaledHeight())) << row;
    }
    // Fails a pass that finds no title rows, which would otherwise check nothing.
    EXPECT_GT(titles, 0);
}

} // namespace
} // namespace korvel::test
