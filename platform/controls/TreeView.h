#pragma once

#include "platform/controls/ImageList.h"
#include "platform/controls/TreeNode.h"

#include <QBrush>
#include <QHash>
#include <QIcon>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QTreeView;

namespace korvel {

class TreeView;
class TreeNodeArena;

// The Nodes collection of a TreeView: nodes in the order they were added,
// addressed from 1 or by key.
class TreeNodes {
public:
    // Relationship of a new node to the relative node.
    enum Relationship { Last = 1, Next = 2, Previous = 3, Child = 4 };

    // A new last top-level node.
    TreeNodePtr Add(const QString& key = {}, const QString& text = {}, int image = 0);
    // A new node placed relative to another: the relative's last sibling, the
    // node after or before it, or its last child. Error 35602 for a key that
    // the tree already has, 35603 for another relationship.
    TreeNodePtr Add(const TreeNodePtr& relative, int relationship, const QString& key = {},
                    const QString& text = {}, int image = 0);
    TreeNodePtr Add(int relativeIndex, int relationship, const QString& key = {},
                    const QString& text = {}, int image = 0);
    TreeNodePtr Add(const QString& relativeKey, int relationship, const QString& key,
                    const QString& text = {}, int image = 0);

    // Removes the node with all its descendants; the later nodes' indexes close up.
    void Remove(int index);
    void Remove(const QString& key);
    // Removes every node of the list that is still in the tree, each with all
    // its descendants, and closes up the indexes once; gives the keys of all
    // the nodes that went, descendants included. Removed nodes in the list
    // are passed over.
    QStringList Remove(const std::vector<TreeNodePtr>& nodes);
    void Clear();

    // Moves the run of neighbouring siblings from first to last (last is
    // first or one of its later siblings), each with everything under it, to
    // stand where Add would put a new node relative to relative (none: after
    // the last top-level node), in their order. Keys, indexes, texts,
    // pictures, colours, expanded states and the current node stay. Error
    // 35601 for a last that is no later sibling of first, 35603 for another
    // relationship, 35614 where relative is one of the moved nodes or lies
    // under one.
    void Move(const TreeNodePtr& first, const TreeNodePtr& last, const TreeNodePtr& relative,
              int relationship);
    // The count nodes from index first on take the indexes from to on, in
    // their order, and the nodes between close up; the tree and what it
    // draws stay as they are. Error 35600 for a range outside 1..Count().
    void MoveIndexes(int first, int count, int to);
    // The nodes take the indexes 1 to Count() in the order given; the tree
    // and what it draws stay as they are. Error 35600 for a list that does
    // not hold every node of the tree exactly once, which changes nothing.
    void Reorder(const std::vector<TreeNodePtr>& order);

    int Count() const;
    // Error 35600 for an index outside 1..Count(), 35601 for an unknown key.
    TreeNodePtr Item(int index) const;
    TreeNodePtr Item(const QString& key) const;
    bool Exists(const QString& key) const;

private:
    friend class TreeView;
    explicit TreeNodes(TreeView& tree) : m_tree(tree) {}
    TreeView& m_tree;
};

// A tree of nodes with keys, shown with lines and pictures.
class TreeView : public QWidget {
    Q_OBJECT
public:
    enum LineStyleSetting { TreeLines = 0, RootLines = 1 };

    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    TreeNodes& Nodes() { return m_nodes; }
    const TreeNodes& Nodes() const { return m_nodes; }

    // Selecting a node from code raises no NodeClick.
    TreeNodePtr SelectedItem() const;
    void setSelectedItem(const TreeNodePtr& node);
    // The node whose picture or text lies at (x, y), in twips from the tree's
    // top-left corner; none elsewhere (also left of a node, in its indentation).
    TreeNodePtr HitTest(double x, double y) const;

    korvel::ImageList* ImageList() const { return m_images; }
    void setImageList(korvel::ImageList* images);
    int LineStyle() const { return m_lineStyle; }
    void setLineStyle(int style);
    // Indentation of each level, in twips.
    double Indentation() const;
    void setIndentation(double twips);

    double Left() const;
    void setLeft(double twips);
    double Top() const;
    void setTop(double twips);
    double Width() const;
    void setWidth(double twips);
    double Height() const;
    void setHeight(double twips);

    // Pictures and colours set between the two are drawn together at the
    // end rather than one by one, which on trees of many thousand nodes is
    // most of their cost. Batches nest; adding or removing nodes meanwhile
    // is allowed and is shown at once.
    void BeginAppearanceBatch();
    void EndAppearanceBatch();

    // Nodes added or removed between the two reach the drawing widget in one
    // piece at the end rather than one by one, which on trees of many
    // thousand nodes is most of a build. Meanwhile every property reads as
    // usual; the end shows every node, picture, colour and expanded state as
    // adding them one by one does, and raises no event of its own. Anything
    // that needs the drawn tree (selection, hit tests, scrolling, painting)
    // hands the nodes over at once. Builds nest.
    void BeginBuild();
    void EndBuild();

