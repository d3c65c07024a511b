// The editor repaints only what an action changes. Each case here compares
// what an action leaves in tree and grid with what the full refreshes (and,
// where the document holds the whole state, a fresh build) give.
#include "EditorFixture.h"

#include "DrawnTree.h"
#include "ModelChecked.h"

#include "app/core/Inclusion.h"
#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/FormatsDialog.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/forms/FormRegistry.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace korvel::test {
namespace {

// Everything tree and grid show, in a form gtest can print and compare.
struct Shown {
    QStringList rows;
    QStringList nodes;
    QStringList outline;
};

// The first lines in which two states differ; empty when they agree.
std::string difference(const Shown& got, const Shown& want) {
    std::string out;
    const auto compare = [&out](const char* what, const QStringList& a, const QStringList& b) {
        int reported = 0;
        for (qsizetype i = 0; i < std::max(a.size(), b.size()) && reported < 4; ++i) {
            const QString x = i < a.size() ? a[i] : QStringLiteral("(none)");
            const QString y = i < b.size() ? b[i] : QStringLiteral("(none)");
            if (x == y) continue;
            out += std::string(what) + " " + std::to_string(i) + ": " + x.toStdString() +
                   "\n   should be " + y.toStdString() + "\n";
            ++reported;
        }
    };
    compare("row", got.rows, want.rows);
    compare("node", got.nodes, want.nodes);
    compare("outline", got.outline, want.outline);
    return out;
}

constexpr int kParagraphs = 70;

class EditorRefreshTest : public EditorTest {
protected:
    Shown shownNow() {
        Shown s;
        // Read without moving the current cell: a move can commit an edit.
        FlexGrid& g = grid();
        for (int r = 0; r < g.Rows(); ++r) {
            QStringList cells{QString::number(g.RowData(r)), g.TextMatrix(r, 1), g.TextMatrix(r, 2),
                              QString::number(g.RowHeight(r))};
            for (int c : {0, 1, 2})
                cells << QString::number(g.CellForeColorAt(r, c), 16)
                      << QString::number(g.CellBackColorAt(r, c), 16);
            s.rows << cells.join(QLatin1Char('|'));
        }
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        for (int i = 1; i <= nodes.Count(); ++i) {
            const TreeNodePtr n = nodes.Item(i);
            const TreeNodePtr parent = n->Parent();
            s.nodes << QStringList{n->Key(),
                                   parent ? parent->Key() : QStringLiteral("-"),
                                   n->Text(),
                                   n->Tag(),
                                   QString::number(n->Image()),
                                   QString::number(n->BackColor(), 16),
                                   QString::number(n->ForeColor(), 16),
                                   n->Bold() ? QStringLiteral("bold") : QString()}
                           .join(QLatin1Char('|'));
        }
        s.nodes.sort();
        s.outline = korvel::testing::DrawnTexts(*editor->tvTreeView());
        return s;
    }

    void fullRefresh() {
        editor->RefreshTreeNodeCheckBoxes();
        editor->UpdateAllFGRowColors();
        editor->RefreshParagraphNumbers();
    }

    // Tree and grid built afresh from the document, refreshed in full, with
    // the same paragraph selected.
    Shown rebuilt(const QString& selected) {
        editor->LoadMainForm();
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        const TreeNodePtr node = nodes.Exists(selected) ? nodes.Item(selected) : nodes.Item(1);
        editor->tvTreeView()->setSelectedItem(node);
        editor->tvTreeView_NodeClick(node);
        fullRefresh();
        return shownNow();
    }

    // A node's text colour is set where its picture changes, which a build
    // does not do: against a build, node colours are left out. So is the
    // root's back colour, which a refresh sets while the root is selected.
    static Shown withoutNodeColours(Shown s) {
        for (QString& line : s.nodes) {
            QStringList fields = line.split(QLatin1Char('|'));
            fields[6].clear();
            if (fields[0] == QLatin1String("P0")) fields[5].clear();
            line = fields.join(QLatin1Char('|'));
        }
        return s;
    }

    // What an action left is what a full refresh gives, and (colours of the
    // nodes aside) what a fresh build gives.
    std::string differenceFromRefreshAndBuild(const QString& selected) {
        const Shown after = shownNow();
        fullRefresh();
        std::string out = difference(after, shownNow());
        if (!out.empty()) return "against a full refresh:\n" + out;
        out = difference(withoutNodeColours(after), withoutNodeColours(rebuilt(selected)));
        return out.empty() ? out : "against a build:\n" + out;
    }

    std::string differenceFromRefresh() {
        const Shown after = shownNow();
        fullRefresh();
        return difference(after, shownNow());
    }

    QString selectedKey() {
        const TreeNodePtr node = editor->tvTreeView()->SelectedItem();
        return node ? node->Key() : QString();
    }

    void selectRow(long number) {
        grid().setRow(rowOf(number));
        grid().setCol(2);
    }

    void commitEdit(long number, const QString& text) {
        selectRow(number);
        editor->txBox()->setTag(QStringLiteral("P") + QString::number(number));
        editor->txBox()->setText(text);
        editor->txBox()->show();
        editor->fgflexgrid_LeaveCell();
    }

    void commitPending(const QString& text) {
        editor->txBox()->setText(text);
        QTest::keyClick(editor->txBox(), Qt::Key_Return);
        QApplication::processEvents();
    }

    // Add Paragraph after, or Insert SubParagraph under, the paragraph,
    // committed with Enter.
    void addAfter(long number, const QString& text) {
        selectRow(number);
        editor->AddParagraph_Click();
        commitPending(text);
    }

    void insertUnder(long number, const QString& text) {
        selectRow(number);
        editor->InsertSubParagraph_Click();
        commitPending(text);
    }

    // A random outline: levels that go down by one or skip one, and up by
    // any number; every state; some texts with brackets, some long.
    static QByteArray randomDocument(unsigned seed, int count) {
        std::mt19937 random(seed);
        auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        QByteArray body;
        int level = 1;
        for (int i = 1; i <= count; ++i) {
            if (i > 1) {
                const int r = roll(10);
                if (r < 4)
                    level = std::min(level + 1, 9);
                else if (r == 4)
                    level = std::min(level + 2, 9);
                else if (r < 8)
                    level = 1 + roll(level);
            }
            const int s = roll(20);
            const char* selected = s < 4 ? "0" : (s < 17 ? "1" : "2");
            QByteArray text = "Paragraph " + QByteArray::number(i);
            if (roll(3) == 0) text += " with [one] or [two]";
            if (roll(4) == 0)
                text += QByteArray(" and a longer text that wraps in the grid").repeated(3);
            // Tabs and line feeds: the grid shows them in its own way, the
            // tree's short text keeps them.
            if (roll(6) == 0) text += "\tafter a tab";
            if (roll(8) == 0) text += "\nand a second line";
            body += "<Paragraph ID=\"P" + QByteArray::number(i) + "\" Level=\"" +
                    QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>" + text +
                    "</Text></Paragraph>\n";
        }
        return body;
    }

    // Outlines the walks read in different ways: a first paragraph of level 0
    // (above every other), Levels with blanks around their digits (read as 0
    // by the inclusion walk, as their number by the model), and a comment
    // after the last paragraph.
    static QByteArray oddDocument(unsigned seed, std::mt19937& random) {
        const auto roll = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        QByteArray doc = randomDocument(seed, kParagraphs);
        if (seed % 2) doc.replace("ID=\"P1\" Level=\"1\"", "ID=\"P1\" Level=\"0\"");
        for (int i = 2; i <= kParagraphs; ++i) {
            if (roll(8) != 0) continue;
            const QByteArray id = "ID=\"P" + QByteArray::number(i) + "\" Level=\"";
            const qsizetype at = doc.indexOf(id) + id.size();
            doc.insert(at, roll(2) ? " " : "");
            doc.insert(doc.indexOf('"', at), roll(2) ? " " : "");
        }
        if (seed % 3 == 0) doc += "<!-- the end -->";
        return doc;
    }

