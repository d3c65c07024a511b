/*
 * Tests of loading a document into the editor window. The fixture opens either its sample document
 * or paragraph XML given inline, and each test then reads the tree view's nodes (key, text, tag,
 * picture, colour) and the grid's rows (row data, cell texts, cell colours). They check that
 * excluded paragraphs get no row or node, and how labels and pictures are built. They also check
 * that fnGetNodeCheckImage agrees with the pictures built nodes show, and cover defaults for a
 * missing name or an empty body and the reporting of a broken paragraph. The last tests cover
 * number labels that must fit their column across font changes, and clicks on a node's picture
 * that toggle the Selected attribute.
 */
#include "EditorFixture.h"

#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"

#include <QPlainTextEdit>
#include <random>

namespace korvel::test {
namespace {

// An empty subclass, so these tests get their own suite name while sharing EditorTest's editor,
// grid helpers and recorded prompts.
class EditorLoadTest : public EditorTest {};

TEST_F(EditorLoadTest, ShowsTheOutlineWithLabelsPicturesAndHiddenExclusions) {
    openSample();
    // P26 and its child P27 are excluded by the questions ("2") and get no row or node.
    EXPECT_EQ(rowOf(26), -1);
    EXPECT_EQ(rowOf(27), -1);
    EXPECT_FALSE(editor->tvTreeView()->Nodes().Exists(QStringLiteral("P26")));
    EXPECT_FALSE(editor->tvTreeView()->Nodes().Exists(QStringLiteral("P27")));
    // Every other paragraph in document order, each row naming its paragraph.
    EXPECT_EQ(grid().Rows(), 1 + 34 - 2);
    // Row data holds the paragraph number, so strictly rising values prove document order;
    // starting at 0 lets row 1 pass whatever its number.
    long previous = 0;
    for (int r = 1; r < grid().Rows(); ++r) {
        EXPECT_GT(grid().RowData(r), previous) << "row " << r;
        previous = grid().RowData(r);
    }
    EXPECT_EQ(grid().RowData(0), 0);

    // Labels: the tree shows label, two blanks and the shortened text; the grid
    // the indented label (five blanks a level) and the whole text.
    TreeNodePtr p1 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P1"));
    // P1's text is short enough to appear whole, with no "..." after it.
    EXPECT_EQ(p1->Text(), p1->Tag() + QStringLiteral("  GENERAL"));
    EXPECT_TRUE(p1->Tag().endsWith(QLatin1Char(' ')));
    TreeNodePtr p3 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P3"));
    EXPECT_TRUE(p3->Text().endsWith(QStringLiteral("...")));
    // Longer texts are cut to their first 30 characters with "..." added.
    EXPECT_EQ(p3->Text(), p3->Tag() + QStringLiteral("  ") +
                              colParagraphs().Item(QStringLiteral("P3"))->Text().left(30) +
                              QStringLiteral("..."));
    const int row3 = rowOf(3);
    // Ten blanks is two steps of five blanks in front of P3's tag.
    EXPECT_EQ(grid().TextMatrix(row3, 1), QString(10, QLatin1Char(' ')) + p3->Tag());
    EXPECT_EQ(grid().TextMatrix(row3, 2), colParagraphs().Item(QStringLiteral("P3"))->Text());

    // Pictures: root 4; P3 has brackets and is included (6); P2 and its children
    // are included without brackets in P2 itself (2); P28 has an unticked
    // descendant (3).
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(1)->Image(), 4);
    EXPECT_EQ(p3->Image(), 6);
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P2"))->Image(), 2);
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P28"))->Image(), 3);
    // Picture 1 is what the picture table gives an unticked paragraph without brackets, the same
    // P34 whose grid text is greyed below.
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P34"))->Image(), 1);
    // A paragraph built as not included is grey in the grid.
    grid().setRow(rowOf(34));
    grid().setCol(2);
    // 0x00808080 is the grey the cell's fore colour is compared against.
    EXPECT_EQ(grid().CellForeColor(), 0x00808080u);
    // After a load the selection rests on the root node.
    EXPECT_EQ(editor->tvTreeView()->SelectedItem(), editor->tvTreeView()->Nodes().Item(1));
}

TEST_F(EditorLoadTest, PictureTableFollowsSubtreeStatesAndOwnBrackets) {
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>all on</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>child [a] [b]</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="0"><Text>all off [x]</Text></Paragraph>
<Paragraph ID="P4" Level="2" Selected="0"><Text>child</Text></Paragraph>
<Paragraph ID="P5" Level="1" Selected="1"><Text>mixed [y]</Text></Paragraph>
<Paragraph ID="P6" Level="2" Selected="0"><Text>child</Text></Paragraph>
<Paragraph ID="P7" Level="1" Selected="0"><Text>mixed</Text></Paragraph>
<Paragraph ID="P8" Level="2" Selected="2"><Text>hidden</Text></Paragraph>
<Paragraph ID="P9" Level="2" Selected="1"><Text>last</Text></Paragraph>)");
    // The expected pictures follow one pattern: 1 unticked, 2 ticked, 3 mixed subtree, each plus 4
    // when the paragraph's own text has brackets (P4 1 and P3 5; P1 2 and P2 6; P7 3 and P5 7). P8
    // is hidden and has no entry.
    const struct {
        const char* id;
        int picture;
    } expected[] = {{"P1", 2}, {"P2", 6}, {"P3", 5}, {"P4", 1},
                    {"P5", 7}, {"P6", 1}, {"P7", 3}, {"P9", 2}};
    for (const auto& e : expected)
        EXPECT_EQ(editor->fnGetNodeCheckImage(QString::fromLatin1(e.id)), e.picture) << e.id;
    // Unknown IDs, whether below or above the document's numbers, give picture 0.
    EXPECT_EQ(editor->fnGetNodeCheckImage(QStringLiteral("P0")), 0);
    EXPECT_EQ(editor->fnGetNodeCheckImage(QStringLiteral("P99")), 0);
}

