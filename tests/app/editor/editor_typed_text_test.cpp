// What the engineer types reaches the document as typed, and tree and grid
// show it as a reload of that document shows it, whichever path wrote it.
#include "EditorFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/XmlText.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"

#include <QClipboard>
#include <QMimeData>
#include <QWheelEvent>
#include <functional>
#include <map>

namespace korvel::test {
namespace {

// Texts that a careless cut or copy garbles: tabs (the tree and grid show
// them as "."), line breaks, characters the document cannot hold, a pair
// outside the basic plane and a combining sequence where the tree's cut
// falls, and a long text.
struct TypedCase {
    // Names the case in failure messages.
    const char* what;
    // Put into the in-place box as the engineer would type it.
    QString typed;
    // The tree node's text after its label and two blanks.
    QString tree;
};

// x29 puts each case's 30th character right where the tree cuts. The tree shows the first 30
// characters, appends "..." if there are more, and shows each tab as ".". For example, "Product
// data" (12) plus the tab shown as "." plus "for each componen" (17) makes 30, then "...".
std::vector<TypedCase> typedCases() {
    const QString x29(29, u'x');
    // One character outside the basic plane, held as a surrogate pair of two UTF-16 units.
    const QString pair = QString::fromUcs4(U"\U0001F525");
    const QString more = QStringLiteral("...");
    // Thirty pairs are 60 units but only thirty characters, so the tree shows them without a cut.
    // The long text is cut after "Long wor", since 11 + 11 + 8 = 30. The vertical tab and U+0001
    // are dropped from the tree just as from the document.
    return {
        {"a tab", QStringLiteral("Product data\tfor each component."),
         QStringLiteral("Product data.for each componen...")},
        {"a tab where the tree cuts", x29 + QStringLiteral("\ttail of the text"),
         x29 + QStringLiteral("....")},
        {"line breaks", QStringLiteral("Line one\nline two\n\nline four"),
         QStringLiteral("Line one\nline two\n\nline four")},
        {"characters a document cannot hold", QStringLiteral("a\vb") + QChar(1) + "c",
         QStringLiteral("abc")},
        {"a pair where the tree cuts", x29 + pair + "tail", x29 + pair + more},
        {"a combining sequence where the tree cuts", x29 + QStringLiteral("e\u0301tail"),
         x29 + QStringLiteral("e\u0301") + more},
        {"thirty pairs", pair.repeated(30), pair.repeated(30)},
        {"only blanks, a tab and line breaks", QStringLiteral(" \n \t\n "),
         QStringLiteral(" \n .\n ")},
        {"blanks around the text", QStringLiteral("  padded  "), QStringLiteral("  padded  ")},
        {"a long text", QStringLiteral("Long words ").repeated(600),
         QStringLiteral("Long words Long words Long wor") + more},
    };
}

// Every test opens kBody, puts text into a paragraph through one write path, and compares the
// screen with what a reload of the saved document shows.
class EditorTypedTextTest : public EditorTest {
protected:
    // P2 is level 2 under P1, so it is a sub-paragraph with its own row between P1 and P3.
    static constexpr const char* kBody =
        R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>first</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>second</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="1"><Text>third</Text></Paragraph>)";