    // An outline shaped like the panel templates: level-1 parts of a
    // quarter each, below them levels that go down one step at a time (now
    // and then two) and up any number; some paragraphs not included ("0"),
    // some out by the questions ("2"), a third with bracketed choices. With
    // blanks, an eighth of the Levels have blanks around their digits.
    static QByteArray shapedDocument(unsigned seed, int count, bool blanks) {
        std::mt19937 random(seed);
        const auto roll = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        QByteArray body;
        int level = 1;
        for (int i = 0; i < count; ++i) {
            if (i % (count / 4) == 0)
                level = 1;
            else if (roll(12) == 0)
                level = std::min(level + 2, 7);
            else
                level = 2 + roll(std::min(level + 1, 5) - 1);
            const int r = roll(100);
            const char* selected = level == 1 ? "1" : r < 10 ? "0" : r < 16 ? "2" : "1";
            QByteArray levelText = QByteArray::number(level);
            if (blanks && i > 0 && roll(8) == 0)
                levelText = (roll(2) ? " " : "") + levelText + (roll(2) ? " " : "");
            body += "<Paragraph ID=\"P" + QByteArray::number(i + 1) + "\" Level=\"" + levelText +
                    "\" Selected=\"" + selected + "\"><Text>Paragraph " +
                    QByteArray::number(i + 1) + (roll(3) == 0 ? " shall be [one] [two]" : "") +
                    "</Text></Paragraph>\n";
        }
        return body;
    }

    // Opens the document with the first full refresh done, as after any
    // earlier action.
    void openSettled(const QByteArray& body) {
        openXml(body);
        // Built again once the window has its final size, so that the row
        // heights are those a later build measures.
        editor->LoadMainForm();
        fullRefresh();
    }

    // A paragraph with a grid row, picked by the seed.
    long randomShownNumber(unsigned seed) {
        std::mt19937 random(seed);
        return randomShown(random);
    }

    // Counts the paint events of the widget it watches.
    class PaintCounter : public QObject {
    public:
        explicit PaintCounter(int& count) : m_count(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++m_count;
            return false;
        }

    private:
        int& m_count;
    };

    // A random paragraph with a grid row.
    long randomShown(std::mt19937& random) {
        const int rows = grid().Rows();
        if (rows < 2) return 0;
        return grid().RowData(1 + static_cast<int>(random() % static_cast<unsigned>(rows - 1)));
    }

    // A shown paragraph with at least `least` shown paragraphs in its subtree.
    long shownWithSubtree(int least) {
        for (int r = 1; r < grid().Rows(); ++r) {
            const auto p =
                colParagraphs().Item(QStringLiteral("P") + QString::number(grid().RowData(r)));
            if (p->tvNode() && p->tvNode()->Children() >= least) return grid().RowData(r);
        }
        return 0;
    }
};

constexpr unsigned kSeeds[] = {3, 17, 101, 2024, 77777};

TEST_F(EditorRefreshTest, ToggleAboveAnExcludedSubParagraphShowsItAndNumbersAgain) {
    openSettled(R"(<Paragraph ID="P1" Level="1" Selected="0"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>one.a</Text></Paragraph>
<Paragraph ID="P3" Level="2" Selected="2"><Text>one.b [x]</Text></Paragraph>
<Paragraph ID="P4" Level="3" Selected="1"><Text>one.b.i</Text></Paragraph>
<Paragraph ID="P5" Level="2" Selected="1"><Text>one.c</Text></Paragraph>
<Paragraph ID="P6" Level="1" Selected="1"><Text>two</Text></Paragraph>)");
    ASSERT_EQ(rowOf(3), -1);
    ASSERT_EQ(grid().TextMatrix(rowOf(5), 1).trimmed(), QStringLiteral("1.B."));

    editor->ToggleInclusion(QStringLiteral("P1"));
    for (long n : {3, 4})
        EXPECT_GE(rowOf(n), 0) << n;
    EXPECT_TRUE(editor->tvTreeView()->Nodes().Exists(QStringLiteral("P3")));
    EXPECT_EQ(grid().TextMatrix(rowOf(3), 1).trimmed(), QStringLiteral("1.B."));
    EXPECT_EQ(grid().TextMatrix(rowOf(5), 1).trimmed(), QStringLiteral("1.C."));
    EXPECT_EQ(selectedKey(), QStringLiteral("P1"));
    EXPECT_EQ(differenceFromRefreshAndBuild(QStringLiteral("P1")), "");
}

// A paragraph out by the questions puts the shown sub-paragraphs of its own
// shown sub-paragraph under the node before it; deleting that earlier
// paragraph must leave them shown, where a reload places them.
TEST_F(EditorRefreshTest, DeleteKeepsTheShownParagraphsAHiddenOneHeldUnderIt) {
    const QByteArray doc =
        R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="1" Selected="2"><Text>two</Text></Paragraph>
<Paragraph ID="P3" Level="2" Selected="1"><Text>two.a</Text></Paragraph>
<Paragraph ID="P4" Level="3" Selected="1"><Text>two.a.i</Text></Paragraph>
<Paragraph ID="P5" Level="1" Selected="1"><Text>three</Text></Paragraph>)";
    openSettled(doc);
    ASSERT_GE(rowOf(4), 0);
    selectRow(1);
    answers = {vbYes};
    editor->DeleteParagraph_Click();
    EXPECT_FALSE(colParagraphs().Exists(QStringLiteral("P1")));
    for (long n : {4, 5})
        EXPECT_GE(rowOf(n), 0) << n;
    EXPECT_TRUE(editor->tvTreeView()->Nodes().Exists(QStringLiteral("P4")));
    EXPECT_EQ(editor->tvTreeView()->Nodes().Count(), grid().Rows());
    const Shown after = shownNow();
    EXPECT_EQ(difference(after, rebuilt(selectedKey())), "");
}

// A delete that runs while another one takes its paragraphs away (here a
// handler of the removal deletes too): each takes its own nodes, and the
// outer one still learns that its node held the nodes of paragraphs that
// stay, so that a build places them again.
TEST_F(EditorRefreshTest, ADeleteWithinADeleteLeavesWhatAFreshBuildGives) {
    openSettled(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="1" Selected="2"><Text>two</Text></Paragraph>
<Paragraph ID="P3" Level="2" Selected="1"><Text>two.a</Text></Paragraph>
<Paragraph ID="P4" Level="3" Selected="1"><Text>two.a.i</Text></Paragraph>
<Paragraph ID="P5" Level="1" Selected="1"><Text>three</Text></Paragraph>
<Paragraph ID="P6" Level="1" Selected="1"><Text>four</Text></Paragraph>)");
    ASSERT_GE(rowOf(4), 0);
    const auto restore = qScopeGuard([] {
        SetRemoveParagraphCallback([](Paragraph& p) {
            if (frmMain* e = frmMain::Loaded()) e->RemoveParagraphFromFlexGridandTreeView(p);
        });
    });
    bool nested = false;
    SetRemoveParagraphCallback([&](Paragraph& p) {
        if (!nested) {
            nested = true;
            selectRow(5);
            EXPECT_TRUE(editor->fnDeleteParagraphNode());
        }
        editor->RemoveParagraphFromFlexGridandTreeView(p);
    });
    selectRow(1);
    EXPECT_TRUE(editor->fnDeleteParagraphNode());
    ASSERT_TRUE(nested);
    for (const char* id : {"P1", "P5"})
        EXPECT_FALSE(colParagraphs().Exists(QString::fromLatin1(id))) << id;
    for (long n : {4, 6})
        EXPECT_GE(rowOf(n), 0) << n;
    EXPECT_EQ(editor->tvTreeView()->Nodes().Count(), grid().Rows());
    const Shown after = withoutNodeColours(shownNow());
    EXPECT_EQ(difference(after, withoutNodeColours(rebuilt(selectedKey()))), "");
}

// A delete whose removal stops half way (an element the model holds is gone
// from the document): what was taken away leaves tree and grid, the rest
// stays, and a later delete takes its own paragraphs away as usual.
TEST_F(EditorRefreshTest, ADeleteThatStopsHalfWayTakesAwayWhatWasRemoved) {
    openSettled(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level="2" Selected="1"><Text>one.a</Text></Paragraph>
<Paragraph ID="P3" Level="3" Selected="1"><Text>one.a.i</Text></Paragraph>
<Paragraph ID="P4" Level="1" Selected="1"><Text>two</Text></Paragraph>
<Paragraph ID="P5" Level="2" Selected="1"><Text>two.a</Text></Paragraph>)");
    xml::Node p2 = xmlDoc.nodeFromID(QStringLiteral("P2"));
    p2.parentNode().removeChild(p2);
    selectRow(1);
    EXPECT_FALSE(editor->fnDeleteParagraphNode());
    TreeNodes& nodes = editor->tvTreeView()->Nodes();
    EXPECT_FALSE(colParagraphs().Exists(QStringLiteral("P3")));
    EXPECT_FALSE(nodes.Exists(QStringLiteral("P3")));
    EXPECT_EQ(rowOf(3), -1);
    for (const long n : {1, 2, 4, 5}) {
        EXPECT_TRUE(nodes.Exists(QStringLiteral("P") + QString::number(n))) << n;
        EXPECT_GE(rowOf(n), 0) << n;
    }
    selectRow(5);
    EXPECT_TRUE(editor->fnDeleteParagraphNode());
    EXPECT_FALSE(nodes.Exists(QStringLiteral("P5")));
    EXPECT_EQ(rowOf(5), -1);
    EXPECT_EQ(nodes.Count(), grid().Rows());
}

