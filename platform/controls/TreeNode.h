#pragma once

#include "platform/common/Colors.h"

#include <QString>
#include <memory>
#include <optional>

class QTreeWidgetItem;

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
    // Position in the tree's Nodes collection, from 1.
    int Index() const;
    TreeView* Tree() const { return m_tree; }
    bool IsRemoved() const { return m_tree == nullptr; }

private:
    friend class TreeView;
    TreeNode() = default;
    void CheckAlive() const;

    TreeView* m_tree = nullptr;
    QTreeWidgetItem* m_item = nullptr;
    int m_index = 0;
    int m_image = 0;
    QString m_key;
    QString m_tag;
    std::optional<OleColor> m_back;
    std::optional<OleColor> m_fore;
    // The state asked for; the drawing widget is told once the node has
    // child nodes, as it keeps a record of its own for every expanded node.
    bool m_expanded = false;
};

} // namespace korvel