    // Looks the paragraph up by ID and returns the content of its Text child.
    QString xmlText(const QString& id) {
        return xmlDoc.nodeFromID(id).selectSingleNode(QStringLiteral("Text")).text();
    }
    // Each shown paragraph's text in the tree (after its label) and the grid.
    std::map<QString, std::pair<QString, QString>> shownTexts() {
        // Keyed by the ID built from each row's RowData, so only paragraphs with a row are listed.
        // The tree text loses its first Tag().size() characters, the label, and the grid text
        // comes from column 2.
        std::map<QString, std::pair<QString, QString>> texts;
        for (int r = 1; r < grid().Rows(); ++r) {
            const QString id = QStringLiteral("P%1").arg(grid().RowData(r));
            const TreeNodePtr node = editor->tvTreeView()->Nodes().Item(id);
            texts[id] = {node->Text().mid(node->Tag().size()), grid().TextMatrix(r, 2)};
        }
        return texts;
    }
    // What the editor shows once the document as it now stands is opened.
    std::map<QString, std::pair<QString, QString>> shownAfterReload() {
        // Saves to a file and reopens it through open, so the baseline comes from the editor's
        // load path. Afterwards the editor shows the reloaded document, not the one that was
        // edited.
        const QString file = path(QStringLiteral("reloaded.kv3Doc"));
        xmlDoc.save(file);
        open(file);
        return shownTexts();
    }
    void expectShownAsReloaded(const TypedCase& c, const QString& id) {
        const char* what = c.what;
        // now must be captured before the reload replaces what the editor shows.
        const auto now = shownTexts();
        ASSERT_TRUE(now.count(id)) << what;
        // The edited paragraph's tree text is two blanks followed by the expected tree text; for
        // the empty case that makes three blanks.
        EXPECT_EQ(now.at(id).first.toStdString(), ("  " + c.tree).toStdString()) << what;
        const auto reloaded = shownAfterReload();
        // Every reloaded paragraph must then appear in the current view with the same tree and
        // grid text. The size check makes sure nothing extra is shown now.
        for (const auto& [each, texts] : reloaded) {
            ASSERT_TRUE(now.count(each)) << what << " " << each.toStdString();
            EXPECT_EQ(now.at(each).first.toStdString(), texts.first.toStdString())
                << what << " tree " << each.toStdString();
            EXPECT_EQ(now.at(each).second.toStdString(), texts.second.toStdString())
                << what << " grid " << each.toStdString();
        }
        EXPECT_EQ(now.size(), reloaded.size()) << what;
    }
};

TEST_F(EditorTypedTextTest, AnInPlaceCommitShowsWhatAReloadShows) {
    auto cases = typedCases();
    // An empty text is added here and in the text-channel test; the tree then shows a single blank
    // for it.
    cases.push_back({"an empty text", QString(), QStringLiteral(" ")});
    for (const TypedCase& c : cases) {
        // Each case starts from a fresh kBody, because the reload at the end of the previous case
        // replaced the document.
        openXml(kBody);
        clickCell(rowOf(2), 2);
        ASSERT_TRUE(editor->txBox()->isVisible()) << c.what;
        editor->txBox()->setText(c.typed);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        QApplication::processEvents();
        // The document keeps the typed text minus only what XmlCharactersOnly drops.
        EXPECT_EQ(xmlText(QStringLiteral("P2")), XmlCharactersOnly(c.typed)) << c.what;
        expectShownAsReloaded(c, QStringLiteral("P2"));
    }
}

TEST_F(EditorTypedTextTest, ANewParagraphShowsWhatAReloadShows) {
    for (const TypedCase& c : typedCases()) {
        openXml(kBody);
        grid().setRow(rowOf(2));
        // P2 has no children, so the pending row opens directly after P2's row.
        editor->AddParagraph_Click();
        ASSERT_TRUE(editor->txBox()->isVisible()) << c.what;
        editor->txBox()->setText(c.typed);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        QApplication::processEvents();
        // A header plus four paragraphs shows the commit kept the new one; its ID is read from the
        // row after P2.
        ASSERT_EQ(grid().Rows(), 5) << c.what;
        const QString id = QStringLiteral("P%1").arg(grid().RowData(rowOf(2) + 1));
        EXPECT_EQ(xmlText(id), XmlCharactersOnly(c.typed)) << c.what;
        expectShownAsReloaded(c, id);
    }
}

// The Bracket Wizard's write-back and the guide's Edit Paragraph go this way.
TEST_F(EditorTypedTextTest, TheTextChannelShowsWhatAReloadShows) {
    auto cases = typedCases();
    cases.push_back({"an empty text", QString(), QStringLiteral(" ")});
    for (const TypedCase& c : cases) {
        openXml(kBody);
        const QString id = QStringLiteral("P2");
        // The box's text is the source. The four calls, in this order, write it to the grid, the
        // document and the tree, then refresh the checkboxes, without the box being opened or
        // Return pressed.
        editor->txBox()->setText(c.typed);
        editor->UpdateTextinFlexGrid(id);
        editor->fnUpdateXMLDomText(id);
        editor->fnUpdateTreeText(id);
        editor->RefreshTreeNodeCheckBoxes(QStringList{id});
        EXPECT_EQ(xmlText(id), XmlCharactersOnly(c.typed)) << c.what;
        expectShownAsReloaded(c, id);
    }
}

TEST_F(EditorTypedTextTest, RestoreShowsWhatAReloadShows) {
    for (const TypedCase& c : typedCases()) {
        // kept is what the document would hold, so the restored text must equal it exactly.
        const QString kept = XmlCharactersOnly(c.typed);
        // The template holds the text as the document would keep it.
        openXml(kBody);
        xmlDoc.nodeFromID(QStringLiteral("P2"))
            .selectSingleNode(QStringLiteral("Text"))
            .setText(kept);
        // The first document serves only as the template: it is saved to sPanelTemplatePath, then
        // kBody is opened again so that P2 reads "second" before Restore runs.
        sPanelTemplatePath = path(QStringLiteral("template.xml"));
        xmlDoc.save(sPanelTemplatePath);
        openXml(kBody);
        // Restore works on the current row, P2's, and writes back the template's text.
        grid().setRow(rowOf(2));
        grid().setCol(2);
        editor->fnRestoreParagraphtoDefault();
        EXPECT_EQ(xmlText(QStringLiteral("P2")), kept) << c.what;
        expectShownAsReloaded(c, QStringLiteral("P2"));
    }
    // Cleared after the loop, once the last case has used the template.
    sPanelTemplatePath.clear();
}

// Opening a paragraph and leaving it untouched changes nothing, also where
// the box shows the text otherwise than the document holds it (a carriage
// return before a line feed, a line or paragraph separator).
TEST_F(EditorTypedTextTest, AParagraphOpenedAndLeftUntouchedStaysAsItWas) {
    // Each text is stored straight into the XML, so what is exercised is the box's own handling of
    // CR, the separators and the no-break space.
    const QString held[] = {QStringLiteral("A\r\nB"), QStringLiteral("C\rD"),
                            QStringLiteral("E") + QChar(QChar::LineSeparator) + "F",
                            QStringLiteral("G") + QChar(QChar::ParagraphSeparator) + "H",
                            QStringLiteral("I") + QChar(QChar::Nbsp) + "J"};
    for (const QString& text : held) {
        openXml(kBody);
        xmlDoc.nodeFromID(QStringLiteral("P2"))
            .selectSingleNode(QStringLiteral("Text"))
            .setText(text);
        // bSaved is set true first, so any write, even of an equal-looking text, would clear it.
        editor->bSaved = true;
        // Both Return and Escape must write nothing.
        for (const auto leave : {Qt::Key_Return, Qt::Key_Escape}) {
            clickCell(rowOf(2), 2);
            ASSERT_TRUE(editor->txBox()->isVisible());
            QTest::keyClick(editor->txBox(), leave);
            QApplication::processEvents();
            EXPECT_EQ(xmlText(QStringLiteral("P2")), text) << text.toStdString();
            EXPECT_FALSE(colParagraphs().Item(QStringLiteral("P2"))->Edited())
                << text.toStdString();
            EXPECT_TRUE(editor->bSaved) << text.toStdString();
        }
    }
}

// Ways out of the box other than Enter: each keeps what was typed.
TEST_F(EditorTypedTextTest, LeavingTheBoxAnyWayButEscapeKeepsTheTyping) {
    // Either outcome passes: if the way out closes the box, P2 must hold the typing; if the box
    // stays open, it must still show it.
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"a click on the marker column", [this] { clickCell(rowOf(2), 0); }},
        {"a click on the number column", [this] { clickCell(rowOf(3), 1); }},
        {"another window active",
         [] {
             // The temporary window takes activation away from the editor and is destroyed when
             // the lambda returns.
             QWidget other;
             other.show();
             other.activateWindow();
             QApplication::processEvents();
             (void)QTest::qWaitForWindowActive(&other);
             QApplication::processEvents();
         }},
        {"the wheel",
         [this] {
             // One notch downward (an angle delta of -120), sent straight to the grid's viewport.
             QWheelEvent wheel(QPointF(5, 5), grid().viewport()->mapToGlobal(QPointF(5, 5)),
                               QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(grid().viewport(), &wheel);
             QApplication::processEvents();
         }},
    };
    for (const auto& way : ways) {
        openXml(kBody);
        // The editor is made active first, so that the other-window case really moves activation
        // away.
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor);
        clickCell(rowOf(2), 2);
        ASSERT_TRUE(editor->txBox()->isVisible()) << way.what;
        editor->txBox()->setText(QStringLiteral("typed"));
        way.leave();
        QApplication::processEvents();
        if (editor->txBox()->isVisible()) {
            EXPECT_EQ(editor->txBox()->Text(), QStringLiteral("typed")) << way.what;
        } else {
            EXPECT_EQ(xmlText(QStringLiteral("P2")), QStringLiteral("typed")) << way.what;
        }
    }
}