TEST_F(EditorLoadTest, BuiltNodesShowThePictureTheirOwnSubtreeScanGives) {
    // Outlines that climb by one level and fall by any number, every
    // state, brackets here and there.
    for (const unsigned seed : {2u, 31u, 500u}) {
        std::mt19937 random(seed);
        auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        QByteArray body;
        int level = 1;
        for (int i = 1; i <= 150; ++i) {
            // One roll in three climbs a level, capped at 8; otherwise 1 + roll(level) falls to
            // any level from 1 up to the current one, e.g. from 3 to 1, 2 or 3.
            if (i > 1) level = roll(3) == 0 ? std::min(level + 1, 8) : 1 + roll(level);
            // Ten weighted slots: two unticked, seven ticked, one hidden.
            const char* selected[] = {"0", "0", "1", "1", "1", "1", "1", "1", "1", "2"};
            body += "<Paragraph ID=\"P" + QByteArray::number(i) + "\" Level=\"" +
                    QByteArray::number(level) + "\" Selected=\"" + selected[roll(10)] +
                    "\"><Text>text" + (roll(4) == 0 ? " [choice]" : "") + "</Text></Paragraph>\n";
        }
        openXml(body);
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        // Hidden paragraphs take their subtrees out of the tree, so only a lower bound on the node
        // count is checked.
        ASSERT_GT(nodes.Count(), 50);
        // Starts at 2 to skip the root node at index 1.
        for (int i = 2; i <= nodes.Count(); ++i)
            EXPECT_EQ(nodes.Item(i)->Image(), editor->fnGetNodeCheckImage(nodes.Item(i)->Key()))
                << nodes.Item(i)->Key().toStdString() << " seed " << seed;
    }
}

TEST_F(EditorLoadTest, LevelJumpsPlaceNodesByLevelDifferences) {
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>a</Text></Paragraph>
<Paragraph ID="P2" Level="3" Selected="1"><Text>b</Text></Paragraph>)");
    TreeNodePtr p2 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P2"));
    // A jump from level 1 straight to 3 still hangs P2 under P1.
    EXPECT_EQ(p2->Parent()->Key(), QStringLiteral("P1"));
}

