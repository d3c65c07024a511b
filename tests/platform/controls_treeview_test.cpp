#include "ControlsTestSupport.h"
#include "DrawnTree.h"
#include "ModelChecked.h"
#include "platform/common/Picture.h"
#include "platform/common/Twips.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/TreeView.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <tuple>

using korvel::TreeNodePtr;
using korvel::TreeNodes;
using korvel::TreeView;
namespace errs = korvel::controlerrors;

using korvel::testing::DrawnRowOf;
using korvel::testing::DrawnRows;
using korvel::testing::ErrorNumberOf;

namespace {

// Node texts in the order the tree shows them (depth first).
QStringList TextsInDisplayOrder(const TreeView& tree) {
    return korvel::testing::DrawnTexts(tree);
}

// Whether the drawing widget shows the child nodes of the node with the text.
bool ShownUnfolded(const TreeView& tree, const QString& text) {
    return DrawnRowOf(tree, text).expanded;
}

std::unique_ptr<TreeView> MakeTree() {
    auto tree = std::make_unique<TreeView>();
    tree->resize(300, 300);
    tree->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    return tree;
}

} // namespace

TEST(ControlsTreeView, AddPlacesNodesByTheFourRelationships) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    auto root = nodes.Add("P0", "P0");
    auto a = nodes.Add(root, TreeNodes::Child, "A", "A");
    auto c = nodes.Add(a, TreeNodes::Last, "C", "C");
    nodes.Add(a, TreeNodes::Next, "B", "B");
    nodes.Add("A", TreeNodes::Previous, "first", "first");
    nodes.Add(root, TreeNodes::Child, "last", "last");
    nodes.Add(c, TreeNodes::Child, "C1", "C1");
    EXPECT_EQ(TextsInDisplayOrder(*tree),
              (QStringList{"P0", "first", "A", "B", "C", "C1", "last"}));
    EXPECT_EQ(root->Children(), 5);
    EXPECT_EQ(root->Child()->Key(), "first");
    EXPECT_EQ(nodes.Item("C1")->Parent(), c);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(ErrorNumberOf([&] { nodes.Add(root, 7, "bad", "bad"); }), errs::InvalidRelationship);
}

TEST(ControlsTreeView, KeysAreUniqueAndFindNodes) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    auto root = nodes.Add("P0", "root");
    nodes.Add(root, TreeNodes::Child, "P1", "one");
    EXPECT_EQ(ErrorNumberOf([&] { nodes.Add(root, TreeNodes::Child, "P1", "again"); }),
              errs::KeyNotUnique);
    EXPECT_EQ(nodes.Count(), 2);
    auto other = nodes.Add(root, TreeNodes::Child, "P2", "two");
    EXPECT_EQ(ErrorNumberOf([&] { other->setKey("P1"); }), errs::KeyNotUnique);
    // Nodes without a key do not clash.
    nodes.Add(root, TreeNodes::Child, "", "no key");
    nodes.Add(root, TreeNodes::Child, "", "no key either");
    EXPECT_EQ(nodes.Item("P2"), other);
    EXPECT_EQ(ErrorNumberOf([&] { nodes.Item("P9"); }), errs::ElementNotFound);
    // A removed node's key can be used again.
    nodes.Remove("P1");
    EXPECT_NO_THROW(nodes.Add(root, TreeNodes::Child, "P1", "one again"));
}

TEST(ControlsTreeView, IndexesCountFromOneInAddingOrderAndCloseUpOnRemove) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    auto root = nodes.Add("P0", "root");
    auto p1 = nodes.Add(root, TreeNodes::Child, "P1", "one");
    nodes.Add(p1, TreeNodes::Child, "P11", "one.one");
    auto p2 = nodes.Add(root, TreeNodes::Child, "P2", "two");
    // Added before P1 in the display, but fifth in the collection.
    auto p0a = nodes.Add(p1, TreeNodes::Previous, "P0a", "zero");
    EXPECT_EQ(root->Index(), 1);
    EXPECT_EQ(p2->Index(), 4);
    EXPECT_EQ(p0a->Index(), 5);
    EXPECT_EQ(nodes.Item(1), root);
    EXPECT_EQ(ErrorNumberOf([&] { nodes.Item(0); }), errs::IndexOutOfBounds);

    nodes.Remove(p1->Index()); // takes P11 with it
    EXPECT_EQ(nodes.Count(), 3);
    EXPECT_EQ(p2->Index(), 2);
    EXPECT_EQ(p0a->Index(), 3);
    EXPECT_FALSE(nodes.Exists("P11"));
    EXPECT_TRUE(p1->IsRemoved());
    EXPECT_EQ(ErrorNumberOf([&] { (void)p1->Text(); }), errs::NodeRemoved);
}

TEST(ControlsTreeView, NodePropertiesReadBackWhatWasSet) {
    auto tree = MakeTree();
    korvel::ImageList images;
    for (QColor colour : {Qt::gray, Qt::black, Qt::red}) {
        QPixmap pixmap(14, 14);
        pixmap.fill(colour);
        images.Add(korvel::Picture::FromPixmap(pixmap));
    }
    auto node = tree->Nodes().Add("P0", "root");
    EXPECT_EQ(ErrorNumberOf([&] { node->setImage(1); }), errs::NoImageList);
    tree->setImageList(&images);
    node->setImage(3);
    node->setText("1  Text");
    node->setTag("1 ");
    node->setBackColor(0xFFFF);
    node->setForeColor(0x8000000B);
    node->setBold(true);
    EXPECT_EQ(node->Image(), 3);
    EXPECT_EQ(node->Text(), "1  Text");
    EXPECT_EQ(node->Tag(), "1 ");
    EXPECT_EQ(node->BackColor(), 0xFFFFu);
    EXPECT_EQ(node->ForeColor(), 0x8000000Bu);
    EXPECT_TRUE(node->Bold());
    EXPECT_EQ(ErrorNumberOf([&] { node->setImage(4); }), errs::IndexOutOfBounds);
    tree->setIndentation(200);
    EXPECT_NEAR(tree->Indentation(), 200, 7.5);
}

// Nodes that show the same picture or colour share what is drawn; each still
// shows its own, also after another node changes or the image list does.
TEST(ControlsTreeView, DrawnPicturesAndColoursFollowEachNodeAndTheImageList) {
    auto tree = MakeTree();
    korvel::ImageList images;
    const auto add = [&images](QColor colour) {
        QPixmap pixmap(14, 14);
        pixmap.fill(colour);
        images.Add(korvel::Picture::FromPixmap(pixmap));
    };
    add(Qt::gray);
    add(Qt::black);
    tree->setImageList(&images);
    const auto drawnItem = [](const TreeNodePtr& node) {
        return DrawnRowOf(*node->Tree(), node->Text());
    };
    // The colour of the picture drawn for the node; invalid for none.
    const auto drawnColour = [&drawnItem](const TreeNodePtr& node) {
        const QIcon icon = drawnItem(node).icon;
        return icon.isNull() ? QColor() : icon.pixmap(14, 14).toImage().pixelColor(7, 7);
    };
    auto a = tree->Nodes().Add("A", "a", 1);
    auto b = tree->Nodes().Add("B", "b", 1);
    auto c = tree->Nodes().Add("C", "c", 2);
    EXPECT_EQ(drawnColour(a), QColor(Qt::gray));
    EXPECT_EQ(drawnColour(b), QColor(Qt::gray));
    EXPECT_EQ(drawnColour(c), QColor(Qt::black));
    b->setImage(2);
    c->setImage(0);
    EXPECT_EQ(drawnColour(a), QColor(Qt::gray));
    EXPECT_EQ(drawnColour(b), QColor(Qt::black));
    EXPECT_FALSE(drawnColour(c).isValid());

    images.Remove(1);
    add(Qt::red); // now 1 black, 2 red
    EXPECT_EQ(drawnColour(a), QColor(Qt::black));
    EXPECT_EQ(drawnColour(b), QColor(Qt::red));

    a->setBackColor(0xFFFF);
    b->setBackColor(0xFFFF);
    c->setBackColor(0xFFFFFF);
    a->setForeColor(0x0000FF);
    b->setForeColor(0x0000FF);
    b->setBackColor(0xFFFFFF);
    EXPECT_EQ(drawnItem(a).back, QColor(Qt::yellow));
    EXPECT_EQ(drawnItem(b).back, QColor(Qt::white));
    EXPECT_EQ(drawnItem(c).back, QColor(Qt::white));
    EXPECT_EQ(drawnItem(a).fore, QColor(Qt::red));
    EXPECT_EQ(drawnItem(b).fore, QColor(Qt::red));
}