    // The widget that draws the tree, for placing the pointer and reading what
    // is drawn; nodes are added and removed through Nodes() only. Its model
    // gives each node's text, picture, colours and font by the usual roles.
    QTreeView* Widget() const;
    // The node a row of the drawing widget shows; none for another row.
    TreeNodePtr NodeOf(const QModelIndex& index) const;

signals:
    void NodeClick(const korvel::TreeNodePtr& node);
    void DblClick();
    // x and y in twips from the tree's top-left corner.
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void Collapse(const korvel::TreeNodePtr& node);
    void Expand(const korvel::TreeNodePtr& node);
    void GotFocus();

private:
    friend class TreeNodes;
    friend class TreeNode;
    class DrawingWidget;
    class Model;

    QModelIndex IndexOf(const TreeNode* node) const;
    // Where a node placed relative to anchor (none: at the end of the top
    // level) goes: its parent, and its position among the parent's children
    // as they stand now.
    std::pair<TreeNode*, std::size_t> PlaceFor(TreeNode* anchor, int relationship) const;
    TreeNodePtr Insert(const TreeNodePtr& relative, int relationship, const QString& key,
                       const QString& text, int image);
    void RemoveNode(const TreeNodePtr& node);
    QStringList RemoveNodes(const std::vector<TreeNodePtr>& nodes);
    void RemoveRuns(const std::vector<TreeNode*>& tops);
    void MoveRun(const TreeNodePtr& first, const TreeNodePtr& last, const TreeNodePtr& relative,
                 int relationship);
    void MoveIndexes(int first, int count, int to);
    void Reorder(const std::vector<TreeNodePtr>& order);
    void ClearNodes();
    void CheckImage(int index) const;
    // Every node showing a picture or colour shares one icon or brush: a
    // tree of many thousand nodes would otherwise hold as many copies.
    const QIcon& IconOf(int index) const;
    // The position of the brush of that colour as given (color) and as drawn
    // (shown): a node keeps only the position, which gives back both.
    int BrushOf(OleColor color, const QColor& shown);
    // A node's text, picture, colours or font changed.
    void Changed(const TreeNode& node);
    void AllChanged();
    void RefreshImages();
    // The indexes of the nodes from position from on are told again when
    // next asked for: a removal near the top of a long tree would otherwise
    // write to every node after it.
    void Renumber(std::size_t from = 0);
    // A node's index, from 1, told again where it may have moved.
    int PositionOf(const TreeNode& node) const;
    void NumberMoved() const;
    void ItemExpanded(const QModelIndex& index, bool expanded);
    // A node that has just got its first child node shows the state kept for it.
    void ShowKeptExpansion(const TreeNode& node);
    void SetViewExpanded(const TreeNode& node, bool expanded);
    void ScrollTo(const TreeNode& node);
    // While a build holds the changes back the drawing widget is told nothing;
    // it takes the whole tree again when they are handed over.
    bool Held() const { return m_held; }
    void HoldForBuild();
    void AttachBuilt() const;
    void TouchedWhileHeld(TreeNode* node);
    // The node current when a build began goes the way the drawing widget
    // moves its current row when the node goes.
    void CurrentLeaving(TreeNode* going);
    QPointF ToTwips(const QPoint& widgetPos) const;

    TreeNodes m_nodes;
    Model* m_model = nullptr;
    DrawingWidget* m_widget = nullptr;
    // The hidden parent of the top-level nodes.
    TreeNodePtr m_root;
    // Where the nodes are made.
    std::shared_ptr<TreeNodeArena> m_arena;
    std::vector<TreeNodePtr> m_list;
    // The nodes from this position on may hold the index of a place they
    // had before (one at or after it); those before it hold theirs.
    mutable std::size_t m_movedFrom = SIZE_MAX;
    QHash<QString, TreeNode*> m_byKey;
    QPointer<korvel::ImageList> m_images;
    // The icon made for each picture of the image list, by position from 1.
    mutable std::vector<std::pair<Picture, QIcon>> m_icons;
    struct Shade {
        OleColor color;
        QBrush brush;
    };
    std::vector<Shade> m_brushes;
    int m_appearanceBatch = 0;
    bool m_appearanceChanged = false;
    int m_building = 0;
    // A build has begun and nothing has needed the drawn tree since.
    bool m_buildMayHold = false;
    bool m_held = false;
    TreeNode* m_currentBeforeBuild = nullptr;
    // Nodes removed while held stay in memory until the drawing widget has
    // let go of every row it knew.
    std::vector<TreeNodePtr> m_goneWhileHeld;
    // Nodes whose child nodes or expanded state changed while held, and the
    // nodes added meanwhile, for the drawing widget to show expanded or not.
    std::vector<TreeNode*> m_touchedWhileHeld;
    bool m_quietExpansion = false;
    int m_lineStyle = TreeLines;
};

} // namespace korvel