// Seeded outlines whose hidden paragraphs follow the one deleted, at every
// depth, with shown paragraphs below them.
TEST_F(EditorRefreshTest, DeleteBeforeHiddenParagraphsLeavesWhatAFreshBuildGives) {
    // Levels that go down one step at a time, as in the panel templates, and
    // levels that skip, which a load reads in its own way.
    for (const bool skips : {false, true})
        for (const unsigned seed : kSeeds) {
            std::mt19937 random(seed + 5);
            const auto roll = [&](int n) {
                return static_cast<int>(random() % static_cast<unsigned>(n));
            };
            QByteArray body;
            int id = 0;
            int last = 0;
            const auto add = [&](int level, const char* selected, const QByteArray& text) {
                if (!skips) level = std::min(level, last + 1);
                last = level;
                ++id;
                body += "<Paragraph ID=\"P" + QByteArray::number(id) + "\" Level=\"" +
                        QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>" +
                        text + " " + QByteArray::number(id) + "</Text></Paragraph>\n";
            };
            for (int block = 0; block < 8; ++block) {
                const int top = 1 + roll(3);
                add(top, roll(4) ? "1" : "0", "shown");
                if (roll(2)) add(top + 1, "1", "under\tit");
                if (roll(2)) add(top + 1 + roll(2), roll(3) ? "1" : "2", "deeper\nline");
                add(top + roll(2), "2", "hidden");
                add(top + 1 + roll(2), roll(4) ? "1" : "2", "[held]");
                for (int i = roll(3); i >= 0; --i)
                    add(top + 2 + roll(2), roll(5) ? "1" : "0", "below");
            }
            for (int i = 0; i < 6; ++i) {
                openSettled(body);
                const long n = randomShown(random);
                if (n == 0) break;
                selectRow(n);
                answers = {vbYes};
                editor->DeleteParagraph_Click();
                const Shown after = withoutNodeColours(shownNow());
                EXPECT_EQ(difference(after, withoutNodeColours(rebuilt(selectedKey()))), "")
                    << "delete P" << n << " seed " << seed << (skips ? " with skips" : "");
            }
        }
}

// Levels 1, 3, 4, 3: the second level-3 paragraph climbs from the level-1
// one, finds no level 2 and ends the build. Once the first level-3
// paragraph is deleted a load reads P4 under P1: tree and grid show it, and
// the model holds it. And in 1, 3, 4, 2 the level-2 paragraph is read under
// P1 only while P3 stands before it: once P3 goes, the build ends before it.
TEST_F(EditorRefreshTest, DeleteAroundALevelSkipShowsWhatALoadShows) {
    struct Case {
        const char* levels;
        long deleted;
        QStringList model;
    };
    for (const Case& c :
         {Case{"1 3 4 3", 2, {"P0", "P1", "P4"}}, Case{"1 3 4 2", 3, {"P0", "P1", "P2"}}}) {
        QByteArray body;
        int id = 0;
        for (const QByteArray& level : QByteArray(c.levels).split(' ')) {
            const QByteArray number = QByteArray::number(++id);
            body += "<Paragraph ID=\"P" + number + "\" Level=\"" + level +
                    "\" Selected=\"1\"><Text>text " + number + "</Text></Paragraph>\n";
        }
        openSettled(body);
        selectRow(c.deleted);
        answers = {vbYes};
        editor->DeleteParagraph_Click();
        QStringList model;
        for (const QString& key : colParagraphs().Keys())
            model << key;
        model.sort();
        EXPECT_EQ(model, c.model) << c.levels;
        const Shown after = withoutNodeColours(shownNow());
        EXPECT_EQ(difference(after, withoutNodeColours(rebuilt(selectedKey()))), "") << c.levels;
    }
}

TEST_F(EditorRefreshTest, EachActionLeavesWhatAFullRefreshGives) {
    for (const unsigned seed : kSeeds) {
        const QByteArray doc = randomDocument(seed, kParagraphs);
        std::mt19937 random(seed);
        const auto check = [&](const char* action, long target) {
            const Shown after = shownNow();
            fullRefresh();
            EXPECT_EQ(difference(after, shownNow()), "")
                << action << " P" << target << " seed " << seed;
        };

        openSettled(doc);
        long n = randomShown(random);
        commitEdit(n, QStringLiteral("now with [a bracket]"));
        check("commit adding brackets", n);
        commitEdit(n, QStringLiteral("plain again"));
        check("commit taking them away", n);

        for (int i = 0; i < 4; ++i) {
            openSettled(doc);
            n = randomShown(random);
            editor->ToggleInclusion(QStringLiteral("P") + QString::number(n));
            check("toggle", n);
            editor->ToggleInclusion(QStringLiteral("P") + QString::number(n));
            check("toggle back", n);
        }

        openSettled(doc);
        n = randomShown(random);
        addAfter(n, QStringLiteral("added [b]"));
        check("add", n);
        n = randomShown(random);
        insertUnder(n, QStringLiteral("inserted"));
        check("insert", n);
        // An emptied text's tree node, far from the place of the next add.
        commitEdit(grid().RowData(1), QString());
        n = grid().RowData(grid().Rows() - 1);
        addAfter(n, QStringLiteral("added at the end"));
        check("add after emptying a text", n);
    }
}

// Toggles in odd outlines (see oddDocument); between them, texts gain and
// lose their brackets.
TEST_F(EditorRefreshTest, NestedTogglesInOddOutlinesLeaveWhatAFullRefreshGives) {
    for (const unsigned seed : kSeeds) {
        std::mt19937 random(seed + 11);
        openSettled(oddDocument(seed, random));

        const auto check = [&](const std::string& action) {
            const Shown after = shownNow();
            fullRefresh();
            EXPECT_EQ(difference(after, shownNow()), "") << action << " seed " << seed;
        };
        const auto toggle = [&](long n) {
            editor->ToggleInclusion(QStringLiteral("P") + QString::number(n));
            check("toggle P" + std::to_string(n));
        };
        const auto paragraph = [](long n) {
            return colParagraphs().Item(QStringLiteral("P") + QString::number(n));
        };
        for (int i = 0; i < 6; ++i) {
            const long n = randomShown(random);
            if (n == 0) break;
            toggle(n);
            // The one above it, one below it, and itself again.
            const auto p = paragraph(n);
            if (p->parentID() != QLatin1String("P0")) toggle(p->Parent()->Number());
            if (!p->Children().isEmpty())
                toggle(paragraph(n)->Children().Keys().front().mid(1).toLong());
            toggle(n);
            if (rowOf(n) < 0) continue;
            const bool red = paragraph(n)->Text().contains(QLatin1Char('['));
            commitEdit(n, red ? QStringLiteral("plain now") : QStringLiteral("now [red]"));
            check(red ? "brackets gone" : "brackets come");
            toggle(n);
        }
    }
}

// A toggle whose subtree every reader of levels ends alike paints that
// subtree from the one state the toggle gave it, without a scan; any other
// toggle scans each picture it repaints. Scanning every node's picture after
// the toggle, as a repaint of the paragraphs given does, must change none.
TEST_F(EditorRefreshTest, ATogglePaintsThePicturesThatScanningEveryNodeGives) {
    // Without blanks every toggle's subtree is plain; with them some are not.
    for (const bool blanks : {false, true})
        for (const unsigned seed : kSeeds) {
            openSettled(shapedDocument(seed, 160, blanks));
            std::mt19937 random(seed + 31);
            TreeNodes& nodes = editor->tvTreeView()->Nodes();
            const auto toggle = [&](long n) {
                editor->ToggleInclusion(QStringLiteral("P") + QString::number(n));
                const Shown painted{{}, shownNow().nodes, {}};
                // From the last node back, so that each scan finds those of
                // the nodes under it made.
                QStringList ids;
                for (int i = nodes.Count(); i >= 2; --i)
                    ids << nodes.Item(i)->Key();
                editor->RefreshTreeNodeCheckBoxes(ids);
                EXPECT_EQ(difference(painted, {{}, shownNow().nodes, {}}), "")
                    << "toggle P" << n << " seed " << seed << (blanks ? " with blanks" : "");
            };
            // The parts, then paragraphs at random, each toggled and back.
            std::vector<long> toggled{1, 41, 81};
            for (int i = 0; i < 8; ++i)
                toggled.push_back(randomShown(random));
            for (const long n : toggled) {
                if (rowOf(n) < 0) continue;
                toggle(n);
                toggle(n);
            }
        }
}