// A system colour and the colour it is drawn in are two colours: each node
// reads back the one it was given, and both draw alike.
TEST(ControlsTreeView, ColoursDrawnAlikeReadBackAsGiven) {
    auto tree = MakeTree();
    const QColor shown =
        korvel::Colors::ToQColor(korvel::Colors::WindowBackground, tree->palette());
    const korvel::OleColor rgb = static_cast<korvel::OleColor>(shown.red()) |
                                 static_cast<korvel::OleColor>(shown.green()) << 8 |
                                 static_cast<korvel::OleColor>(shown.blue()) << 16;
    auto a = tree->Nodes().Add("A", "a");
    auto b = tree->Nodes().Add("B", "b");
    auto c = tree->Nodes().Add("C", "c");
    EXPECT_EQ(a->BackColor(), korvel::Colors::WindowBackground) << "never set";
    EXPECT_EQ(a->ForeColor(), korvel::Colors::WindowText) << "never set";
    a->setBackColor(korvel::Colors::WindowBackground);
    b->setBackColor(rgb);
    c->setForeColor(rgb);
    EXPECT_EQ(a->BackColor(), korvel::Colors::WindowBackground);
    EXPECT_EQ(b->BackColor(), rgb);
    EXPECT_EQ(c->ForeColor(), rgb);
    EXPECT_EQ(c->BackColor(), korvel::Colors::WindowBackground);
    EXPECT_EQ(DrawnRowOf(*tree, "a").back, shown);
    EXPECT_EQ(DrawnRowOf(*tree, "b").back, shown);
    a->setBackColor(rgb);
    b->setBackColor(korvel::Colors::WindowBackground);
    EXPECT_EQ(a->BackColor(), rgb);
    EXPECT_EQ(b->BackColor(), korvel::Colors::WindowBackground);
    EXPECT_EQ(DrawnRowOf(*tree, "b").back, shown);
}

TEST(ControlsTreeView, CollapseAndExpandAreToldAlsoWhenCodeDoesIt) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    QStringList events;
    QObject::connect(tree.get(), &TreeView::Expand,
                     [&](const TreeNodePtr& n) { events << "expand " + n->Key(); });
    QObject::connect(tree.get(), &TreeView::Collapse,
                     [&](const TreeNodePtr& n) { events << "collapse " + n->Key(); });
    auto root = nodes.Add("P0", "root");
    root->setExpanded(true); // no child nodes yet: kept, not told
    auto child = nodes.Add(root, TreeNodes::Child, "P1", "one");
    auto grandchild = nodes.Add(child, TreeNodes::Child, "P2", "two");
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(root->Expanded());
    EXPECT_TRUE(ShownUnfolded(*tree, "root")) << "the child node is shown";
    EXPECT_FALSE(child->Expanded());
    EXPECT_FALSE(ShownUnfolded(*tree, "one"));
    root->setExpanded(false);
    root->setExpanded(false); // no change, no event
    child->setExpanded(true);
    grandchild->EnsureVisible(); // expands the root again
    EXPECT_EQ(events, (QStringList{"collapse P0", "expand P1", "expand P0"}));

    // A leaf expanded and collapsed again shows its first child collapsed.
    grandchild->setExpanded(true);
    grandchild->setExpanded(false);
    EXPECT_FALSE(grandchild->Expanded());
    nodes.Add(grandchild, TreeNodes::Child, "P3", "three");
    EXPECT_FALSE(grandchild->Expanded());
    EXPECT_EQ(events.size(), 3);
}

TEST(ControlsTreeView, ANodeKeptExpandedShowsItsFirstChildNodesWithoutAnEvent) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    int events = 0;
    QObject::connect(tree.get(), &TreeView::Expand, [&](const TreeNodePtr&) { ++events; });
    QObject::connect(tree.get(), &TreeView::Collapse, [&](const TreeNodePtr&) { ++events; });
    auto root = nodes.Add("P0", "root");
    root->setExpanded(true);
    auto kept = nodes.Add(root, TreeNodes::Child, "P1", "kept expanded");
    auto left = nodes.Add(root, TreeNodes::Child, "P2", "never expanded");
    kept->setExpanded(true);
    EXPECT_TRUE(kept->Expanded());
    EXPECT_FALSE(left->Expanded());
    auto under = nodes.Add(kept, TreeNodes::Child, "P3", "shown at once");
    nodes.Add(kept, TreeNodes::Child, "P4", "and the next");
    nodes.Add(left, TreeNodes::Child, "P5", "stays folded");
    EXPECT_TRUE(kept->Expanded());
    EXPECT_TRUE(ShownUnfolded(*tree, "kept expanded"));
    EXPECT_FALSE(left->Expanded());
    EXPECT_FALSE(ShownUnfolded(*tree, "never expanded"));
    EXPECT_EQ(events, 0);

    // Folded by the user and emptied, it keeps the state it was left in.
    kept->setExpanded(false);
    EXPECT_EQ(events, 1);
    nodes.Remove(QStringLiteral("P4"));
    nodes.Remove(QStringLiteral("P3"));
    EXPECT_FALSE(kept->Expanded());
    nodes.Add(kept, TreeNodes::Child, "P6", "folded");
    EXPECT_FALSE(kept->Expanded());
    EXPECT_TRUE(under->IsRemoved());
}

TEST(ControlsTreeView, SelectedItemFromCodeRaisesNoNodeClick) {
    auto tree = MakeTree();
    auto root = tree->Nodes().Add("P0", "root");
    auto child = tree->Nodes().Add(root, TreeNodes::Child, "P1", "one");
    int clicks = 0;
    QObject::connect(tree.get(), &TreeView::NodeClick, [&](const TreeNodePtr&) { ++clicks; });
    tree->setSelectedItem(child);
    EXPECT_EQ(tree->SelectedItem(), child);
    EXPECT_EQ(clicks, 0);
}