TEST_F(EditorLoadTest, EmptyTextsMissingNameAndEmptyBody) {
    const QString file = path(QStringLiteral("bare.kv3Doc"));
    // The file has no DocumentProperties, so the document has no name.
    WriteFile(file, "<Doc><DocumentBody><Paragraph ID=\"P5\" Level=\"1\" "
                    "Selected=\"1\"><Text></Text></Paragraph>"
                    "</DocumentBody></Doc>");
    open(file);
    // The missing name falls back to "UnknownDocument", which the root node shows too.
    EXPECT_EQ(sDocumentName, QStringLiteral("UnknownDocument"));
    EXPECT_EQ(editor->tvTreeView()->Nodes().Item(1)->Text(), QStringLiteral("UnknownDocument"));
    TreeNodePtr p5 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P5"));
    // An empty text leaves only the blanks after the tag.
    EXPECT_EQ(p5->Text(), p5->Tag() + QStringLiteral("   "));
    EXPECT_EQ(grid().TextMatrix(1, 2), QString());

    WriteFile(file,
              "<Doc><DocumentProperties><Name>N</Name></DocumentProperties><DocumentBody/></Doc>");
    // Loaded directly, without open(), so the window is rebuilt from an empty body: only the
    // header row and the root node remain.
    ASSERT_TRUE(fnLoadXMLDocument(file));
    editor->LoadMainForm();
    EXPECT_EQ(grid().Rows(), 1);
    EXPECT_EQ(editor->tvTreeView()->Nodes().Count(), 1);
}

TEST_F(EditorLoadTest, ABrokenParagraphIsReportedAndTheRestOfTheWindowStaysUsable) {
    // The middle paragraph's number is meant to fail the build partway through.
    openXml(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>good</Text></Paragraph>
<Paragraph ID="P40000" Level="1" Selected="1"><Text>number too large</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="1"><Text>after</Text></Paragraph>)");
    ASSERT_FALSE(shown.empty());
    // The failure is reported through a prompt whose text starts with the method's name.
    EXPECT_TRUE(shown.back().prompt.startsWith(QStringLiteral("LoadMainForm ")));
    // Rows built before the failing paragraph are kept, and the window stays shown.
    EXPECT_EQ(rowOf(1), 1) << "what was built stays";
    EXPECT_TRUE(editor->isVisible());
}

// A number label stays on one line behind its indent, at every level, after
// a load and after a renumbering: where the level's indent would push the
// label past the number column, the indent gives way.
TEST_F(EditorLoadTest, NumberLabelsNeverWrapAndTheirIndentFitsTheColumn) {
    // One paragraph per level from 1 to 9, then P10 back at level 5, so every indent depth
    // appears.
    QByteArray body;
    for (int level = 1; level <= 9; ++level)
        body += "<Paragraph ID=\"P" + QByteArray::number(level) + "\" Level=\"" +
                QByteArray::number(level) + "\" Selected=\"1\"><Text>level " +
                QByteArray::number(level) + "</Text></Paragraph>";
    body += "<Paragraph ID=\"P10\" Level=\"5\" Selected=\"1\"><Text>again</Text></Paragraph>";
    openXml(body);
    const auto check = [this](const char* when) {
        SCOPED_TRACE(when);
        // The number column's width in pixels, less a 5-pixel margin, is the width each label must
        // fit on one line.
        const int widthPx = Twips::ToPixelsX(grid().ColWidth(1)) - 5;
        for (long number = 1; number <= 10; ++number) {
            const QString cell = grid().TextMatrix(rowOf(number), 1);
            const QString label =
                editor->tvTreeView()->Nodes().Item(QStringLiteral("P%1").arg(number))->Tag();
            // The cell must be blanks followed by exactly the node's tag.
            EXPECT_TRUE(cell.endsWith(label) && cell.chopped(label.size()).trimmed().isEmpty())
                << number << ": " << cell.toStdString();
            EXPECT_EQ(RichTextBox::CountLines(cell, grid().font(), widthPx), 1)
                << number << ": " << cell.toStdString();
        }
        // Up to level 5 each level stands further in than the one above it.
        for (long number = 2; number <= 5; ++number) {
            const auto indent = [this](long n) {
                const QString cell = grid().TextMatrix(rowOf(n), 1);
                return cell.size() - cell.trimmed().size();
            };
            EXPECT_GT(indent(number), indent(number - 1)) << number;
        }
    };
    check("after the load");
    editor->RefreshParagraphNumbers();
    check("after a renumbering");
    // Labels measured in one font are measured again in another.
    const QFont font = grid().font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * 1.5);
    grid().setFont(larger);
    editor->RefreshParagraphNumbers();
    check("after a renumbering in a larger font");
    // Cells built in the larger font are kept, so that after a return to the first font a second
    // pass in the larger font must give the same cells.
    const QStringList inLarger = [this] {
        QStringList cells;
        for (long number = 1; number <= 10; ++number)
            cells << grid().TextMatrix(rowOf(number), 1);
        return cells;
    }();
    grid().setFont(font);
    editor->RefreshParagraphNumbers();
    check("after a renumbering in the first font again");
    grid().setFont(larger);
    editor->RefreshParagraphNumbers();
    for (long number = 1; number <= 10; ++number)
        EXPECT_EQ(grid().TextMatrix(rowOf(number), 1), inLarger[number - 1]) << number;
}

