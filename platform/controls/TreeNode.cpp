/*
 * Implements the properties and navigation of one tree node; each public member first calls
 * CheckAlive, which throws NodeRemoved once the node has lost its tree. A node holds raw pointers
 * to its tree, its parent and its children, and hands out shared handles through shared_from_this.
 * Changes that alter the drawing report to the tree through Changed, keys are kept unique through
 * the tree's m_byKey map, and colours are kept as positions in the tree's brush table, a negative
 * position meaning the default.
 */
#include "platform/controls/TreeNode.h"

#include "platform/common/Error.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/TreeView.h"

namespace korvel {

namespace {

Error TreeError(long number, const QString& description) {
    return Error(number, description, QStringLiteral("TreeView"));
}

} // namespace

void TreeNode::CheckAlive() const {
    if (!m_tree)
        throw TreeError(controlerrors::NodeRemoved,
                        QStringLiteral("The node has been removed from its tree"));
}

int TreeNode::Row() const {
    // A node without a parent keeps the row it was given.
    if (!m_parent) return m_row;
    const TreeNode& parent = *m_parent;
    if (m_row < parent.m_rowsKnown) return m_row;
    const int count = static_cast<int>(parent.m_children.size());
    // Rows are numbered lazily: m_rowsKnown counts the leading children whose m_row is right, and
    // a query past it numbers the rest in one pass. With five children and m_rowsKnown 2, asking
    // the fourth child numbers children 2 to 4 and sets m_rowsKnown to 5.
    for (int i = parent.m_rowsKnown; i < count; ++i)
        parent.m_children[static_cast<std::size_t>(i)]->m_row = i;
    parent.m_rowsKnown = count;
    return m_row;
}

void TreeNode::Detach() {
    m_tree = nullptr;
    m_parent = nullptr;
    // Swapping with an empty vector frees the storage, not just the count; from here on CheckAlive
    // throws for this node.
    std::vector<TreeNode*>().swap(m_children);
    m_rowsKnown = 0;
}

QString TreeNode::Key() const {
    CheckAlive();
    return m_key;
}

void TreeNode::setKey(const QString& key) {
    CheckAlive();
    // The same key again is a no-op, so a node is never rejected as a duplicate of itself.
    if (key == m_key) return;
    if (!key.isEmpty() && m_tree->m_byKey.contains(key))
        throw TreeError(controlerrors::KeyNotUnique,
                        QStringLiteral("Key is not unique in collection: ") + key);
    // The old key leaves the map before the new one enters it; empty keys are never stored, so
    // keyless nodes never collide.
    if (!m_key.isEmpty()) m_tree->m_byKey.remove(m_key);
    m_key = key;
    if (!key.isEmpty()) m_tree->m_byKey.insert(key, this);
}

QString TreeNode::Text() const {
    CheckAlive();
    return m_text;
}

void TreeNode::setText(const QString& text) {
    CheckAlive();
    if (text == m_text) return;
    m_text = text;
    m_tree->Changed(*this);
}

QString TreeNode::Tag() const {
    CheckAlive();
    return m_tag;
}

void TreeNode::setTag(const QString& tag) {
    CheckAlive();
    // The tag is not drawn, so the tree is not told of it.
    m_tag = tag;
}

int TreeNode::Image() const {
    CheckAlive();
    return m_image;
}

void TreeNode::setImage(int index) {
    CheckAlive();
    // The index is checked before the same-value shortcut.
    m_tree->CheckImage(index);
    if (index == m_image) return;
    m_image = index;
    m_tree->Changed(*this);
}

OleColor TreeNode::BackColor() const {
    CheckAlive();
    return m_backBrush < 0 ? Colors::WindowBackground : m_tree->m_brushes[m_backBrush].color;
}

void TreeNode::setBackColor(OleColor color) {
    CheckAlive();
    Colors::Check(color);
    setShade(m_backBrush, color);
}

void TreeNode::setShade(int& position, OleColor color) {
    // The result is used as a position in the tree's brush table, so it can be compared with the
    // stored one.
    const int brush = m_tree->BrushOf(color, Colors::ToQColor(color, m_tree->palette()));
    if (brush == position) return;
    // Another colour drawn alike changes nothing to show.
    const bool drawnAlike = position >= 0 && m_tree->m_brushes[position].brush.color() ==
                                                 m_tree->m_brushes[brush].brush.color();
    // The new position is stored even when no redraw follows, so BackColor and ForeColor give back
    // the colour just set.
    position = brush;
    if (!drawnAlike) m_tree->Changed(*this);
}

OleColor TreeNode::ForeColor() const {
    CheckAlive();
    return m_foreBrush < 0 ? Colors::WindowText : m_tree->m_brushes[m_foreBrush].color;
}

void TreeNode::setForeColor(OleColor color) {
    CheckAlive();
    Colors::Check(color);
    setShade(m_foreBrush, color);
}

bool TreeNode::Bold() const {
    CheckAlive();
    return m_bold;
}

void TreeNode::setBold(bool bold) {
    CheckAlive();
    if (bold == m_bold) return;
    m_bold = bold;
    m_tree->Changed(*this);
}

bool TreeNode::Expanded() const {
    CheckAlive();
    return m_expanded;
}

void TreeNode::setExpanded(bool expanded) {
    CheckAlive();
    const bool was = m_expanded;
    m_expanded = expanded;
    // A node without child nodes keeps the state for when it has some; the
    // drawing widget is told then.
    if (m_children.empty()) return;
    if (!m_tree->Held()) {
        // The drawing widget tells the change, if it is one.
        m_tree->SetViewExpanded(*this, expanded);
        return;
    }
    // Held back by a build: shown so when the build ends, and told now, as
    // the drawing widget tells it.
    if (was == expanded) return;
    m_tree->TouchedWhileHeld(this);
    // shared_from_this needs the node to be owned by a shared pointer when this runs.
    if (expanded)
        emit m_tree->Expand(shared_from_this());
    else
        emit m_tree->Collapse(shared_from_this());
}

void TreeNode::EnsureVisible() {
    CheckAlive();
    m_tree->ScrollTo(*this);
}

TreeNodePtr TreeNode::Parent() const {
    CheckAlive();
    // Top-level nodes hang under the tree's hidden root, which is never handed out, so their
    // parent reads as null.
    return m_parent == m_tree->m_root.get() ? nullptr : m_parent->shared_from_this();
}

TreeNodePtr TreeNode::Child() const {
    CheckAlive();
    return m_children.empty() ? nullptr : m_children.front()->shared_from_this();
}

int TreeNode::Children() const {
    CheckAlive();
    return static_cast<int>(m_children.size());
}

TreeNodePtr TreeNode::Next() const {
    CheckAlive();
    const std::vector<TreeNode*>& siblings = m_parent->m_children;
    // Row() may number the siblings first; the last sibling gets null.
    const auto row = static_cast<std::size_t>(Row()) + 1;
    return row < siblings.size() ? siblings[row]->shared_from_this() : nullptr;
}

TreeNodePtr TreeNode::Previous() const {
    CheckAlive();
    const int row = Row();
    return row > 0 ? m_parent->m_children[static_cast<std::size_t>(row) - 1]->shared_from_this()
                   : nullptr;
}

TreeNodePtr TreeNode::LastSibling() const {
    CheckAlive();
    // Gives this node itself when it is the last of its siblings.
    return m_parent->m_children.back()->shared_from_this();
}

int TreeNode::Index() const {
    CheckAlive();
    // The number comes from the tree's PositionOf, not from the row among siblings.
    return m_tree->PositionOf(*this);
}

} // namespace korvel