TEST(ControlsTreeView, ClickOnANodeGivesMouseEventsAndNodeClick) {
    auto tree = MakeTree();
    auto root = tree->Nodes().Add("P0", "root");
    auto child = tree->Nodes().Add(root, TreeNodes::Child, "P1", "paragraph one");
    root->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeView* widget = tree->Widget();
    const QRect itemRect = widget->visualRect(DrawnRowOf(*tree, "paragraph one").index);
    const QPoint onText = itemRect.topLeft() + QPoint(10, itemRect.height() / 2);

    QStringList events;
    TreeNodePtr clicked;
    TreeNodePtr hitAtDown;
    QObject::connect(tree.get(), &TreeView::MouseDown, [&](int button, int, double x, double y) {
        events << QString("down %1").arg(button);
        hitAtDown = tree->HitTest(x, y);
    });
    QObject::connect(tree.get(), &TreeView::MouseUp, [&](int button, int, double, double) {
        events << QString("up %1").arg(button);
    });
    QObject::connect(tree.get(), &TreeView::NodeClick, [&](const TreeNodePtr& node) {
        events << "nodeclick";
        clicked = node;
    });
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, onText);
    EXPECT_EQ(events, (QStringList{"down 1", "up 1", "nodeclick"}));
    EXPECT_EQ(clicked, child);
    EXPECT_EQ(hitAtDown, child);
    EXPECT_EQ(tree->SelectedItem(), child);

    events.clear();
    QObject::connect(tree.get(), &TreeView::DblClick, [&] { events << "dblclick"; });
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, onText);
    EXPECT_TRUE(events.contains("dblclick"));
}

TEST(ControlsTreeView, HitTestFindsTheNodeOnlyOverItsPictureAndText) {
    auto tree = MakeTree();
    korvel::ImageList images;
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::black);
    images.Add(korvel::Picture::FromPixmap(pixmap));
    tree->setImageList(&images);
    tree->setIndentation(200);
    auto root = tree->Nodes().Add("P0", "root", 1);
    auto child = tree->Nodes().Add(root, TreeNodes::Child, "P1", "paragraph", 1);
    root->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeView* widget = tree->Widget();
    const QRect rect = widget->visualRect(DrawnRowOf(*tree, "paragraph").index);
    const QPoint start = widget->viewport()->mapTo(tree.get(), rect.topLeft());
    const double y = korvel::Twips::FromPixelsY(start.y() + rect.height() / 2);
    const double x = korvel::Twips::FromPixelsX(start.x() + 3); // on the picture
    EXPECT_EQ(tree->HitTest(x, y), child);
    // 210 twips further left is the indentation: no node there.
    EXPECT_EQ(tree->HitTest(x - 210, y), nullptr);
    // Far right of the text, and below the last node: none.
    EXPECT_EQ(tree->HitTest(korvel::Twips::FromPixelsX(295), y), nullptr);
    EXPECT_EQ(tree->HitTest(x, korvel::Twips::FromPixelsY(290)), nullptr);
}

TEST(ControlsTreeView, ClearRemovesEveryNode) {
    auto tree = MakeTree();
    auto root = tree->Nodes().Add("P0", "root");
    tree->Nodes().Add(root, TreeNodes::Child, "P1", "one");
    tree->Nodes().Clear();
    EXPECT_EQ(tree->Nodes().Count(), 0);
    EXPECT_TRUE(root->IsRemoved());
    EXPECT_NO_THROW(tree->Nodes().Add("P0", "new root"));
}

TEST(ControlsTreeView, KeysThatMoveTheSelectionRaiseNodeClickAndFocusRaisesGotFocus) {
    QWidget window;
    auto* tree = new TreeView(&window);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    tree->setGeometry(0, 0, 200, 200);
    other->setGeometry(0, 210, 50, 20);
    window.resize(220, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto root = tree->Nodes().Add("P0", "root");
    auto child = tree->Nodes().Add(root, TreeNodes::Child, "P1", "one");
    root->setExpanded(true);
    tree->setSelectedItem(root);
    other->setFocus();
    int focus = 0;
    QObject::connect(tree, &TreeView::GotFocus, [&] { ++focus; });
    tree->setFocus();
    EXPECT_EQ(focus, 1);
    TreeNodePtr clicked;
    QObject::connect(tree, &TreeView::NodeClick, [&](const TreeNodePtr& node) { clicked = node; });
    QTest::keyClick(tree->Widget(), Qt::Key_Down);
    EXPECT_EQ(clicked, child);
}

TEST(ControlsTreeView, PressBesideANodeSelectsNothing) {
    auto tree = MakeTree();
    auto root = tree->Nodes().Add("P0", "root");
    auto child = tree->Nodes().Add(root, TreeNodes::Child, "P1", "one");
    root->setExpanded(true);
    tree->setSelectedItem(root);
    QCoreApplication::processEvents();
    QTreeView* widget = tree->Widget();
    const QRect rect = widget->visualRect(DrawnRowOf(*tree, "one").index);
    int clicks = 0;
    QObject::connect(tree.get(), &TreeView::NodeClick, [&](const TreeNodePtr&) { ++clicks; });
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(290, rect.center().y()));
    EXPECT_EQ(tree->SelectedItem(), root);
    EXPECT_EQ(clicks, 0);
}

namespace {

// Everything a tree holds and draws, node by node: the collection in index
// order, then the drawn items in display order.
QStringList Described(TreeView& tree) {
    QStringList lines;
    auto& nodes = tree.Nodes();
    for (int i = 1; i <= nodes.Count(); ++i) {
        const TreeNodePtr n = nodes.Item(i);
        const TreeNodePtr parent = n->Parent();
        const TreeNodePtr child = n->Child();
        lines << QStringList{n->Key(),
                             parent ? parent->Key() : "-",
                             child ? child->Key() : "-",
                             QString::number(n->Children()),
                             n->Text(),
                             n->Tag(),
                             QString::number(n->Image()),
                             QString::number(n->BackColor(), 16),
                             QString::number(n->ForeColor(), 16),
                             n->Expanded() ? "expanded" : "folded"}
                     .join('|');
    }
    for (const korvel::testing::DrawnRow& row : DrawnRows(tree)) {
        // A leaf draws no state of its own.
        const char* state = !row.hasChildren ? "leaf" : row.expanded ? "expanded" : "folded";
        lines << QStringList{QString(row.depth, '.') + row.text, state,
                             row.icon.isNull() ? "no picture" : "picture", row.back.name(),
                             row.fore.name()}
                     .join('|');
    }
    const TreeNodePtr selected = tree.SelectedItem();
    lines << "selected " + (selected ? selected->Key() : QString("none"));
    return lines;
}

// The first line in which two descriptions differ; empty when they agree.
std::string FirstDifference(const QStringList& got, const QStringList& want) {
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QString a = i < got.size() ? got[i] : QString("(none)");
        const QString b = i < want.size() ? want[i] : QString("(none)");
        if (a != b)
            return "line " + std::to_string(i) + ": " + a.toStdString() + "\n   should be " +
                   b.toStdString();
    }
    return {};
}

// One random step on a tree: mostly adding a node somewhere, sometimes
// folding, unfolding, recolouring, moving or removing one. Every step depends only on
// the random numbers and the tree's contents, so two trees given the same
// seed take the same steps.
void RandomStep(TreeView& tree, std::mt19937& random, int& made) {
    auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto& nodes = tree.Nodes();
    if (nodes.Count() == 0) {
        nodes.Add("K0", "root", 1)->setExpanded(true);
        return;
    }
    const TreeNodePtr some = nodes.Item(1 + roll(nodes.Count()));
    const int what = roll(23);
    if (what >= 21) {
        // A run from the node to a later sibling, to a random place; one
        // that would go under itself is refused alike in either tree.
        TreeNodePtr last = some;
        for (int steps = roll(3); steps > 0 && last->Next(); --steps)
            last = last->Next();
        const TreeNodePtr relative = roll(5) == 0 ? nullptr : nodes.Item(1 + roll(nodes.Count()));
        try {
            nodes.Move(some, last, relative, 1 + roll(4));
        } catch (const korvel::Error&) {
        }
    } else if (what == 20) {
        // A new last top-level node.
        ++made;
        nodes.Add("K" + QString::number(made), "top " + QString::number(made), roll(3));
    } else if (what < 13) {
        static const int relationships[] = {TreeNodes::Child, TreeNodes::Child, TreeNodes::Last,
                                            TreeNodes::Next, TreeNodes::Previous};
        const QString key = "K" + QString::number(++made);
        const TreeNodePtr n =
            nodes.Add(some, relationships[roll(5)], key, "node " + QString::number(made), roll(3));
        n->setTag(QString::number(made % 7));
        if (roll(2)) n->setBackColor(roll(2) ? 0xFFFF : 0xFFFFFF);
        if (roll(3) == 0) n->setForeColor(0x808080);
        if (roll(4) != 0) n->setExpanded(true);
    } else if (what < 17) {
        some->setExpanded(!some->Expanded());
    } else if (what < 19) {
        some->setImage(roll(3));
        some->setText(some->Text() + "'");
    } else if (some->Index() > 1) {
        nodes.Remove(some->Index());
    }
}

} // namespace