TEST_F(EditorLoadTest, MaxParagraphNumberOnlyGrows) {
    openSample();
    // 34 is the highest paragraph number in the sample document.
    EXPECT_EQ(lMaxParagraphNumber, 34);
    openXml(R"(<Paragraph ID="P2" Level="1" Selected="1"><Text>small</Text></Paragraph>)");
    // Loading a document with a lower highest number leaves the maximum at 34.
    EXPECT_EQ(lMaxParagraphNumber, 34);
}

TEST_F(EditorLoadTest, PictureClickTogglesOnlyWithinTheFirst210Twips) {
    openSample();
    TreeNodePtr p29 = editor->tvTreeView()->Nodes().Item(QStringLiteral("P29"));
    // Find a point on the node's picture: the leftmost x where the hit test finds it.
    double x = 0;
    const double y = [&] {
        for (double ty = 0; ty < editor->tvTreeView()->Height(); ty += 15)
            for (double tx = 0; tx < 6000; tx += 15)
                if (editor->tvTreeView()->HitTest(tx, ty) == p29) {
                    x = tx;
                    return ty;
                }
        return -1.0;
    }();
    ASSERT_GE(y, 0);
    // These hold the mouse-down position; MouseUp compares it with where the button is released.
    editor->sngTreeMouseX = x;
    editor->sngTreeMouseY = y;
    // On the label, well right of the picture: nothing toggles.
    emit editor->tvTreeView()->MouseUp(1, 0, x + 1500, y);
    EXPECT_EQ(xmlDoc.nodeFromID(QStringLiteral("P29")).attributeText(QStringLiteral("Selected")),
              "1");
    // After an expand or collapse: nothing toggles.
    editor->sngTreeMouseX = -1;
    editor->sngTreeMouseY = -1;
    emit editor->tvTreeView()->MouseUp(1, 0, x + 20, y);
    EXPECT_EQ(xmlDoc.nodeFromID(QStringLiteral("P29")).attributeText(QStringLiteral("Selected")),
              "1");
    // On the picture: the paragraph and its subtree toggle, the grid greys.
    editor->sngTreeMouseX = x;
    editor->sngTreeMouseY = y;
    emit editor->tvTreeView()->MouseUp(1, 0, x + 20, y);
    // P30 and P31 are in P29's subtree and change with it.
    for (const char* id : {"P29", "P30", "P31"})
        EXPECT_EQ(
            xmlDoc.nodeFromID(QString::fromLatin1(id)).attributeText(QStringLiteral("Selected")),
            "0")
            << id;
    // Once unticked with no brackets, P29 shows picture 1.
    EXPECT_EQ(p29->Image(), 1);
    EXPECT_EQ(p29->ForeColor(), Colors::InactiveBorder);
    grid().setRow(rowOf(30));
    grid().setCol(2);
    EXPECT_EQ(grid().CellForeColor(), Colors::InactiveBorder);
}

} // namespace
} // namespace korvel::test