// A word processor puts its text on the clipboard as rich text with a plain
// copy whose lines end in CR LF: the box takes the plain text, with one line
// break for each line end.
TEST_F(EditorTypedTextTest, PastedRichTextArrivesAsItsPlainText) {
    openXml(kBody);
    clickCell(rowOf(2), 2);
    ASSERT_TRUE(editor->txBox()->isVisible());
    // setMimeData takes ownership of clip, so clip is not deleted here.
    auto* clip = new QMimeData;
    clip->setHtml(QStringLiteral("<p><b>Bold</b>\tpart</p><p>second&nbsp;line</p>"));
    clip->setText(QStringLiteral("Bold\tpart\r\nsecond") + QChar(QChar::Nbsp) + "line\r\n");
    QApplication::clipboard()->setMimeData(clip);
    // selectAll makes the paste replace the whole text.
    editor->txBox()->selectAll();
    editor->txBox()->paste();
    QTest::keyClick(editor->txBox(), Qt::Key_Return);
    QApplication::processEvents();
    // CR LF pairs become single line feeds, the tab and the no-break space survive, the HTML plays
    // no part, and the trailing CR LF leaves a trailing line feed.
    EXPECT_EQ(xmlText(QStringLiteral("P2")),
              QStringLiteral("Bold\tpart\nsecond") + QChar(QChar::Nbsp) + "line\n");
}