// Nodes added in a build are handed to the drawing widget at its end; what
// the tree then holds, draws and told on the way is what adding the same
// nodes one by one gives: on an empty tree and on one with nodes, folded and
// unfolded, and a current node already.
TEST(ControlsTreeView, ABuildShowsWhatAddingOneByOneShows) {
    korvel::ImageList images;
    for (QColor colour : {Qt::gray, Qt::black}) {
        QPixmap pixmap(14, 14);
        pixmap.fill(colour);
        images.Add(korvel::Picture::FromPixmap(pixmap));
    }
    for (const unsigned seed : {1u, 7u, 42u, 2024u}) {
        for (const int before : {0, 25}) {
            QStringList told[2];
            QStringList described[2];
            for (const bool built : {false, true}) {
                auto tree = MakeTree();
                tree->setImageList(&images);
                QStringList& events = told[built];
                QObject::connect(tree.get(), &TreeView::Expand,
                                 [&](const TreeNodePtr& n) { events << "expand " + n->Key(); });
                QObject::connect(tree.get(), &TreeView::Collapse,
                                 [&](const TreeNodePtr& n) { events << "collapse " + n->Key(); });
                std::mt19937 random(seed);
                int made = 0;
                for (int i = 0; i < before; ++i)
                    RandomStep(*tree, random, made);
                if (tree->Nodes().Count() > 2) tree->setSelectedItem(tree->Nodes().Item(2));
                events << "build";
                if (built) tree->BeginBuild();
                for (int i = 0; i < 120; ++i)
                    RandomStep(*tree, random, made);
                if (built) tree->EndBuild();
                // The current node and the selection the build leaves.
                QStringList& lines = described[built];
                const auto selection = [&tree] {
                    QStringList rows;
                    for (const QModelIndex& index :
                         tree->Widget()->selectionModel()->selectedIndexes())
                        rows << index.data().toString();
                    rows.sort();
                    return rows.join(',');
                };
                const TreeNodePtr current = tree->SelectedItem();
                lines << "current " + (current ? current->Key() : "-") << "selected " + selection();
                // And edits after the build.
                for (int i = 0; i < 40; ++i)
                    RandomStep(*tree, random, made);
                lines << Described(*tree);
                lines << "selected " + selection();
            }
            EXPECT_EQ(FirstDifference(described[1], described[0]), "")
                << "seed " << seed << ", " << before;
            EXPECT_EQ(FirstDifference(told[1], told[0]), "") << "seed " << seed << ", " << before;
        }
    }
}

// Whatever needs the drawn tree in the middle of a build gets it whole, and
// the build goes on.
TEST(ControlsTreeView, TheDrawnTreeIsWholeWhenABuildIsAskedForIt) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    tree->BeginBuild();
    auto root = nodes.Add("P0", "root");
    root->setExpanded(true);
    auto child = nodes.Add(root, TreeNodes::Child, "P1", "one");
    tree->setSelectedItem(child);
    EXPECT_EQ(tree->SelectedItem(), child);
    EXPECT_EQ(TextsInDisplayOrder(*tree), (QStringList{"root", "one"}));
    nodes.Add(root, TreeNodes::Child, "P2", "two");
    nodes.Add("P2", TreeNodes::Previous, "P3", "three");
    tree->EndBuild();
    EXPECT_EQ(TextsInDisplayOrder(*tree), (QStringList{"root", "one", "three", "two"}));
    EXPECT_TRUE(ShownUnfolded(*tree, "root"));
    EXPECT_EQ(tree->SelectedItem(), child);

    // A tree that goes while a build holds nodes frees them.
    auto other = MakeTree();
    other->BeginBuild();
    auto kept = other->Nodes().Add("A", "a");
    other->Nodes().Add(kept, TreeNodes::Child, "B", "b");
    other.reset();
    EXPECT_TRUE(kept->IsRemoved());
}

// Nodes that stand next to each other under one parent go together; the
// tree left, the current node and the expanded states are those of taking
// them away one by one, first to last.
TEST(ControlsTreeView, RemovingSiblingsTogetherLeavesWhatRemovingThemOneByOneLeaves) {
    struct Case {
        const char* name;
        QStringList remove;
        QString current;
    };
    const Case cases[] = {
        {"a run with the current node first", {"P2", "P3", "P4"}, "P2"},
        {"a run ending with the last child", {"P4", "P5", "P6"}, "P5"},
        {"two runs and a node under one of them", {"P1", "P2", "P21", "P4", "P5"}, "P4"},
        {"every child", {"P1", "P2", "P3", "P4", "P5", "P6"}, "P3"},
        {"a run with the current node below it", {"P2", "P3"}, "P21"},
        {"top-level nodes", {"T1", "T2"}, "T1"},
    };
    const auto build = [](TreeView& tree) {
        TreeNodes& nodes = tree.Nodes();
        auto root = nodes.Add("P0", "root");
        for (int i = 1; i <= 6; ++i) {
            auto child = nodes.Add(root, TreeNodes::Child, QStringLiteral("P%1").arg(i),
                                   QStringLiteral("child %1").arg(i));
            for (int j = 1; j <= 2; ++j)
                nodes
                    .Add(child, TreeNodes::Child, QStringLiteral("P%1%2").arg(i).arg(j),
                         QStringLiteral("grandchild %1.%2").arg(i).arg(j))
                    ->setExpanded(true);
            child->setExpanded(i % 2 == 1);
        }
        root->setExpanded(true);
        for (int i = 1; i <= 3; ++i)
            nodes.Add(QStringLiteral("T%1").arg(i), QStringLiteral("top %1").arg(i));
    };
    const auto state = [](TreeView& tree) {
        QStringList lines;
        for (const korvel::testing::DrawnRow& row : DrawnRows(tree))
            lines << row.text + (row.expanded ? "+" : "");
        const TreeNodePtr current = tree.SelectedItem();
        lines << "current " + (current ? current->Key() : QStringLiteral("none"));
        TreeNodes& nodes = tree.Nodes();
        for (int i = 1; i <= nodes.Count(); ++i)
            lines << QString::number(nodes.Item(i)->Index()) + " " + nodes.Item(i)->Key();
        return lines;
    };
    for (const Case& c : cases) {
        auto together = MakeTree();
        auto oneByOne = MakeTree();
        for (TreeView* tree : {together.get(), oneByOne.get()}) {
            build(*tree);
            tree->setSelectedItem(tree->Nodes().Item(c.current));
        }
        std::vector<TreeNodePtr> list;
        for (const QString& key : c.remove)
            list.push_back(together->Nodes().Item(key));
        together->Nodes().Remove(list);
        for (const QString& key : c.remove)
            if (oneByOne->Nodes().Exists(key)) oneByOne->Nodes().Remove(key);
        EXPECT_EQ(state(*together), state(*oneByOne)) << c.name;
    }
}

