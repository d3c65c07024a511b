#pragma once

#include "platform/common/Colors.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class TreeView;
class TreeNode;
using TreeNodePtr = std::shared_ptr<TreeNode>;

// One node of a TreeView. A handle stays the same object for the node's whole
// life, so handles compare by identity; once the node is removed from its tree
// every property raises Error 35605.
class TreeNode : public std::enable_shared_from_this<TreeNode> {
public:
    QString Key() const;
    // A key is unique in the tree (Error 35602); an empty key is no key.
    void setKey(const QString& key);
    QString Text() const;
    void setText(const QString& text);
    QString Tag() const;
    void setTag(const QString& tag);
    // Position in the tree's image list, from 1; 0 for no picture.
    int Image() const;
    void setImage(int index);
    OleColor BackColor() const;
    void setBackColor(OleColor color);
    OleColor ForeColor() const;
    void setForeColor(OleColor color);
    bool Bold() const;
    void setBold(bool bold);
    // Expanding or collapsing a node that has child nodes raises the tree's
    // Expand or Collapse event, also from code.
    bool Expanded() const;
    void setExpanded(bool expanded);
    // Expands every ancestor and scrolls the node into view.
    void EnsureVisible();

    TreeNodePtr Parent() const;
    // The first child node, or none.
    TreeNodePtr Child() const;
    int Children() const;
    // The sibling after or before it, or none; the last of its siblings
    // (itself when it is the last).
    TreeNodePtr Next() const;
    TreeNodePtr Previous() const;
    TreeNodePtr LastSibling() const;
    // Position in the tree's Nodes collection, from 1.
    int Index() const;
    TreeView* Tree() const { return m_tree; }
    bool IsRemoved() const { return m_tree == nullptr; }

private:
    friend class TreeView;
    TreeNode() = default;
    void CheckAlive() const;

    // Its row among its parent's child nodes. The rows of a parent's child
    // nodes are kept right up to the first place a node came or went since
    // they were last counted; the rest are counted again when asked for.
    int Row() const;
    // Cut loose from the tree once the drawing widget no longer shows it.
    void Detach();
    // Sets the brush position of a colour (back or fore) and tells the tree
    // when the colour drawn changes.
    void setShade(int& position, OleColor color);

    TreeView* m_tree = nullptr;
    // The tree's hidden root for a top-level node.
    TreeNode* m_parent = nullptr;
    std::vector<TreeNode*> m_children;
    mutable int m_row = 0;
    mutable int m_rowsKnown = 0;
    int m_index = 0;
    // The picture and the two flags share one word: a node of a tree of many
    // thousand costs less so. A picture position is at most the image list's
    // count, far below the field's 2^29.
    int m_image : 30 = 0;
    bool m_bold : 1 = false;
    // Expanded or not, also while the node has no child nodes: the state it
    // shows once it has some.
    bool m_expanded : 1 = false;
    QString m_key;
    QString m_tag;
    QString m_text;
    // Positions in the tree's shared brushes, which hold each colour as set
    // and as drawn; -1 for the default, never set.
    int m_backBrush = -1;
    int m_foreBrush = -1;
};

} // namespace korvel
