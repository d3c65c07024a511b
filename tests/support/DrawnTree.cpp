/*
 * Reads a TreeView's drawing widget through its item model into flat rows in pre-order, rows under
 * collapsed parents included. DrawnTexts and DrawnRowOf both call DrawnRows and pick from its
 * result.
 */
#include "DrawnTree.h"

#include "platform/controls/TreeView.h"

#include <QBrush>
#include <QFont>
#include <QTreeView>
#include <utility>

namespace korvel::testing {

std::vector<DrawnRow> DrawnRows(const TreeView& tree) {
    std::vector<DrawnRow> rows;
    const QTreeView* view = tree.Widget();
    const QAbstractItemModel* model = view->model();
    // Depth first: each parent's rows go on the stack last to first.
    std::vector<std::pair<QModelIndex, int>> pending;
    // Pushing the top-level rows last to first makes the first row pop first.
    for (int r = model->rowCount({}) - 1; r >= 0; --r)
        pending.emplace_back(model->index(r, 0, {}), 0);
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        DrawnRow row;
        row.index = index;
        row.node = tree.NodeOf(index);
        row.depth = depth;
        row.text = index.data(Qt::DisplayRole).toString();
        row.icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        row.back = qvariant_cast<QBrush>(index.data(Qt::BackgroundRole)).color();
        row.fore = qvariant_cast<QBrush>(index.data(Qt::ForegroundRole)).color();
        row.bold = qvariant_cast<QFont>(index.data(Qt::FontRole)).bold();
        row.hasChildren = model->rowCount(index) > 0;
        // Expansion is only recorded; children are gathered whether or not the row is expanded.
        row.expanded = view->isExpanded(index);
        rows.push_back(row);
        // Children are pushed after their parent is taken, so they all pop before the parent's
        // next sibling.
        for (int r = model->rowCount(index) - 1; r >= 0; --r)
            pending.emplace_back(model->index(r, 0, index), depth + 1);
    }
    return rows;
}

QStringList DrawnTexts(const TreeView& tree) {
    QStringList texts;
    for (const DrawnRow& row : DrawnRows(tree))
        texts << row.text;
    return texts;
}

// The match is copied out of the temporary vector; with no match the result has an invalid index
// and a null node.
DrawnRow DrawnRowOf(const TreeView& tree, const QString& text) {
    for (DrawnRow& row : DrawnRows(tree))
        if (row.text == text) return row;
    return {};
}

} // namespace korvel::testing