// The pictures read a Level as the model does; the inclusion walk reads its
// leading digits. Levels that load can be read apart: P2's below is a level
// 2 for the pictures in every case, for the walk only where its digits come
// first. Excluding P1 then sets P2 where the walk reads it under P1, and the
// picture of P1 takes P2 in either way.
TEST_F(EditorRefreshTest, PicturesAndTheInclusionWalkReadLevelsAsTheyEachDo) {
    struct Case {
        const char* level;
        bool walkedUnder;
    };
    for (const Case& c :
         {Case{"2", true}, Case{"02", true}, Case{"0000000002", true}, Case{"2 ", true},
          Case{"3", true}, Case{" 2", false}, Case{"\t2", false}, Case{"+2", false}}) {
        openSettled(
            QByteArray(R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level=")") +
            c.level + R"(" Selected="1"><Text>under it</Text></Paragraph>
<Paragraph ID="P3" Level="1" Selected="1"><Text>two</Text></Paragraph>)");
        ASSERT_GE(rowOf(2), 0) << c.level;
        ASSERT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P2"))->Parent()->Key(),
                  QStringLiteral("P1"))
            << c.level;
        editor->ToggleInclusion(QStringLiteral("P1"));
        EXPECT_EQ(colParagraphs().Item(QStringLiteral("P2"))->Selected().toStdString(),
                  c.walkedUnder ? "0" : "1")
            << c.level;
        // Excluded with all under it (1), or a mixed state (3).
        EXPECT_EQ(editor->tvTreeView()->Nodes().Item(QStringLiteral("P1"))->Image(),
                  c.walkedUnder ? 1 : 3)
            << c.level;
        EXPECT_EQ(differenceFromRefreshAndBuild(selectedKey()), "") << c.level;
    }
}

// Adds, inserts, deletes and commits in odd outlines: each repaints the
// paragraphs it finds above its place, and those must be all that change.
TEST_F(EditorRefreshTest, StructureActionsInOddOutlinesLeaveWhatAFullRefreshGives) {
    // P2's Level has blanks: the pictures read it as 2, so P1's picture
    // takes in P3, which its delete changes.
    const QByteArray blanks =
        R"(<Paragraph ID="P1" Level="1" Selected="1"><Text>one</Text></Paragraph>
<Paragraph ID="P2" Level=" 2 " Selected="1"><Text>one.a</Text></Paragraph>
<Paragraph ID="P3" Level="3" Selected="0"><Text>one.a.i</Text></Paragraph>)";
    openSettled(blanks);
    const auto picture = [this](const char* id) {
        return editor->tvTreeView()->Nodes().Item(QString::fromLatin1(id))->Image();
    };
    ASSERT_EQ(picture("P1"), 3);
    selectRow(3);
    answers = {vbYes};
    editor->DeleteParagraph_Click();
    EXPECT_EQ(picture("P1"), 2);

    for (const unsigned seed : kSeeds) {
        std::mt19937 random(seed + 23);
        const QByteArray doc = oddDocument(seed, random);
        const auto check = [&](const std::string& action, long n) {
            const Shown after = shownNow();
            fullRefresh();
            EXPECT_EQ(difference(after, shownNow()), "") << action << " P" << n << " seed " << seed;
        };
        for (int i = 0; i < 3; ++i) {
            openSettled(doc);
            long n = randomShown(random);
            if (n == 0) break;
            addAfter(n, QStringLiteral("added [b]"));
            check("add", n);
            n = randomShown(random);
            insertUnder(n, QStringLiteral("inserted [c]"));
            check("insert", n);
            n = randomShown(random);
            const bool red = colParagraphs()
                                 .Item(QStringLiteral("P") + QString::number(n))
                                 ->Text()
                                 .contains(QLatin1Char('['));
            commitEdit(n, red ? QStringLiteral("plain now") : QStringLiteral("now [red]"));
            check(red ? "brackets gone" : "brackets come", n);
            for (const char* action : {"delete", "delete another"}) {
                n = randomShown(random);
                if (n == 0) break;
                selectRow(n);
                answers = {vbYes};
                editor->DeleteParagraph_Click();
                check(action, n);
            }
        }
    }
}

// An add or a delete repaints the paragraphs whose pictures take in its
// place; where the model reads as built from Levels of plain digits of 1 or
// more, those are found in the model, else by a walk back over the body.
// Both must repaint what scanning every node repaints, on outlines whose
// first paragraphs lie below level 1, with paragraphs out by the questions
// ("2") and not included ("0"), and on outlines the model reads otherwise
// than the pictures: a Level 0 first paragraph above all, and a Level with a
// no-break space before its digits (a level 2 for the model, 0 for the
// pictures).
TEST_F(EditorRefreshTest, AddsAndDeletesRepaintThePicturesAboveTheirPlace) {
    const auto paragraph = [](int id, const char* level, const char* selected) {
        return "<Paragraph ID=\"P" + QByteArray::number(id) + "\" Level=\"" + level +
               "\" Selected=\"" + selected + "\"><Text>Paragraph " + QByteArray::number(id) +
               "</Text></Paragraph>\n";
    };
    const auto check = [&](const std::string& what) {
        const Shown after = shownNow();
        fullRefresh();
        EXPECT_EQ(difference(after, shownNow()), "") << what;
    };
    // The delete of P4 changes the picture of P1 or P2 above it, which only
    // the pictures' reading of the Levels finds.
    struct Crafted {
        const char* name;
        QByteArray body;
    };
    for (const Crafted& c :
         {Crafted{"level 0 first", paragraph(1, "0", "1") + paragraph(2, "5", "1") +
                                       paragraph(3, "1", "1") + paragraph(4, "2", "0")},
          Crafted{"no-break space", paragraph(1, "1", "1") +
                                        paragraph(2,
                                                  "\xC2\xA0"
                                                  "2",
                                                  "1") +
                                        paragraph(3, "1", "1") + paragraph(4, "2", "0")},
          Crafted{"level 3 first", paragraph(1, "3", "1") + paragraph(2, "3", "0") +
                                       paragraph(3, "1", "1") + paragraph(4, "2", "0") +
                                       paragraph(5, "2", "1")}}) {
        openSettled(c.body);
        selectRow(4);
        answers = {vbYes};
        editor->DeleteParagraph_Click();
        check(std::string(c.name) + ": delete P4");
        addAfter(3, QStringLiteral("added"));
        check(std::string(c.name) + ": add after P3");
    }
    // Outlines shaped like the panel templates with few paragraphs not
    // included, so that taking one away changes the pictures of the
    // paragraphs above it, up to its part.
    const auto fewOut = [&](unsigned seed) {
        std::mt19937 random(seed);
        QByteArray body;
        int level = 1;
        for (int i = 1; i <= 120; ++i) {
            level = i % 30 == 1 ? 1 : 2 + static_cast<int>(random() % std::min(level, 4));
            const unsigned r = random() % 40;
            body += paragraph(i, QByteArray::number(level).constData(),
                              level == 1 ? "1"
                              : r == 0   ? "0"
                              : r == 1   ? "2"
                                         : "1");
        }
        return body;
    };
    struct Outline {
        const char* name;
        std::function<QByteArray(unsigned)> make;
    };
    const std::vector<Outline> outlines{
        {"shaped", fewOut},
        {"below level 1 first",
         [&](unsigned seed) {
             return paragraph(500, "3", "1") + paragraph(501, "4", "0") + paragraph(502, "3", "2") +
                    paragraph(503, "4", "1") + fewOut(seed);
         }},
        {"comment first", [&](unsigned seed) { return "<!-- first -->" + fewOut(seed); }},
        {"level 0 first", [&](unsigned seed) { return paragraph(500, "0", "1") + fewOut(seed); }},
        {"odd", [](unsigned seed) {
             std::mt19937 random(seed);
             return oddDocument(seed, random);
         }}};
    for (const Outline& outline : outlines)
        for (const unsigned seed : kSeeds) {
            openSettled(outline.make(seed));
            std::mt19937 random(seed + 41);
            // The paragraphs not included, each taken away in turn, then
            // places at random.
            std::vector<long> out;
            for (int r = 1; r < grid().Rows(); ++r)
                if (colParagraphs()
                        .Item(QStringLiteral("P") + QString::number(grid().RowData(r)))
                        ->Selected() == QLatin1String("0"))
                    out.push_back(grid().RowData(r));
            for (const long n : out) {
                if (rowOf(n) < 0) continue;
                selectRow(n);
                answers = {vbYes};
                editor->DeleteParagraph_Click();
                check(std::string(outline.name) + " seed " + std::to_string(seed) + " delete P" +
                      std::to_string(n));
            }
            for (int i = 0; i < 12; ++i) {
                const long n = randomShown(random);
                if (n == 0) break;
                const std::string what = std::string(outline.name) + " seed " +
                                         std::to_string(seed) + " P" + std::to_string(n);
                switch (random() % 3) {
                case 0:
                    selectRow(n);
                    answers = {vbYes};
                    editor->DeleteParagraph_Click();
                    check(what + " delete");
                    break;
                case 1:
                    addAfter(n, QStringLiteral("added [a]"));
                    check(what + " add");
                    break;
                default:
                    insertUnder(n, QStringLiteral("inserted"));
                    check(what + " insert");
                }
            }
        }
}