namespace {

using korvel::testing::ModelChecked;

// A root with the children C1..Cn, each with one grandchild G1..Gn.
TreeNodePtr RootWithChildren(TreeView& tree, int children) {
    auto& nodes = tree.Nodes();
    auto root = nodes.Add("R", "root");
    for (int i = 1; i <= children; ++i) {
        auto child = nodes.Add(root, TreeNodes::Child, QStringLiteral("C%1").arg(i),
                               QStringLiteral("c%1").arg(i));
        nodes.Add(child, TreeNodes::Child, QStringLiteral("G%1").arg(i),
                  QStringLiteral("g%1").arg(i));
        child->setExpanded(i % 2 == 0);
    }
    root->setExpanded(true);
    return root;
}

// The keys of the rows under a node, as the drawing widget's model gives them.
QStringList RowKeysUnder(const TreeView& tree, const QModelIndex& parent) {
    QStringList keys;
    const QAbstractItemModel* model = tree.Widget()->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        const TreeNodePtr node = tree.NodeOf(index);
        keys << (node ? node->Key() : QStringLiteral("?"));
    }
    return keys;
}

// The rows whose child rows name another parent than the row itself, in the
// whole tree.
QStringList RowsWithLostChildren(const TreeView& tree) {
    QStringList lost;
    const QAbstractItemModel* model = tree.Widget()->model();
    for (const korvel::testing::DrawnRow& row : DrawnRows(tree))
        for (int r = 0; r < model->rowCount(row.index); ++r)
            if (model->parent(model->index(r, 0, row.index)) != row.index) lost << row.text;
    return lost;
}

} // namespace

// The rows of the model follow the nodes through runs removed from the middle
// of their siblings, a parent emptied and given a child again, and new nodes
// put in between; the model checker sees every change.
TEST(ControlsTreeView, TheDrawnRowsFollowRunsRemovedAndAddedAmongSiblings) {
    auto tree = MakeTree();
    ModelChecked checked(*tree);
    auto& nodes = tree->Nodes();
    auto root = RootWithChildren(*tree, 8);
    tree->setSelectedItem(nodes.Item("C8"));
    const QModelIndex rootRow = DrawnRowOf(*tree, "root").index;

    nodes.Remove({nodes.Item("C3"), nodes.Item("C4"), nodes.Item("C5"), nodes.Item("C7")});
    EXPECT_EQ(RowKeysUnder(*tree, rootRow), (QStringList{"C1", "C2", "C6", "C8"}));
    EXPECT_EQ(tree->SelectedItem(), nodes.Item("C8")) << "the current row is elsewhere";
    EXPECT_EQ(RowsWithLostChildren(*tree), QStringList());
    nodes.Add("C6", TreeNodes::Previous, "N1", "n1");
    nodes.Add("C1", TreeNodes::Next, "N2", "n2");
    EXPECT_EQ(RowKeysUnder(*tree, rootRow), (QStringList{"C1", "N2", "C2", "N1", "C6", "C8"}));
    EXPECT_EQ(TextsInDisplayOrder(*tree),
              (QStringList{"root", "c1", "g1", "n2", "c2", "g2", "n1", "c6", "g6", "c8", "g8"}));
    EXPECT_EQ(tree->SelectedItem(), nodes.Item("C8"));
    EXPECT_EQ(RowsWithLostChildren(*tree), QStringList());

    // Emptied, a parent draws no box; its next child shows the state kept.
    auto c2 = nodes.Item("C2");
    nodes.Remove("G2");
    const korvel::testing::DrawnRow emptied = DrawnRowOf(*tree, "c2");
    EXPECT_FALSE(emptied.hasChildren);
    EXPECT_TRUE(tree->Widget()->model()->flags(emptied.index) & Qt::ItemNeverHasChildren);
    EXPECT_TRUE(c2->Expanded());
    nodes.Add(c2, TreeNodes::Child, "G2b", "g2b");
    EXPECT_TRUE(DrawnRowOf(*tree, "c2").hasChildren);
    EXPECT_TRUE(ShownUnfolded(*tree, "c2"));
    auto c6 = nodes.Item("C6");
    nodes.Remove("G6");
    c6->setExpanded(true); // kept for the next child, which shows unfolded
    nodes.Add(c6, TreeNodes::Child, "G6b", "g6b");
    EXPECT_TRUE(ShownUnfolded(*tree, "c6"));

    // Every child at once, then the root itself.
    std::vector<TreeNodePtr> all;
    for (const QString& key : RowKeysUnder(*tree, rootRow))
        all.push_back(nodes.Item(key));
    EXPECT_EQ(nodes.Remove(all).size(), 10);
    EXPECT_FALSE(DrawnRowOf(*tree, "root").hasChildren);
    EXPECT_EQ(nodes.Count(), 1);
    nodes.Remove("R");
    EXPECT_EQ(tree->Widget()->model()->rowCount({}), 0);
    EXPECT_EQ(tree->SelectedItem(), nullptr);
    EXPECT_TRUE(root->IsRemoved());
    EXPECT_EQ(ModelChecked::Failures(), QStringList());
}

// Indexes close up after removals of nodes whose descendants were added
// after other nodes, and of a node together with one of its own descendants.
TEST(ControlsTreeView, IndexesCloseUpAfterNestedRemovals) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    auto a = nodes.Add("A", "a");                    // 1
    auto b = nodes.Add("B", "b");                    // 2
    nodes.Add(a, TreeNodes::Child, "A1", "a1");      // 3
    nodes.Add(b, TreeNodes::Child, "B1", "b1");      // 4
    nodes.Add("A1", TreeNodes::Child, "A11", "a11"); // 5
    auto c = nodes.Add("C", "c");                    // 6
    nodes.Add("B1", TreeNodes::Child, "B11", "b11"); // 7
    // A descendant listed before its ancestor goes with it, once.
    const QStringList gone = nodes.Remove({nodes.Item("A11"), a, nodes.Item("A1")});
    EXPECT_EQ(gone.size(), 3);
    QStringList order;
    for (int i = 1; i <= nodes.Count(); ++i)
        order << nodes.Item(i)->Key() + QString::number(nodes.Item(i)->Index());
    EXPECT_EQ(order, (QStringList{"B1", "B12", "C3", "B114"}));
    nodes.Remove("B1");
    EXPECT_EQ(c->Index(), 2);
    EXPECT_EQ(nodes.Count(), 2);
    EXPECT_EQ(TextsInDisplayOrder(*tree), (QStringList{"b", "c"}));
}