// LeadingCharacters(text, count) yields the first count user-perceived characters, each kept
// whole. A surrogate pair, a letter with its combining marks, or a CR LF counts as one; a lone
// surrogate counts by itself; and a count of 0 gives an empty result. The result is read with
// toString.
TEST(LeadingCharactersTest, CutsBetweenCharactersAsAReaderCountsThem) {
    const QString pair = QString::fromUcs4(U"\U0001F525");
    const QString x29(29, u'x');
    // Most cases sit around the tree's 30-character cut. In the last, 5000 combining marks after
    // one letter still make one character, so a count of 1 keeps them all.
    const struct {
        const char* what;
        QString text;
        qsizetype count;
        QString lead;
    } cases[] = {
        {"shorter than the cut", QStringLiteral("abc"), 30, QStringLiteral("abc")},
        {"exactly the cut", QString(30, u'a'), 30, QString(30, u'a')},
        {"one more than the cut", QString(31, u'a'), 30, QString(30, u'a')},
        {"a pair across the cut", x29 + pair + "tail", 30, x29 + pair},
        {"a pair just after the cut", QString(30, u'x') + pair, 30, QString(30, u'x')},
        {"thirty pairs are thirty characters", pair.repeated(30), 30, pair.repeated(30)},
        {"thirty-one pairs", pair.repeated(31), 30, pair.repeated(30)},
        {"a combining mark stays with its letter", x29 + QStringLiteral("e\u0301\u0302tail"), 30,
         x29 + QStringLiteral("e\u0301\u0302")},
        {"a carriage return keeps its line feed", x29 + QStringLiteral("\r\nmore"), 30,
         x29 + QStringLiteral("\r\n")},
        {"a lone surrogate counts alone", QStringLiteral("ab") + QChar(0xD800) + "cd", 3,
         QStringLiteral("ab") + QChar(0xD800)},
        {"nothing", QStringLiteral("abc"), 0, QString()},
        {"a long combining run", QStringLiteral("a") + QString(5000, QChar(0x301)) + "b", 1,
         QStringLiteral("a") + QString(5000, QChar(0x301))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingCharacters(c.text, c.count).toString(), c.lead) << c.what;
}

} // namespace
} // namespace korvel::test