TEST_F(EditorRefreshTest, TheFirstRenumberingAfterABuildGivesWhatAFullOneGives) {
    for (const unsigned seed : kSeeds) {
        const QByteArray doc = randomDocument(seed, kParagraphs);
        std::mt19937 random(seed + 7);
        // Built, but never renumbered: the labels still have the build's
        // indentation.
        const auto openUnsettled = [&] {
            openXml(doc);
            editor->LoadMainForm();
        };
        // The grid's colours of a build are not settled either, and are not
        // what this compares.
        const auto check = [&](const char* action, long target) {
            const Shown after = shownNow();
            editor->RefreshTreeNodeCheckBoxes();
            editor->RefreshParagraphNumbers();
            EXPECT_EQ(difference(after, shownNow()), "")
                << action << " P" << target << " seed " << seed;
        };
        for (int i = 0; i < 2; ++i) {
            openUnsettled();
            long n = randomShown(random);
            selectRow(n);
            answers = {vbYes};
            editor->DeleteParagraph_Click();
            check("delete", n);

            openUnsettled();
            // A text emptied and a paragraph toggled before the first change
            // of structure.
            commitEdit(grid().RowData(1), QString());
            editor->ToggleInclusion(QStringLiteral("P") + QString::number(randomShown(random)));
            for (const bool sub : {false, true}) {
                if (sub) openUnsettled();
                n = randomShown(random);
                selectRow(n);
                if (sub)
                    editor->InsertSubParagraph_Click();
                else
                    editor->AddParagraph_Click();
                commitPending(QStringLiteral("new [b]"));
                check(sub ? "insert" : "add", n);
            }
        }
        openUnsettled();
        if (const long n = shownWithSubtree(2)) {
            selectRow(n);
            answers = {vbYes};
            editor->DeleteParagraph_Click();
            check("delete a subtree", n);
        }
        // The grid's font grows between the build and the first change: the
        // labels the build indented for the old font no longer hold.
        openUnsettled();
        QFont larger = grid().font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        grid().setFont(larger);
        const long n = randomShown(random);
        selectRow(n);
        editor->AddParagraph_Click();
        commitPending(QStringLiteral("after the font [grew]"));
        check("add after a font change", n);
    }
}

// Each change of master format, from every format to every other, after an
// open and after earlier changes of structure, gives the labels of a full
// renumbering.
TEST_F(EditorRefreshTest, SelectFormatLeavesWhatAFullRefreshGives) {
    FormRegistry::Register(QStringLiteral("FormatsDialog"), [] { return new FormatsDialog(); });
    QStringList names;
    oMasterFormats->GetStyleFormatListByName(names);
    ASSERT_GE(names.size(), 2);
    for (const unsigned seed : {kSeeds[0], kSeeds[3]}) {
        std::mt19937 random(seed + 3);
        const QByteArray doc = randomDocument(seed, kParagraphs);
        for (const bool settled : {false, true}) {
            if (settled) {
                openSettled(doc);
                addAfter(randomShown(random), QStringLiteral("added [b]"));
            } else {
                openXml(doc);
                editor->LoadMainForm();
            }
            for (const QString& from : names)
                for (const QString& to : names) {
                    if (from == to) continue;
                    selectFormat(from);
                    selectFormat(to);
                    ASSERT_EQ(oMasterFormats->SelectedFormat(), to);
                    // A change of format renumbers and repaints nothing else.
                    const Shown after = shownNow();
                    editor->RefreshParagraphNumbers();
                    EXPECT_EQ(difference(after, shownNow()), "")
                        << from.toStdString() << " to " << to.toStdString() << " seed " << seed
                        << (settled ? "" : " first after the open");
                }
        }
    }
}