// Indexes are told afresh only when asked for after nodes went or moved:
// removals, moves of indexes and reorders one after another, each followed by
// a question about one node only, leave every node's index its place.
TEST(ControlsTreeView, IndexesAskedAfterSeveralChangesAreThePlaces) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    for (int i = 0; i < 12; ++i) {
        auto top = nodes.Add(QStringLiteral("T%1").arg(i), QStringLiteral("t"));
        for (int j = 0; j < 3; ++j)
            nodes.Add(top, TreeNodes::Child, QStringLiteral("T%1.%2").arg(i).arg(j),
                      QStringLiteral("c"));
    }
    const auto allInPlace = [&](const char* after) {
        for (int i = 1; i <= nodes.Count(); ++i)
            ASSERT_EQ(nodes.Item(i)->Index(), i) << after << ", node " << i;
    };
    auto late = nodes.Item(nodes.Count() - 2);
    nodes.Remove("T9");
    nodes.Remove("T2.1");
    EXPECT_EQ(late->Index(), nodes.Count() - 2);
    nodes.Remove(QStringLiteral("T5"));
    // Earlier than the one asked for since: a node between keeps no old index.
    nodes.Remove("T0.0");
    nodes.MoveIndexes(3, 4, 20);
    EXPECT_EQ(nodes.Item("T7")->Index(), nodes.Item("T7")->Index());
    allInPlace("removals and a move of indexes");
    std::vector<TreeNodePtr> reversed;
    for (int i = nodes.Count(); i >= 1; --i)
        reversed.push_back(nodes.Item(i));
    nodes.Reorder(reversed);
    nodes.Remove("T11");
    auto added = nodes.Add(QStringLiteral("N"), QStringLiteral("n"));
    EXPECT_EQ(added->Index(), nodes.Count());
    allInPlace("a reorder, a removal and an add");
    // A reorder that names a node twice changes nothing, whatever the
    // indexes held before it.
    nodes.Remove("T1.0");
    std::vector<TreeNodePtr> twice;
    for (int i = 1; i <= nodes.Count(); ++i)
        twice.push_back(nodes.Item(i == 2 ? 1 : i));
    EXPECT_THROW(nodes.Reorder(twice), korvel::Error);
    allInPlace("a refused reorder");
}

// Nodes are made side by side and a node removed gives its place to a later
// one: each node keeps what was set on it, and handles kept after their tree
// is gone read as removed and let go of the tree's memory last.
TEST(ControlsTreeView, NodesMadeWhereOthersWentKeepTheirOwnState) {
    std::vector<TreeNodePtr> kept;
    {
        auto tree = MakeTree();
        auto& nodes = tree->Nodes();
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 700; ++i) {
                auto node = nodes.Add(QStringLiteral("R%1N%2").arg(round).arg(i),
                                      QStringLiteral("text %1").arg(i));
                node->setTag(QStringLiteral("tag %1").arg(i));
                node->setBold(i % 2 == 0);
            }
            kept.push_back(nodes.Item(nodes.Count()));
            std::vector<TreeNodePtr> going;
            for (int i = 1; i <= nodes.Count(); i += 2)
                going.push_back(nodes.Item(i));
            nodes.Remove(going);
        }
        for (int i = 1; i <= nodes.Count(); ++i) {
            const TreeNodePtr node = nodes.Item(i);
            const QString number = node->Key().section(QLatin1Char('N'), 1);
            ASSERT_EQ(node->Text(), QStringLiteral("text ") + number) << i;
            ASSERT_EQ(node->Tag(), QStringLiteral("tag ") + number) << i;
            ASSERT_EQ(node->Bold(), number.toInt() % 2 == 0) << i;
            ASSERT_EQ(node->Index(), i);
        }
    }
    for (const TreeNodePtr& node : kept)
        EXPECT_TRUE(node->IsRemoved());
    kept.clear();
}

// The current node stays current while nodes elsewhere come and go, and a
// build followed by edits still draws the current node it had.
TEST(ControlsTreeView, TheCurrentNodeSurvivesChangesElsewhere) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    RootWithChildren(*tree, 6);
    auto current = nodes.Item("G4");
    nodes.Item("C4")->setExpanded(true);
    tree->setSelectedItem(current);
    nodes.Remove("C2");
    nodes.Remove({nodes.Item("G5"), nodes.Item("C1")});
    nodes.Add("C6", TreeNodes::Child, "G6b", "g6b");
    EXPECT_EQ(tree->SelectedItem(), current);
    tree->BeginBuild();
    nodes.Remove("C3");
    nodes.Add("C4", TreeNodes::Previous, "N", "n");
    tree->EndBuild();
    EXPECT_EQ(tree->SelectedItem(), current);
    nodes.Remove("N");
    current->setText("g4'");
    EXPECT_EQ(tree->SelectedItem(), current);
    EXPECT_EQ(tree->Widget()->currentIndex(), DrawnRowOf(*tree, "g4'").index);
}

// Removed and cleared nodes are freed once no handle holds them; a handle
// still held reads as removed.
TEST(ControlsTreeView, NodesGoFromMemoryWhenRemovedOrCleared) {
    auto tree = MakeTree();
    auto root = RootWithChildren(*tree, 4);
    std::vector<std::weak_ptr<korvel::TreeNode>> watched;
    for (int i = 1; i <= tree->Nodes().Count(); ++i)
        watched.push_back(tree->Nodes().Item(i));
    std::weak_ptr<korvel::TreeNode> removed = tree->Nodes().Item("C2");
    tree->Nodes().Remove("C2");
    EXPECT_TRUE(removed.expired());
    tree->BeginBuild();
    tree->Nodes().Add(root, TreeNodes::Child, "late", "late");
    tree->Nodes().Clear();
    tree->EndBuild();
    for (const auto& node : watched)
        if (node.lock() != root) {
            EXPECT_TRUE(node.expired());
        }
    EXPECT_TRUE(root->IsRemoved());
    EXPECT_EQ(ErrorNumberOf([&] { (void)root->Children(); }), errs::NodeRemoved);
}

// A click counts on the node it began on even when the MouseUp handler builds
// part of the tree again; none when that handler removed the node.
TEST(ControlsTreeView, AClickSurvivesABuildInItsMouseUpButNotTheNodeGoing) {
    auto tree = MakeTree();
    auto& nodes = tree->Nodes();
    auto root = nodes.Add("P0", "root");
    auto child = nodes.Add(root, TreeNodes::Child, "P1", "paragraph one");
    root->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeView* widget = tree->Widget();
    const QRect itemRect = widget->visualRect(DrawnRowOf(*tree, "paragraph one").index);
    const QPoint onText = itemRect.topLeft() + QPoint(10, itemRect.height() / 2);
    bool removeIt = false;
    QObject::connect(tree.get(), &TreeView::MouseUp, [&](int, int, double, double) {
        tree->BeginBuild();
        if (removeIt) nodes.Remove("P1");
        nodes.Add(root, TreeNodes::Child, "", "added in a build");
        tree->EndBuild();
    });
    QStringList clicked;
    QObject::connect(tree.get(), &TreeView::NodeClick,
                     [&](const TreeNodePtr& node) { clicked << node->Key(); });
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, onText);
    EXPECT_EQ(clicked, QStringList{"P1"});
    removeIt = true;
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, onText);
    EXPECT_EQ(clicked, QStringList{"P1"});
    EXPECT_TRUE(child->IsRemoved());
}

