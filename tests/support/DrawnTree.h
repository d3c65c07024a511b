#pragma once

#include <QColor>
#include <QIcon>
#include <QModelIndex>
#include <QStringList>
#include <memory>
#include <vector>

namespace korvel {
class TreeView;
class TreeNode;
} // namespace korvel

namespace korvel::testing {

// One row of what a tree's drawing widget holds, read through its model the
// way the widget reads it.
struct DrawnRow {
    QModelIndex index;
    std::shared_ptr<TreeNode> node;
    int depth = 0;
    QString text;
    QIcon icon;
    // The brushes' colours; black where the row has none, as an empty brush reads.
    QColor back;
    QColor fore;
    bool bold = false;
    bool hasChildren = false;
    // Whether the drawing widget shows the row's child nodes.
    bool expanded = false;
};

// Every row, folded ones' too, in the order drawn: depth first.
std::vector<DrawnRow> DrawnRows(const TreeView& tree);
QStringList DrawnTexts(const TreeView& tree);
// The row drawn for the first node with the text; none when there is none.
DrawnRow DrawnRowOf(const TreeView& tree, const QString& text);

} // namespace korvel::testing