// Select Format, measured against what it stands for rather than against
// the full renumbering it may take: every row shows the label its paragraph
// counts with nothing remembered; the current cell walks through the rows
// whose label moved, in order, raising LeaveCell at every move as writing
// them one by one does; and the tree is drawn again.
TEST_F(EditorRefreshTest, SelectFormatShowsEachLabelAsCountedAloneAndWalksTheRowsItRewrites) {
    FormRegistry::Register(QStringLiteral("FormatsDialog"), [] { return new FormatsDialog(); });
    QStringList names;
    oMasterFormats->GetStyleFormatListByName(names);
    ASSERT_GE(names.size(), 2);
    // Every change of format once, and back to the first.
    QStringList order;
    for (const QString& from : names)
        for (const QString& to : names)
            if (from != to) order << from << to;

    struct Move {
        int row;
        int col;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> moves;
    int treePaints = 0;
    PaintCounter counter(treePaints);

    for (const unsigned seed : {kSeeds[1], kSeeds[4]}) {
        openSettled(randomDocument(seed, kParagraphs));
        const QMetaObject::Connection watch =
            QObject::connect(&grid(), &FlexGrid::LeaveCell, editor, [this, &moves] {
                moves.push_back({grid().Row(), grid().Col()});
            });
        QWidget* treeViewport = editor->tvTreeView()->Widget()->viewport();
        treeViewport->installEventFilter(&counter);
        // The current cell starts on a text, as after a click.
        selectRow(randomShownNumber(seed));
        QApplication::processEvents();
        for (const QString& format : order) {
            QStringList before;
            for (int r = 0; r < grid().Rows(); ++r)
                before << grid().TextMatrix(r, 1);
            Move at{grid().Row(), grid().Col()};
            moves.clear();
            treePaints = 0;
            selectFormat(format);
            ASSERT_EQ(oMasterFormats->SelectedFormat(), format);
            const std::string where = format.toStdString() + " seed " + std::to_string(seed);

            std::vector<Move> walked;
            bool rewrote = false;
            for (int r = 0; r < grid().Rows(); ++r) {
                const long number = grid().RowData(r);
                const auto p = colParagraphs().Item(QStringLiteral("P") + QString::number(number));
                const QString label = fnGetParagraphNumber(*p);
                const TreeNodePtr node = p->tvNode();
                ASSERT_TRUE(node) << "P" << number;
                EXPECT_EQ(node->Tag(), label) << "P" << number << " " << where;
                EXPECT_EQ(node->Text(),
                          label + QStringLiteral("  ") + frmMain::ShortText(p->Text()))
                    << "P" << number << " " << where;
                // The label stands behind blanks only, at most five a level.
                const QString cell = grid().TextMatrix(r, 1);
                const qsizetype blanks = cell.size() - label.size();
                EXPECT_TRUE(cell.endsWith(label) && blanks >= 0 &&
                            cell.left(blanks).count(QLatin1Char(' ')) == blanks &&
                            blanks <= std::max(0L, 5 * (fnParagraphLevelValue(p->Level()) - 1)))
                    << "row " << r << " '" << cell.toStdString() << "' " << where;
                if (cell == before[r]) continue;
                rewrote = true;
                if (at.row != r) walked.push_back(at);
                at.row = r;
                if (at.col != 1) walked.push_back(at);
                at.col = 1;
            }
            EXPECT_EQ(moves, walked) << where;
            EXPECT_EQ(grid().Row(), at.row) << where;
            EXPECT_EQ(grid().Col(), at.col) << where;
            if (rewrote) {
                EXPECT_GT(treePaints, 0) << where;
            }
        }
        QObject::disconnect(watch);
        treeViewport->removeEventFilter(&counter);
    }
}

TEST_F(EditorRefreshTest, DeleteTakesExactlyTheRowsOfTheNodesItRemoves) {
    for (const unsigned seed : kSeeds) {
        const QByteArray doc = randomDocument(seed, kParagraphs);
        std::mt19937 random(seed + 1);
        const auto deleteAndCheck = [&](const char* action, long n) {
            if (n == 0) return;
            std::vector<long> before;
            for (int r = 0; r < grid().Rows(); ++r)
                before.push_back(grid().RowData(r));
            selectRow(n);
            answers = {vbYes};
            editor->DeleteParagraph_Click();
            std::vector<long> expected;
            for (long number : before) {
                const QString id = QStringLiteral("P") + QString::number(number);
                if (editor->tvTreeView()->Nodes().Exists(id)) expected.push_back(number);
            }
            // Where the levels skip, a load can read paragraphs past the old
            // end of the build once the deleted ones are gone: those come in
            // as well, and every row that stays keeps its order.
            std::vector<long> rows;
            for (int r = 0; r < grid().Rows(); ++r)
                if (std::find(before.begin(), before.end(), grid().RowData(r)) != before.end())
                    rows.push_back(grid().RowData(r));
            EXPECT_EQ(rows, expected) << action << " P" << n << " seed " << seed;
            EXPECT_EQ(editor->tvTreeView()->Nodes().Count(), grid().Rows());
            EXPECT_FALSE(colParagraphs().Exists(QStringLiteral("P") + QString::number(n)))
                << action << " P" << n << " seed " << seed << " "
                << (shown.empty() ? std::string() : shown.back().prompt.toStdString());
            const Shown after = shownNow();
            fullRefresh();
            EXPECT_EQ(difference(after, shownNow()), "") << action << " P" << n << " seed " << seed;
        };
        for (int i = 0; i < 3; ++i) {
            openSettled(doc);
            deleteAndCheck("delete", randomShown(random));
            deleteAndCheck("delete another", randomShown(random));
        }
        openSettled(doc);
        if (const long n = shownWithSubtree(2)) deleteAndCheck("delete a subtree", n);
    }
}

// The colour pass walked the current cell through every row; the colours it
// set, and the cell it ended on, are what recolouring must still give.
void recolourRowByRow(FlexGrid& g) {
    g.setCol(1);
    g.setCol(2);
    for (int r = 0; r < g.Rows(); ++r) {
        g.setRow(r);
        const auto p = colParagraphs().Item(QStringLiteral("P") + QString::number(g.RowData(r)));
        if (!p || p->Selected() == QLatin1String("2")) continue;
        const OleColor c =
            p->Selected() == QLatin1String("0") ? Colors::InactiveBorder : Colors::ButtonText;
        if (g.CellForeColor() == c) continue;
        g.setCol(2);
        g.setCellForeColor(c);
        g.setCol(1);
        g.setCellForeColor(c);
    }
}

TEST_F(EditorRefreshTest, RecolouringEndsOnTheCellAndColoursOfTheRowByRowWalk) {
    // The current cell, then each row's colours and the pictures of the tree.
    const auto state = [this] {
        FlexGrid& g = grid();
        std::string out = std::to_string(g.Row()) + "," + std::to_string(g.Col()) + "\n";
        for (int r = 0; r < g.Rows(); ++r) {
            out += std::to_string(g.RowData(r));
            for (int c : {1, 2})
                out += " " + std::to_string(g.CellForeColorAt(r, c));
            out += "\n";
        }
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        for (int i = 1; i <= nodes.Count(); ++i)
            out += nodes.Item(i)->Key().toStdString() + " " +
                   std::to_string(nodes.Item(i)->Image()) + "\n";
        return out;
    };
    int compared = 0;
    for (const unsigned seed : kSeeds) {
        const QByteArray doc = randomDocument(seed, kParagraphs);
        std::mt19937 random(seed);
        for (int i = 0; i < 4; ++i) {
            openSettled(doc);
            const QString id = QStringLiteral("P") + QString::number(randomShown(random));
            const std::string where =
                "toggle " + id.toStdString() + " seed " + std::to_string(seed);

            // The full pass over colours a toggle left unsettled.
            ToggleParagraphSelection(id);
            editor->UpdateAllFGRowColors();
            const std::string full = state();
            openSettled(doc);
            ToggleParagraphSelection(id);
            recolourRowByRow(grid());
            EXPECT_EQ(full, state()) << "full pass, " << where;

            // The toggle's own pass over the rows it set.
            openSettled(doc);
            editor->ToggleInclusion(id);
            const std::string toggled = state();
            openSettled(doc);
            InclusionReport report;
            ToggleParagraphSelection(id, &report);
            // A toggle that lifts an exclusion builds tree and grid again.
            if (std::any_of(
                    report.changes.begin(), report.changes.end(),
                    [](const InclusionChange& c) { return !(c.before < QLatin1String("2")); }))
                continue;
            editor->RefreshTreeNodeCheckBoxes();
            recolourRowByRow(grid());
            EXPECT_EQ(toggled, state()) << where;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_F(EditorRefreshTest, ToggleThatLiftsAnExclusionLeavesWhatAFreshBuildGives) {
    int lifted = 0;
    // After earlier actions, and as the first action after the open.
    for (const bool first : {false, true})
        for (const unsigned seed : kSeeds) {
            if (first) {
                openXml(randomDocument(seed, kParagraphs));
                editor->LoadMainForm();
            } else {
                openSettled(randomDocument(seed, kParagraphs));
            }
            int liftedHere = 0;
            for (int i = 2; i <= kParagraphs && liftedHere < 2; ++i) {
                const QString id = QStringLiteral("P") + QString::number(i);
                if (!colParagraphs().Exists(id) ||
                    colParagraphs().Item(id)->Selected() != QLatin1String("2"))
                    continue;
                const auto parent = colParagraphs().Item(id)->Parent();
                if (parent->ID() == QLatin1String("P0")) continue;
                editor->ToggleInclusion(parent->ID());
                ASSERT_TRUE(editor->tvTreeView()->Nodes().Exists(id))
                    << id.toStdString() << " seed " << seed;
                EXPECT_EQ(differenceFromRefreshAndBuild(parent->ID()), "")
                    << "toggle P" << parent->Number() << " seed " << seed
                    << (first ? " first after the open" : "");
                ++lifted;
                ++liftedHere;
            }
        }
    EXPECT_GT(lifted, 0);
}

// A renumbering after a lift, an add or an insert rewrites only the labels
// that take in a moved number, which depends on what each level's pattern
// names: in every format, what it leaves is what a full refresh gives, and
// after a lift what a fresh build gives (an added paragraph is shown edited
// until the document is built again).
TEST_F(EditorRefreshTest, RenumberingInEachFormatLeavesWhatAFullRefreshGives) {
    FormRegistry::Register(QStringLiteral("FormatsDialog"), [] { return new FormatsDialog(); });
    QStringList names;
    oMasterFormats->GetStyleFormatListByName(names);
    ASSERT_GE(names.size(), 2);
    int lifted = 0;
    for (const QString& format : names)
        for (const unsigned seed : {kSeeds[0], kSeeds[2], kSeeds[4]}) {
            const QByteArray doc = randomDocument(seed, kParagraphs);
            const std::string where = format.toStdString() + " seed " + std::to_string(seed);
            openSettled(doc);
            selectFormat(format);
            ASSERT_EQ(oMasterFormats->SelectedFormat(), format);
            int liftedHere = 0;
            for (int i = 2; i <= kParagraphs && liftedHere < 2; ++i) {
                const QString id = QStringLiteral("P") + QString::number(i);
                if (!colParagraphs().Exists(id) ||
                    colParagraphs().Item(id)->Selected() != QLatin1String("2"))
                    continue;
                const auto parent = colParagraphs().Item(id)->Parent();
                if (parent->ID() == QLatin1String("P0")) continue;
                editor->ToggleInclusion(parent->ID());
                EXPECT_EQ(differenceFromRefreshAndBuild(parent->ID()), "")
                    << "toggle " << parent->ID().toStdString() << ", " << where;
                ++lifted;
                ++liftedHere;
            }
            std::mt19937 random(seed + 11);
            for (int i = 0; i < 3; ++i) {
                // First after a paragraph of the first level, whose later
                // siblings hold labels of every level below.
                long n = randomShown(random);
                for (int r = 1; i == 0 && r < grid().Rows(); ++r) {
                    const auto p = colParagraphs().Item(QStringLiteral("P") +
                                                        QString::number(grid().RowData(r)));
                    if (p->Level() == QLatin1String("1") && p->Children().Count() > 0) {
                        n = p->Number();
                        break;
                    }
                }
                addAfter(n, QStringLiteral("added"));
                EXPECT_EQ(differenceFromRefresh(), "") << "add after P" << n << ", " << where;
                n = randomShown(random);
                insertUnder(n, QStringLiteral("inserted"));
                EXPECT_EQ(differenceFromRefresh(), "") << "insert under P" << n << ", " << where;
            }
        }
    EXPECT_GT(lifted, 0);
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// The drawn tree item by item, in display order: depth, text, whether it
// shows a picture, its colours, and whether a node with child nodes is
// unfolded.
QStringList drawnTree(TreeView& tree) {
    QStringList lines;
    for (const korvel::testing::DrawnRow& row : korvel::testing::DrawnRows(tree)) {
        lines << QStringList{QString(row.depth, QLatin1Char('.')) + row.text,
                             row.icon.isNull() ? QStringLiteral("-") : QStringLiteral("icon"),
                             row.back.name(), row.fore.name(),
                             !row.hasChildren ? QString()
                             : row.expanded   ? QStringLiteral("unfolded")
                                              : QStringLiteral("folded")}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

// What the drawn rows show against what their nodes hold: the node that
// each row draws with its text, picture, font and, for a node with child
// nodes, whether it is unfolded. Empty when every row agrees.
QStringList rowsUnlikeTheirNodes(TreeView& tree) {
    QStringList unlike;
    for (const korvel::testing::DrawnRow& row : korvel::testing::DrawnRows(tree)) {
        const TreeNodePtr& n = row.node;
        if (!n) {
            unlike << row.text + QStringLiteral(": no node");
            continue;
        }
        const bool agrees = row.text == n->Text() && row.icon.isNull() == (n->Image() == 0) &&
                            row.bold == n->Bold() && row.hasChildren == (n->Children() > 0) &&
                            (!row.hasChildren || row.expanded == n->Expanded());
        if (!agrees) unlike << n->Key() + QStringLiteral(": ") + row.text;
    }
    return unlike;
}

} // namespace

// A build hands its nodes to the drawing widget at the end; the tree then
// draws every node, picture, colour and expanded state as adding them one by
// one does, after an open and after a toggle that builds tree and grid again.
TEST_F(EditorRefreshTest, ABuildShowsWhatAddingEachNodeShows) {
    for (const unsigned seed : kSeeds) {
        const QByteArray doc = randomDocument(seed, kParagraphs);
        // The first open sizes the window's columns; the ones compared come after it.
        openSettled(doc);
        openSettled(doc);
        const Shown opened = shownNow();
        const QStringList drawn = drawnTree(*editor->tvTreeView());
        EXPECT_EQ(rowsUnlikeTheirNodes(*editor->tvTreeView()), QStringList()) << "seed " << seed;
        // A paragraph under an excluded one comes back with a toggle of
        // the excluded one's parent, which builds everything again.
        bool toggled = false;
        for (int r = 1; r < grid().Rows() && !toggled; ++r) {
            const auto p =
                colParagraphs().Item(QStringLiteral("P") + QString::number(grid().RowData(r)));
            bool lifts = false;
            for (const auto& child : p->Children())
                lifts =
                    lifts || colParagraphs().Item(child.first)->Selected() == QLatin1String("2");
            if (!lifts) continue;
            editor->ToggleInclusion(p->ID());
            EXPECT_EQ(rowsUnlikeTheirNodes(*editor->tvTreeView()), QStringList())
                << "seed " << seed << ", toggled";
            toggled = true;
        }
        // Opened again, the same document draws the same tree.
        openSettled(doc);
        EXPECT_EQ(difference(shownNow(), opened), "") << "seed " << seed;
        EXPECT_EQ(drawnTree(*editor->tvTreeView()), drawn) << "seed " << seed;
        EXPECT_FALSE(drawn.isEmpty());
    }
}

} // namespace korvel::test

namespace korvel::test {
namespace {

// Paragraphs P1, P2, ... of the levels and states given as "level:state",
// every third with bracketed choices.
QByteArray outlineOf(const char* shape) {
    QByteArray body;
    int i = 0;
    for (const QByteArray& item : QByteArray(shape).split(' ')) {
        if (item.isEmpty()) continue;
        const QList<QByteArray> fields = item.split(':');
        ++i;
        body += "<Paragraph ID=\"P" + QByteArray::number(i) + "\" Level=\"" + fields[0] +
                "\" Selected=\"" + fields[1] + "\"><Text>Paragraph " + QByteArray::number(i) +
                (i % 3 == 0 ? " with [one] or [two]" : "") + "</Text></Paragraph>\n";
    }
    return body;
}

// What a full build also gives but the comparison of shown states leaves
// out: the collection's order, the drawn tree with depths and unfolded
// nodes, the current cell and the selected node. As there, the text colours
// and the root's back colour are left out.
QStringList builtOrder(frmMain& editor) {
    QStringList lines;
    TreeNodes& nodes = editor.tvTreeView()->Nodes();
    for (int i = 1; i <= nodes.Count(); ++i)
        lines << QString::number(i) + " " + nodes.Item(i)->Key();
    for (const korvel::testing::DrawnRow& row : korvel::testing::DrawnRows(*editor.tvTreeView()))
        lines << QStringList{QString(row.depth, QLatin1Char('.')) + row.text,
                             row.icon.isNull() ? QStringLiteral("-") : QStringLiteral("icon"),
                             row.node->Key() == QLatin1String("P0") ? QString() : row.back.name(),
                             !row.hasChildren ? QString()
                             : row.expanded   ? QStringLiteral("unfolded")
                                              : QStringLiteral("folded")}
                     .join(QLatin1Char('|'));
    FlexGrid& g = *editor.fgFlexGrid();
    lines << QStringLiteral("cell %1,%2").arg(g.Row()).arg(g.Col());
    const TreeNodePtr selected = editor.tvTreeView()->SelectedItem();
    lines << QStringLiteral("selected ") + (selected ? selected->Key() : QStringLiteral("none"));
    return lines;
}

using korvel::testing::ModelChecked;

} // namespace

// A paragraph out by the questions with shown grandchildren puts them under
// the node before it, and every node after them one level higher, up to the
// end of the document. A toggle that brings it back builds its nodes in
// place and moves the later nodes back where a build puts them: tree, grid,
// numbers, pictures, colours, the collection's order, the current cell and
// the events are those of a full build, and the nodes that stay are kept.
TEST_F(EditorRefreshTest, LiftingAParagraphWithShownGrandchildrenMovesTheLaterNodesAsABuild) {
    struct Case {
        const char* name;
        const char* shape;
        long toggled;
    };
    const Case cases[] = {
        {"hidden at level 3, later sections after it",
         "1:1 2:1 3:1 3:2 4:1 5:1 5:0 3:1 4:1 2:1 3:0 1:1 2:1 3:1 1:1 2:1", 1},
        {"hidden at level 2", "1:1 2:1 2:2 3:1 4:1 4:1 2:1 3:1 1:1 2:1", 1},
        {"hidden at level 4, included by the toggle",
         "1:0 2:1 3:1 4:1 4:2 5:1 6:1 4:1 3:1 2:1 1:1 2:1", 1},
        {"a level 2 toggled, an excluded and a hidden one after it",
         "1:1 2:1 3:2 4:1 5:1 3:0 2:1 3:2 4:1 5:1 3:1 1:1 2:1", 2},
        {"two brought back, one hidden inside another",
         "1:1 2:2 3:1 4:1 2:1 3:2 4:2 5:1 4:1 2:1 1:1 2:1", 1},
        {"at the end of the document", "1:1 2:1 3:2 4:1 5:1", 1},
        {"levels that skip below the hidden one", "1:1 2:1 3:2 5:1 6:1 3:1 1:1 2:1", 1},
        {"after a section whose hidden paragraph stays",
         "1:1 2:2 3:1 4:1 2:1 1:1 2:1 3:2 4:1 5:1 3:1 2:1 1:1 2:1", 6},
        {"two brought back under parents apart", "1:1 2:1 3:2 4:1 2:1 3:1 3:2 3:1 4:1 1:1", 1},
        {"a hidden paragraph right after the toggled one's children",
         "1:1 2:1 3:1 2:2 3:1 4:1 4:0 1:1 2:2 3:1 4:1 1:1", 1},
        {"two brought back side by side, the second after the first's nodes",
         "1:1 2:2 3:1 4:1 2:2 3:1 4:1 2:1 1:1", 1},
        {"brought back as the first child, right after the toggled one",
         "1:1 2:2 3:1 4:1 2:1 2:1 1:1 2:1", 1},
        {"three side by side, the last children of their parent",
         "1:1 2:1 2:2 3:1 2:2 3:1 4:1 5:1 2:2 3:1 4:1 1:1 2:1", 1},
    };
    for (const bool first : {true, false})
        for (const Case& c : cases) {
            const QByteArray doc = outlineOf(c.shape);
            if (first) {
                openXml(doc);
                editor->LoadMainForm();
            } else {
                openSettled(doc);
            }
            const std::string where = std::string(c.name) + (first ? ", first after the open" : "");
            const QString id = QStringLiteral("P") + QString::number(c.toggled);
            // The nodes of the paragraphs not under one brought back.
            const auto broughtBack = [&id](const QString& key) {
                bool hiddenAbove = false;
                for (auto p = colParagraphs().Item(key); p->ID() != QLatin1String("P0");
                     p = p->Parent()) {
                    if (p->ID() == id) return hiddenAbove;
                    hiddenAbove = hiddenAbove || p->Selected() == QLatin1String("2");
                }
                return false;
            };
            std::vector<std::pair<QString, std::weak_ptr<TreeNode>>> kept;
            TreeNodes& nodes = editor->tvTreeView()->Nodes();
            for (int i = 1; i <= nodes.Count(); ++i)
                if (!broughtBack(nodes.Item(i)->Key()))
                    kept.emplace_back(nodes.Item(i)->Key(), nodes.Item(i));
            QStringList events;
            const auto record = [&events](const char* what) {
                return [&events, what](const TreeNodePtr& n) {
                    events << QString::fromLatin1(what) + n->Key();
                };
            };
            const auto listen = [&] {
                TreeView* tree = editor->tvTreeView();
                return std::vector<QMetaObject::Connection>{
                    QObject::connect(tree, &TreeView::Expand, record("expand ")),
                    QObject::connect(tree, &TreeView::Collapse, record("collapse ")),
                    QObject::connect(&grid(), &FlexGrid::Scroll, [&events] { events << "scroll"; }),
                };
            };
            std::vector<QMetaObject::Connection> listening = listen();
            {
                ModelChecked checked(*editor->tvTreeView());
                editor->ToggleInclusion(id);
                EXPECT_EQ(ModelChecked::Failures(), QStringList()) << where;
            }
            QApplication::processEvents();
            for (const auto& connection : listening)
                QObject::disconnect(connection);
            const QStringList toggledEvents = events;
            for (const auto& [key, node] : kept) {
                EXPECT_TRUE(nodes.Exists(key) && nodes.Item(key) == node.lock())
                    << key.toStdString() << ", " << where;
            }
            const QStringList inPlace = builtOrder(*editor);
            EXPECT_EQ(differenceFromRefreshAndBuild(id), "") << where;

            // The same toggle, then tree and grid built afresh.
            if (first) {
                openXml(doc);
                editor->LoadMainForm();
            } else {
                openSettled(doc);
            }
            events.clear();
            listening = listen();
            ToggleParagraphSelection(id);
            rebuilt(id);
            for (const auto& connection : listening)
                QObject::disconnect(connection);
            EXPECT_EQ(toggledEvents.join(QLatin1Char(',')).toStdString(),
                      events.join(QLatin1Char(',')).toStdString())
                << where;
            EXPECT_EQ(difference({{}, inPlace, {}}, {{}, builtOrder(*editor), {}}), "") << where;
        }
}

} // namespace korvel::test

namespace korvel::test {

// Brought back in place, the paragraphs under the toggled one come in below
// it: the tree stays scrolled as it was, the toggled node where the engineer
// clicked it, also where the tree was scrolled away from its top.
TEST_F(EditorRefreshTest, LiftingInPlaceKeepsTheTreeScrolledWhereItWas) {
    QByteArray shape = "1:1";
    for (int i = 0; i < 40; ++i)
        shape += " 2:1";
    // P42, toggled, with a hidden child whose children are shown.
    shape += " 2:1 3:2 4:1 4:1 3:1";
    for (int i = 0; i < 40; ++i)
        shape += " 2:1";
    for (const bool first : {true, false}) {
        if (first) {
            openXml(outlineOf(shape.constData()));
            editor->LoadMainForm();
        } else {
            openSettled(outlineOf(shape.constData()));
        }
        QApplication::processEvents();
        QTreeView& view = *editor->tvTreeView()->Widget();
        const TreeNodePtr toggled = editor->tvTreeView()->Nodes().Item(QStringLiteral("P42"));
        // P0, then P1 with P2 to P41 before the toggled one.
        const auto rowOfToggled = [&] {
            const QAbstractItemModel& model = *view.model();
            return model.index(40, 0, model.index(0, 0, model.index(0, 0, {})));
        };
        const QModelIndex at = rowOfToggled();
        ASSERT_EQ(editor->tvTreeView()->NodeOf(at), toggled);
        view.scrollTo(at, QAbstractItemView::PositionAtCenter);
        QApplication::processEvents();
        const int value = view.verticalScrollBar()->value();
        const int y = view.visualRect(at).y();
        ASSERT_GT(value, 0);
        editor->ToggleInclusion(QStringLiteral("P42"));
        QApplication::processEvents();
        ASSERT_TRUE(editor->tvTreeView()->Nodes().Exists(QStringLiteral("P43")));
        const QModelIndex now = rowOfToggled();
        EXPECT_EQ(editor->tvTreeView()->NodeOf(now), toggled);
        EXPECT_EQ(view.verticalScrollBar()->value(), value)
            << (first ? "first after the open" : "");
        EXPECT_EQ(view.visualRect(now).y(), y) << (first ? "first after the open" : "");
    }
}

} // namespace korvel::test

namespace korvel::test {

// The node current before the toggle may be one of those the lift takes
// away and builds again, or one of the later nodes it moves: the tree then
// draws what its nodes hold, and shows what a build shows with the toggled
// node current.
TEST_F(EditorRefreshTest, LiftingWhileANodeItTakesAwayIsCurrentEndsOnTheToggledNode) {
    struct Case {
        const char* name;
        const char* shape;
        long toggled;
        long current;
    };
    const Case cases[] = {
        {"a shown grandchild of the hidden one", "1:1 2:1 3:2 4:1 5:1 5:1 2:1 1:1 2:1", 2, 5},
        {"the last node under the hidden one", "1:1 2:1 3:2 4:1 5:1 5:1 2:1 1:1 2:1", 2, 6},
        {"a node after the subtree, moved", "1:1 2:1 3:1 3:2 4:1 5:1 3:1 4:1 2:1 3:0 1:1 2:1", 1,
         8},
        {"two brought back, inside the first", "1:1 2:2 3:1 4:1 2:1 3:2 4:2 5:1 4:1 2:1 1:1 2:1", 1,
         4},
    };
    for (const Case& c : cases) {
        openSettled(outlineOf(c.shape));
        const QString id = QStringLiteral("P") + QString::number(c.toggled);
        const QString current = QStringLiteral("P") + QString::number(c.current);
        TreeNodes& nodes = editor->tvTreeView()->Nodes();
        ASSERT_TRUE(nodes.Exists(current)) << c.name;
        editor->tvTreeView()->setSelectedItem(nodes.Item(current));
        editor->tvTreeView_NodeClick(nodes.Item(current));
        QApplication::processEvents();
        {
            ModelChecked checked(*editor->tvTreeView());
            editor->ToggleInclusion(id);
            EXPECT_EQ(ModelChecked::Failures(), QStringList()) << c.name;
        }
        QApplication::processEvents();
        const TreeNodePtr selected = editor->tvTreeView()->SelectedItem();
        ASSERT_TRUE(selected) << c.name;
        EXPECT_EQ(selected->Key(), id) << c.name;
        EXPECT_EQ(editor->tvTreeView()->NodeOf(editor->tvTreeView()->Widget()->currentIndex()),
                  selected)
            << c.name;
        EXPECT_EQ(rowsUnlikeTheirNodes(*editor->tvTreeView()), QStringList()) << c.name;
        EXPECT_EQ(differenceFromRefreshAndBuild(id), "") << c.name;
    }
}

} // namespace korvel::test