namespace {

// The rows the drawing widget lays out (every ancestor unfolded), each with
// its depth and, for a node with child nodes, + when unfolded and - when
// folded; ! marks a row laid out at another height than its place in that
// order gives, which a widget that missed a change of the rows draws.
QStringList LaidOut(const TreeView& tree) {
    QStringList lines;
    const QTreeView* view = tree.Widget();
    std::vector<int> foldedBelow;
    int place = 0;
    int firstTop = 0;
    for (const korvel::testing::DrawnRow& row : DrawnRows(tree)) {
        while (!foldedBelow.empty() && foldedBelow.back() >= row.depth)
            foldedBelow.pop_back();
        if (!foldedBelow.empty()) continue;
        const QRect rect = view->visualRect(row.index);
        if (place == 0) firstTop = rect.top();
        const bool misplaced = rect.top() != firstTop + place * rect.height();
        lines << QString(row.depth, '.') + row.text +
                     (!row.hasChildren ? ""
                      : row.expanded   ? "+"
                                       : "-") +
                     (misplaced ? "!" : "");
        ++place;
        if (row.hasChildren && !row.expanded) foldedBelow.push_back(row.depth);
    }
    return lines;
}

// The nodes whose parent, neighbours, first child or count of child nodes
// differ from the rows the drawing widget's model gives around their row.
QStringList NeighboursUnlikeRows(const TreeView& tree) {
    QStringList unlike;
    const QAbstractItemModel* model = tree.Widget()->model();
    const auto nodeAt = [&](int row, const QModelIndex& parent) {
        return row >= 0 && row < model->rowCount(parent) ? tree.NodeOf(model->index(row, 0, parent))
                                                         : nullptr;
    };
    for (const korvel::testing::DrawnRow& row : DrawnRows(tree)) {
        const TreeNodePtr& n = row.node;
        const QModelIndex up = model->parent(row.index);
        const int r = row.index.row();
        const bool agrees = n->Parent() == tree.NodeOf(up) && n->Next() == nodeAt(r + 1, up) &&
                            n->Previous() == nodeAt(r - 1, up) &&
                            n->LastSibling() == nodeAt(model->rowCount(up) - 1, up) &&
                            n->Child() == nodeAt(0, row.index) &&
                            n->Children() == model->rowCount(row.index);
        if (!agrees) unlike << n->Key();
    }
    return unlike;
}

// P0 with the children A, B, C, D; A holds A1 and A2, C holds C1 (folded),
// D holds nothing; T1 and T2 are top-level nodes after P0.
void MoveFixture(TreeView& tree) {
    auto& nodes = tree.Nodes();
    auto root = nodes.Add("P0", "p0");
    for (const char* key : {"A", "B", "C", "D"})
        nodes.Add(root, TreeNodes::Child, key, QString(key).toLower())->setExpanded(true);
    nodes.Add("A", TreeNodes::Child, "A1", "a1")->setExpanded(true);
    nodes.Add("A", TreeNodes::Child, "A2", "a2");
    nodes.Add("A1", TreeNodes::Child, "A11", "a11");
    nodes.Add("C", TreeNodes::Child, "C1", "c1");
    nodes.Item("C")->setExpanded(false);
    nodes.Add("T1", "t1")->setExpanded(true);
    nodes.Add("T1", TreeNodes::Child, "T11", "t11");
    nodes.Add("T2", "t2");
    root->setExpanded(true);
}

} // namespace

// A run of siblings moves with everything under it to where Add would put a
// new node; each node keeps its key, index and expanded state, an emptied
// parent draws no box, a parent given its first child nodes shows the state
// kept for it, and the current node stays current. The widget lays the rows
// out where they now stand, and the model checker sees every move.
TEST(ControlsTreeView, MovingARunOfSiblingsKeepsEachNodeAndLaysTheRowsOutAgain) {
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        const char* relative; // none: after the last top-level node
        int relationship;
        QStringList laidOut;
    };
    const Case cases[] = {
        {"a run under the last child of an earlier sibling",
         "B",
         "C",
         "A",
         TreeNodes::Child,
         {"p0+", ".a+", "..a1+", "...a11", "..a2", "..b", "..c-", ".d", "t1+", ".t11", "t2"}},
        {"a run into a leaf kept unfolded",
         "A1",
         "A2",
         "D",
         TreeNodes::Child,
         {"p0+", ".a", ".b", ".c-", ".d+", "..a1+", "...a11", "..a2", "t1+", ".t11", "t2"}},
        {"top-level nodes into the first place under a node",
         "T1",
         "T2",
         "B",
         TreeNodes::Previous,
         {"p0+", ".a+", "..a1+", "...a11", "..a2", ".t1+", "..t11", ".t2", ".b", ".c-", ".d"}},
        {"children to the top level",
         "C",
         "D",
         nullptr,
         TreeNodes::Last,
         {"p0+", ".a+", "..a1+", "...a11", "..a2", ".b", "t1+", ".t11", "t2", "c-", "d"}},
        {"siblings to a later place among themselves",
         "A",
         "B",
         "C",
         TreeNodes::Next,
         {"p0+", ".c-", ".a+", "..a1+", "...a11", "..a2", ".b", ".d", "t1+", ".t11", "t2"}},
        {"siblings to an earlier place among themselves",
         "C",
         "D",
         "A",
         TreeNodes::Previous,
         {"p0+", ".c-", ".d", ".a+", "..a1+", "...a11", "..a2", ".b", "t1+", ".t11", "t2"}},
        {"a node beside its own parent",
         "A11",
         "A11",
         "A1",
         TreeNodes::Next,
         {"p0+", ".a+", "..a1", "..a11", "..a2", ".b", ".c-", ".d", "t1+", ".t11", "t2"}},
        {"a run under a folded node",
         "A",
         "B",
         "C1",
         TreeNodes::Last,
         {"p0+", ".c-", ".d", "t1+", ".t11", "t2"}},
        {"a run where it stands already",
         "B",
         "C",
         "A",
         TreeNodes::Next,
         {"p0+", ".a+", "..a1+", "...a11", "..a2", ".b", ".c-", ".d", "t1+", ".t11", "t2"}},
    };
    for (const Case& c : cases) {
        auto tree = MakeTree();
        MoveFixture(*tree);
        ModelChecked checked(*tree);
        auto& nodes = tree->Nodes();
        tree->setSelectedItem(nodes.Item("A11"));
        QStringList keys;
        for (int i = 1; i <= nodes.Count(); ++i)
            keys << nodes.Item(i)->Key();
        QStringList told;
        QObject::connect(tree.get(), &TreeView::Expand,
                         [&](const TreeNodePtr& n) { told << "expand " + n->Key(); });
        QObject::connect(tree.get(), &TreeView::Collapse,
                         [&](const TreeNodePtr& n) { told << "collapse " + n->Key(); });
        const TreeNodePtr first = nodes.Item(c.first);
        nodes.Move(first, nodes.Item(c.last), c.relative ? nodes.Item(c.relative) : nullptr,
                   c.relationship);
        QCoreApplication::processEvents();
        EXPECT_EQ(LaidOut(*tree), c.laidOut) << c.name;
        QStringList keysAfter;
        for (int i = 1; i <= nodes.Count(); ++i)
            keysAfter << nodes.Item(i)->Key();
        EXPECT_EQ(keysAfter, keys) << c.name;
        EXPECT_EQ(nodes.Item(c.first), first) << c.name;
        EXPECT_EQ(tree->SelectedItem(), nodes.Item("A11")) << c.name;
        EXPECT_EQ(told, QStringList()) << c.name;
        EXPECT_EQ(RowsWithLostChildren(*tree), QStringList()) << c.name;
        EXPECT_EQ(NeighboursUnlikeRows(*tree), QStringList()) << c.name;
        EXPECT_EQ(ModelChecked::Failures(), QStringList()) << c.name;
    }
}

// A move that cannot be made raises its error and changes nothing.
TEST(ControlsTreeView, AMoveUnderOrBesideItselfOrOfNoRunIsRefused) {
    auto tree = MakeTree();
    MoveFixture(*tree);
    auto& nodes = tree->Nodes();
    const QStringList before = LaidOut(*tree);
    struct Case {
        const char* first;
        const char* last;
        const char* relative;
        int relationship;
        long error;
    };
    const Case cases[] = {
        {"A", "B", "A11", TreeNodes::Child, errs::WouldIntroduceCycle},
        {"A", "A", "A1", TreeNodes::Next, errs::WouldIntroduceCycle},
        {"A", "C", "B", TreeNodes::Previous, errs::WouldIntroduceCycle},
        {"A", "C", "C", TreeNodes::Child, errs::WouldIntroduceCycle},
        {"C", "A", "T1", TreeNodes::Child, errs::ElementNotFound},
        {"A", "T1", "D", TreeNodes::Child, errs::ElementNotFound},
        {"A", "B", "D", 9, errs::InvalidRelationship},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorNumberOf([&] {
                      nodes.Move(nodes.Item(c.first), nodes.Item(c.last), nodes.Item(c.relative),
                                 c.relationship);
                  }),
                  c.error)
            << c.first << ".." << c.last << " to " << c.relative;
    auto gone = nodes.Item("T2");
    nodes.Remove("T2");
    EXPECT_EQ(ErrorNumberOf([&] { nodes.Move(gone, gone, nodes.Item("D"), TreeNodes::Child); }),
              errs::NodeRemoved);
    auto other = MakeTree();
    auto stranger = other->Nodes().Add("X", "x");
    EXPECT_EQ(ErrorNumberOf([&] { nodes.Move(stranger, stranger, nullptr, TreeNodes::Last); }),
              errs::ElementNotFound);
    EXPECT_EQ(LaidOut(*tree), before.mid(0, before.size() - 1));
}

// The collection's order moves apart from the tree: the nodes taken keep
// their order, those between close up, and every index reads its place.
TEST(ControlsTreeView, IndexesMoveAsOneRunAndCloseUpBehind) {
    struct Case {
        int first;
        int count;
        int to;
        QString order;
    };
    const Case cases[] = {
        {5, 2, 2, "P0 D A1 A B C A2 A11 C1 T1 T11 T2"},
        {2, 3, 8, "P0 D A1 A2 A11 C1 T1 A B C T11 T2"},
        {12, 1, 1, "T2 P0 A B C D A1 A2 A11 C1 T1 T11"},
        {3, 0, 9, "P0 A B C D A1 A2 A11 C1 T1 T11 T2"},
        {4, 4, 4, "P0 A B C D A1 A2 A11 C1 T1 T11 T2"},
    };
    for (const Case& c : cases) {
        auto tree = MakeTree();
        MoveFixture(*tree);
        auto& nodes = tree->Nodes();
        const QStringList drawn = LaidOut(*tree);
        nodes.MoveIndexes(c.first, c.count, c.to);
        QStringList order;
        for (int i = 1; i <= nodes.Count(); ++i) {
            order << nodes.Item(i)->Key();
            EXPECT_EQ(nodes.Item(i)->Index(), i);
        }
        EXPECT_EQ(order.join(' '), c.order) << c.first << " " << c.count << " " << c.to;
        EXPECT_EQ(LaidOut(*tree), drawn);
    }
    auto tree = MakeTree();
    MoveFixture(*tree);
    for (const auto& [first, count, to] :
         {std::tuple{0, 1, 2}, std::tuple{12, 2, 1}, std::tuple{1, 2, 12}, std::tuple{1, -1, 1}})
        EXPECT_EQ(ErrorNumberOf([&] { tree->Nodes().MoveIndexes(first, count, to); }),
                  errs::IndexOutOfBounds)
            << first << " " << count << " " << to;
}
// The collection takes a whole new order at once: every index reads its
// place, keys find the same nodes, and the drawn tree and its model stay.
// An order that does not hold every node of the tree exactly once is refused
// and changes nothing.
TEST(ControlsTreeView, ReorderGivesTheCollectionAWholeNewOrder) {
    auto tree = MakeTree();
    MoveFixture(*tree);
    auto& nodes = tree->Nodes();
    const auto keys = [&nodes] {
        QStringList order;
        for (int i = 1; i <= nodes.Count(); ++i) {
            order << nodes.Item(i)->Key();
            EXPECT_EQ(nodes.Item(i)->Index(), i);
            EXPECT_EQ(nodes.Item(nodes.Item(i)->Key()), nodes.Item(i));
        }
        return order.join(' ');
    };
    const auto listOf = [&nodes](const char* order) {
        std::vector<TreeNodePtr> list;
        for (const QString& key : QString(order).split(' '))
            list.push_back(nodes.Item(key));
        return list;
    };
    const QStringList drawn = LaidOut(*tree);
    {
        ModelChecked checked(*tree);
        for (const char* order :
             {"T2 T11 T1 C1 A11 A2 A1 D C B A P0", "P0 A A1 A11 A2 B C C1 D T1 T11 T2"}) {
            nodes.Reorder(listOf(order));
            EXPECT_EQ(keys(), order);
            EXPECT_EQ(LaidOut(*tree), drawn);
        }
        EXPECT_EQ(ModelChecked::Failures(), QStringList());
    }

    const QString before = keys();
    auto other = MakeTree();
    const TreeNodePtr stranger = other->Nodes().Add("X", "x");
    std::vector<TreeNodePtr> gone = listOf(before.toLatin1().constData());
    const TreeNodePtr removed = nodes.Add(nodes.Item("D"), TreeNodes::Child, "G", "g");
    nodes.Remove("G");
    struct Refused {
        const char* what;
        std::function<void(std::vector<TreeNodePtr>&)> change;
    };
    const Refused refused[] = {
        {"a node left out", [](auto& list) { list.pop_back(); }},
        {"a node twice", [](auto& list) { list.back() = list.front(); }},
        {"a node more", [&](auto& list) { list.push_back(stranger); }},
        {"a node of another tree", [&](auto& list) { list.back() = stranger; }},
        {"a removed node", [&](auto& list) { list.back() = removed; }},
        {"no node", [](auto& list) { list.back() = nullptr; }},
    };
    for (const Refused& r : refused) {
        std::vector<TreeNodePtr> list = gone;
        r.change(list);
        EXPECT_EQ(ErrorNumberOf([&] { nodes.Reorder(list); }), errs::IndexOutOfBounds) << r.what;
        EXPECT_EQ(keys(), before) << r.what;
    }
    EXPECT_EQ(LaidOut(*tree), drawn);
}

// The current node that goes in a build hands over as it does when the
// drawing widget sees it go: to the row after it, else the row before, else
// its parent, else to none.
TEST(ControlsTreeView, ACurrentNodeRemovedInABuildHandsOverAsOutsideOne) {
    struct Case {
        QStringList children;
        QString current;
        QStringList remove;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, "B", {"B"}},           {{"A", "B", "C"}, "C", {"C"}},
        {{"A", "B", "C"}, "A", {"A"}},           {{"A"}, "A", {"A"}},
        {{"A", "B", "C", "D"}, "B", {"B", "C"}}, {{"A", "B", "C"}, "B", {"B", "C"}},
        {{"A", "B"}, "A", {"A", "B"}},           {{"A", "B", "C"}, "B1", {"B"}},
    };
    for (const Case& c : cases) {
        QString current[2];
        for (const bool built : {false, true}) {
            auto tree = MakeTree();
            auto& nodes = tree->Nodes();
            auto root = nodes.Add("R", "r");
            for (const QString& key : c.children)
                nodes.Add(root, TreeNodes::Child, key, key)->setExpanded(true);
            if (nodes.Exists("B")) nodes.Add("B", TreeNodes::Child, "B1", "b1");
            root->setExpanded(true);
            tree->setSelectedItem(nodes.Item(c.current));
            if (built) tree->BeginBuild();
            std::vector<TreeNodePtr> list;
            for (const QString& key : c.remove)
                list.push_back(nodes.Item(key));
            nodes.Remove(list);
            if (built) tree->EndBuild();
            const TreeNodePtr selected = tree->SelectedItem();
            current[built] = selected ? selected->Key() : QStringLiteral("none");
        }
        EXPECT_EQ(current[1], current[0])
            << c.children.join("").toStdString() << ", current " << c.current.toStdString() << ", "
            << c.remove.join("").toStdString() << " removed";
    }
}
