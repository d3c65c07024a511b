#include "platform/controls/TreeView.h"

#include "platform/common/Twips.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/KeyCodes.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace korvel {

namespace {

constexpr int kIconTextGap = 4;

Error TreeError(long number, const QString& description) {
    return Error(number, description, QStringLiteral("TreeView"));
}

} // namespace

// The drawing widget: it draws the dotted tree lines with plus and minus boxes
// and turns its input into the tree's events.
class TreeView::DrawingWidget : public QTreeWidget {
public:
    explicit DrawingWidget(TreeView& owner) : QTreeWidget(&owner), m_owner(owner) {
        setColumnCount(1);
        header()->hide();
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setAutoExpandDelay(-1);
    }

    QModelIndex IndexOf(QTreeWidgetItem* item) const {
        return item ? indexFromItem(item) : QModelIndex();
    }

    QRect HitRect(QTreeWidgetItem* item) const {
        QRect rect = visualItemRect(item);
        int width = 2 * kIconTextGap;
        if (!item->icon(0).isNull()) width += iconSize().width() + kIconTextGap;
        width += QFontMetrics(item->font(0)).horizontalAdvance(item->text(0));
        rect.setWidth(width);
        return rect;
    }

protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override {
        QTreeWidgetItem* item = itemFromIndex(index);
        if (!item) return;
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Base));
        const int indent = indentation();
        const bool rootLines = rootIsDecorated();
        int depth = 0;
        for (auto* p = item->parent(); p; p = p->parent())
            ++depth;
        auto columnLeft = [&](int level) {
            return rect.left() + (rootLines ? level : level - 1) * indent;
        };
        auto hasNextSibling = [](QTreeWidgetItem* node) {
            QTreeWidgetItem* parent = node->parent();
            if (parent) return parent->indexOfChild(node) < parent->childCount() - 1;
            QTreeWidget* tree = node->treeWidget();
            return tree->indexOfTopLevelItem(node) < tree->topLevelItemCount() - 1;
        };
        QPen pen(palette().color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        const int midY = rect.top() + rect.height() / 2;
        if (rootLines || depth > 0) {
            const int midX = columnLeft(depth) + indent / 2;
            const bool above = depth > 0 || (item->treeWidget()->indexOfTopLevelItem(item) > 0);
            painter->drawLine(midX, above ? rect.top() : midY, midX,
                              hasNextSibling(item) ? rect.bottom() : midY);
            painter->drawLine(midX, midY, columnLeft(depth) + indent - 1, midY);
            if (item->childCount() > 0) {
                const QRect box(midX - 4, midY - 4, 8, 8);
                painter->setPen(palette().color(QPalette::Dark));
                painter->fillRect(box, palette().color(QPalette::Base));
                painter->drawRect(box);
                painter->setPen(palette().color(QPalette::Text));
                painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
                if (!item->isExpanded())
                    painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
                painter->setPen(pen);
            }
        }
        int level = depth - 1;
        for (auto* ancestor = item->parent(); ancestor; ancestor = ancestor->parent(), --level) {
            if ((rootLines || level > 0) && hasNextSibling(ancestor)) {
                const int x = columnLeft(level) + indent / 2;
                painter->drawLine(x, rect.top(), x, rect.bottom());
            }
        }
        painter->restore();
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        m_pressed = itemAt(pos);
        m_pressedOnItem = m_pressed && HitRect(m_pressed).contains(pos);
        // Only a press on a node's picture or text selects it; one on its
        // expand box (left of the node) expands or collapses; the blank
        // space right of a node and below the last one selects nothing.
        const bool onDecoration = m_pressed && pos.x() < visualItemRect(m_pressed).left();
        if (m_pressedOnItem || onDecoration)
            QTreeWidget::mousePressEvent(event);
        else
            setFocus(Qt::MouseFocusReason);
        const QPointF twips = m_owner.ToTwips(viewport()->mapTo(&m_owner, pos));
        emit m_owner.MouseDown(KeyCodes::ButtonOf(event->button()),
                               KeyCodes::ShiftOf(event->modifiers()), twips.x(), twips.y());
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        QTreeWidget::mouseReleaseEvent(event);
        const QPointF twips = m_owner.ToTwips(viewport()->mapTo(&m_owner, pos));
        emit m_owner.MouseUp(KeyCodes::ButtonOf(event->button()),
                             KeyCodes::ShiftOf(event->modifiers()), twips.x(), twips.y());
        QTreeWidgetItem* released = itemAt(pos);
        const bool click = event->button() == Qt::LeftButton && m_pressed &&
                           released == m_pressed && m_pressedOnItem;
        m_pressed = nullptr;
        if (click) {
            if (auto node = m_owner.NodeOf(released)) emit m_owner.NodeClick(node);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        m_pressed = nullptr;
        QTreeWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) emit m_owner.DblClick();
    }

    void keyPressEvent(QKeyEvent* event) override {
        QTreeWidgetItem* before = currentItem();
        QTreeWidget::keyPressEvent(event);
        QTreeWidgetItem* after = currentItem();
        if (after && after != before) {
            if (auto node = m_owner.NodeOf(after)) emit m_owner.NodeClick(node);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        QTreeWidget::focusInEvent(event);
        emit m_owner.GotFocus();
    }

    void paintEvent(QPaintEvent* event) override {
        // A window shown in the middle of a build (a message) draws the
        // tree as it stands.
        m_owner.AttachBuilt();
        QTreeWidget::paintEvent(event);
    }

private:
    TreeView& m_owner;
    QTreeWidgetItem* m_pressed = nullptr;
    bool m_pressedOnItem = false;
};

// ---- TreeNode -------------------------------------------------------------

void TreeNode::CheckAlive() const {
    if (!m_tree)
        throw TreeError(controlerrors::NodeRemoved,
                        QStringLiteral("The node has been removed from its tree"));
}

QString TreeNode::Key() const {
    CheckAlive();
    return m_key;
}

void TreeNode::setKey(const QString& key) {
    CheckAlive();
    if (key == m_key) return;
    if (!key.isEmpty() && m_tree->m_byKey.contains(key))
        throw TreeError(controlerrors::KeyNotUnique,
                        QStringLiteral("Key is not unique in collection: ") + key);
    if (!m_key.isEmpty()) m_tree->m_byKey.remove(m_key);
    m_key = key;
    if (!key.isEmpty()) m_tree->m_byKey.insert(key, this);
}

QString TreeNode::Text() const {
    CheckAlive();
    return m_item->text(0);
}

void TreeNode::setText(const QString& text) {
    CheckAlive();
    m_item->setText(0, text);
}

QString TreeNode::Tag() const {
    CheckAlive();
    return m_tag;
}

void TreeNode::setTag(const QString& tag) {
    CheckAlive();
    m_tag = tag;
}

int TreeNode::Image() const {
    CheckAlive();
    return m_image;
}

void TreeNode::setImage(int index) {
    CheckAlive();
    m_tree->CheckImage(index);
    m_image = index;
    m_tree->ApplyImage(*this);
}

OleColor TreeNode::BackColor() const {
    CheckAlive();
    return m_back.value_or(Colors::WindowBackground);
}

void TreeNode::setBackColor(OleColor color) {
    CheckAlive();
    Colors::Check(color);
    m_back = color;
    m_item->setBackground(0, m_tree->BrushOf(Colors::ToQColor(color, m_tree->palette())));
}

OleColor TreeNode::ForeColor() const {
    CheckAlive();
    return m_fore.value_or(Colors::WindowText);
}

void TreeNode::setForeColor(OleColor color) {
    CheckAlive();
    Colors::Check(color);
    m_fore = color;
    m_item->setForeground(0, m_tree->BrushOf(Colors::ToQColor(color, m_tree->palette())));
}

bool TreeNode::Bold() const {
    CheckAlive();
    return m_item->font(0).bold();
}

void TreeNode::setBold(bool bold) {
    CheckAlive();
    QFont font = m_item->font(0);
    font.setBold(bold);
    m_item->setFont(0, font);
}

bool TreeNode::Expanded() const {
    CheckAlive();
    return m_item->childCount() > 0 && m_item->treeWidget() ? m_item->isExpanded() : m_expanded;
}

void TreeNode::setExpanded(bool expanded) {
    CheckAlive();
    const bool was = Expanded();
    m_expanded = expanded;
    // A node without child nodes is kept out of the drawing widget's record:
    // every node in it makes each later removal of a node slower.
    if (m_item->childCount() == 0) {
        // The drawing widget may still hold the node expanded from child
        // nodes it had; that record would show the next ones unfolded.
        if (!expanded && m_item->treeWidget() && m_item->isExpanded()) m_item->setExpanded(false);
        return;
    }
    if (m_item->treeWidget()) {
        m_item->setExpanded(expanded);
        return;
    }
    // Held apart by a build: shown so when the build ends, and told now, as
    // the drawing widget tells it.
    if (was == expanded) return;
    if (expanded)
        emit m_tree->Expand(shared_from_this());
    else
        emit m_tree->Collapse(shared_from_this());
}

void TreeNode::EnsureVisible() {
    CheckAlive();
    m_tree->AttachBuilt();
    m_tree->m_widget->scrollToItem(m_item);
}

TreeNodePtr TreeNode::Parent() const {
    CheckAlive();
    return m_tree->NodeOf(m_item->parent());
}

TreeNodePtr TreeNode::Child() const {
    CheckAlive();
    return m_tree->NodeOf(m_item->child(0));
}

int TreeNode::Children() const {
    CheckAlive();
    return m_item->childCount();
}

int TreeNode::Index() const {
    CheckAlive();
    return m_index;
}

// ---- TreeNodes ------------------------------------------------------------

TreeNodePtr TreeNodes::Add(const QString& key, const QString& text, int image) {
    return m_tree.Insert(nullptr, Last, key, text, image);
}

TreeNodePtr TreeNodes::Add(const TreeNodePtr& relative, int relationship, const QString& key,
                           const QString& text, int image) {
    if (relative && !relative->IsRemoved() && relative->Tree() != &m_tree)
        throw TreeError(controlerrors::ElementNotFound,
                        QStringLiteral("The relative node is not a node of this tree"));
    return m_tree.Insert(relative, relationship, key, text, image);
}

TreeNodePtr TreeNodes::Add(int relativeIndex, int relationship, const QString& key,
                           const QString& text, int image) {
    return m_tree.Insert(Item(relativeIndex), relationship, key, text, image);
}

TreeNodePtr TreeNodes::Add(const QString& relativeKey, int relationship, const QString& key,
                           const QString& text, int image) {
    return m_tree.Insert(Item(relativeKey), relationship, key, text, image);
}

void TreeNodes::Remove(int index) {
    m_tree.RemoveNode(Item(index));
}
void TreeNodes::Remove(const QString& key) {
    m_tree.RemoveNode(Item(key));
}
QStringList TreeNodes::Remove(const std::vector<TreeNodePtr>& nodes) {
    return m_tree.RemoveNodes(nodes);
}
void TreeNodes::Clear() {
    m_tree.ClearNodes();
}
int TreeNodes::Count() const {
    return static_cast<int>(m_tree.m_list.size());
}

TreeNodePtr TreeNodes::Item(int index) const {
    if (index < 1 || index > Count())
        throw TreeError(
            controlerrors::IndexOutOfBounds,
            QStringLiteral("Index out of bounds: node %1 of %2").arg(index).arg(Count()));
    return m_tree.m_list[index - 1];
}

TreeNodePtr TreeNodes::Item(const QString& key) const {
    TreeNode* node = key.isEmpty() ? nullptr : m_tree.m_byKey.value(key);
    if (!node)
        throw TreeError(controlerrors::ElementNotFound,
                        QStringLiteral("Element not found: ") + key);
    return node->shared_from_this();
}

bool TreeNodes::Exists(const QString& key) const {
    return !key.isEmpty() && m_tree.m_byKey.contains(key);
}

// ---- TreeView -------------------------------------------------------------

// Within an appearance batch the model's signals are held back; a change of
// the tree's structure must reach the drawing widget, so it lets them through.
class TreeView::StructureChange {
public:
    explicit StructureChange(TreeView& tree) : m_model(tree.m_widget->model()) {
        m_held = m_model->signalsBlocked();
        if (m_held) m_model->blockSignals(false);
    }
    ~StructureChange() {
        if (m_held) m_model->blockSignals(true);
    }
    StructureChange(const StructureChange&) = delete;
    StructureChange& operator=(const StructureChange&) = delete;

private:
    QAbstractItemModel* m_model;
    bool m_held = false;
};

void TreeView::BeginAppearanceBatch() {
    if (m_appearanceBatch++ == 0) m_widget->model()->blockSignals(true);
}

void TreeView::EndAppearanceBatch() {
    if (m_appearanceBatch == 0 || --m_appearanceBatch > 0) return;
    m_widget->model()->blockSignals(false);
    // Nothing but pictures and colours changed meanwhile: the rows keep their
    // places and heights, and drawing them again shows the new ones.
    m_widget->viewport()->update();
}

TreeView::TreeView(QWidget* parent) : QWidget(parent), m_nodes(*this) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_widget = new DrawingWidget(*this);
    layout->addWidget(m_widget);
    setFocusProxy(m_widget);
    setLineStyle(TreeLines);
    connect(m_widget, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { ItemExpanded(item, true); });
    connect(m_widget, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { ItemExpanded(item, false); });
}

TreeView::~TreeView() {
    // Handles that outlive the tree must read as removed.
    for (auto& node : m_list) {
        node->m_tree = nullptr;
        node->m_item = nullptr;
    }
    if (m_detachedTops)
        for (QTreeWidgetItem* top : *m_detachedTops)
            delete top;
    // The drawing widget goes first, while the maps its signals reach still exist.
    delete m_widget;
    m_widget = nullptr;
}

QTreeWidget* TreeView::Widget() const {
    AttachBuilt();
    return m_widget;
}

namespace {
bool g_buildsHeldApart = true;
} // namespace

void TreeView::SetBuildsHeldApart(bool heldApart) {
    g_buildsHeldApart = heldApart;
}

void TreeView::BeginBuild() {
    if (m_building++ > 0 || !g_buildsHeldApart) return;
    m_currentBeforeBuild = m_widget->currentItem();
    const StructureChange change(*this);
    const QList<QTreeWidgetItem*> tops = m_widget->invisibleRootItem()->takeChildren();
    m_detachedTops = std::make_unique<std::vector<QTreeWidgetItem*>>(tops.begin(), tops.end());
}

void TreeView::EndBuild() {
    if (m_building == 0 || --m_building > 0) return;
    AttachBuilt();
}

void TreeView::AttachBuilt() const {
    if (!Detached()) return;
    auto& self = const_cast<TreeView&>(*this);
    const std::unique_ptr<std::vector<QTreeWidgetItem*>> tops = std::move(m_detachedTops);
    QTreeWidgetItem* const current = std::exchange(m_currentBeforeBuild, nullptr);
    const StructureChange change(self);
    m_widget->addTopLevelItems(QList<QTreeWidgetItem*>(tops->begin(), tops->end()));
    // Each node kept expanded shows so once it has child nodes, as it does
    // when they are added one by one; that is no expansion to tell.
    self.m_quietExpansion = true;
    for (const TreeNodePtr& node : m_list)
        if (node->m_expanded && node->m_item->childCount() > 0) node->m_item->setExpanded(true);
    self.m_quietExpansion = false;
    // Made current again without scrolling to it, which would unfold the
    // nodes above it.
    if (current) {
        const bool scrolls = m_widget->hasAutoScroll();
        m_widget->setAutoScroll(false);
        m_widget->setCurrentItem(current);
        m_widget->setAutoScroll(scrolls);
    }
}

void TreeView::CurrentLeaving(QTreeWidgetItem* going) {
    QTreeWidgetItem* const current = m_currentBeforeBuild;
    bool under = false;
    for (QTreeWidgetItem* up = current; up && !under; up = up->parent())
        under = up == going;
    if (!under) return;
    // A node below the one that goes is no longer current; the one that
    // goes hands over to the row above it, else to the row below, else to none.
    m_currentBeforeBuild = nullptr;
    if (current != going) return;
    QTreeWidgetItem* const parent = going->parent();
    const int count = parent ? parent->childCount() : static_cast<int>(m_detachedTops->size());
    const auto at = [&](int i) { return parent ? parent->child(i) : (*m_detachedTops)[i]; };
    int row = 0;
    while (row < count && at(row) != going)
        ++row;
    if (row > 0)
        m_currentBeforeBuild = at(row - 1);
    else if (row + 1 < count)
        m_currentBeforeBuild = at(row + 1);
}

TreeNodePtr TreeView::NodeOf(QTreeWidgetItem* item) const {
    TreeNode* node = item ? m_byItem.value(item) : nullptr;
    return node ? node->shared_from_this() : nullptr;
}

TreeNodePtr TreeView::Insert(const TreeNodePtr& relative, int relationship, const QString& key,
                             const QString& text, int image) {
    if (relative) relative->CheckAlive();
    if (relationship < TreeNodes::Last || relationship > TreeNodes::Child)
        throw TreeError(controlerrors::InvalidRelationship,
                        QStringLiteral("Invalid relationship: %1").arg(relationship));
    if (!key.isEmpty() && m_byKey.contains(key))
        throw TreeError(controlerrors::KeyNotUnique,
                        QStringLiteral("Key is not unique in collection: ") + key);
    CheckImage(image);

    const StructureChange change(*this);
    auto* item = new QTreeWidgetItem();
    item->setText(0, text);
    // The node and its handle's count in one allocation.
    struct Made : TreeNode {};
    TreeNodePtr node = std::make_shared<Made>();
    node->m_tree = this;
    node->m_item = item;
    node->m_key = key;
    node->m_image = image;
    // The picture goes on before the item is in the drawing widget, which
    // would otherwise redraw it.
    ApplyImage(*node);

    QTreeWidgetItem* anchor = relative ? relative->m_item : nullptr;
    QTreeWidgetItem* parent = anchor ? anchor->parent() : nullptr;
    std::vector<QTreeWidgetItem*>* detachedTops = Detached() ? m_detachedTops.get() : nullptr;
    auto insertAt = [&](QTreeWidgetItem* under, int position) {
        if (under)
            under->insertChild(position, item);
        else if (detachedTops)
            detachedTops->insert(detachedTops->begin() + position, item);
        else
            m_widget->insertTopLevelItem(position, item);
    };
    auto positionOf = [&](QTreeWidgetItem* n) {
        if (parent) return parent->indexOfChild(n);
        if (detachedTops)
            return static_cast<int>(std::find(detachedTops->begin(), detachedTops->end(), n) -
                                    detachedTops->begin());
        return m_widget->indexOfTopLevelItem(n);
    };
    auto countUnder = [&](QTreeWidgetItem* under) {
        if (under) return under->childCount();
        return detachedTops ? static_cast<int>(detachedTops->size())
                            : m_widget->topLevelItemCount();
    };
    if (!anchor) {
        insertAt(nullptr, countUnder(nullptr));
    } else {
        switch (relationship) {
        case TreeNodes::Last:
            insertAt(parent, countUnder(parent));
            break;
        case TreeNodes::Next:
            insertAt(parent, positionOf(anchor) + 1);
            break;
        case TreeNodes::Previous:
            insertAt(parent, positionOf(anchor));
            break;
        case TreeNodes::Child:
            anchor->addChild(item);
            break;
        }
    }

    // The first child node of a node kept expanded shows it expanded, as it
    // would had the drawing widget known; that is no expansion to tell.
    if (QTreeWidgetItem* up = item->parent(); up && up->childCount() == 1 && up->treeWidget()) {
        TreeNode* owner = m_byItem.value(up);
        if (owner && owner->m_expanded && !up->isExpanded()) {
            m_quietExpansion = true;
            up->setExpanded(true);
            m_quietExpansion = false;
        }
    }

    m_list.push_back(node);
    node->m_index = static_cast<int>(m_list.size());
    m_byItem.insert(item, node.get());
    if (!key.isEmpty()) m_byKey.insert(key, node.get());
    return node;
}

void TreeView::RemoveNode(const TreeNodePtr& node) {
    node->CheckAlive();
    RemoveNodes({node});
}

QStringList TreeView::RemoveNodes(const std::vector<TreeNodePtr>& nodes) {
    QStringList keys;
    std::vector<QTreeWidgetItem*> tops;
    // The nodes before the first that goes keep their places.
    std::size_t kept = m_list.size();
    for (const TreeNodePtr& node : nodes) {
        if (!node || node->m_tree != this) continue;
        QTreeWidgetItem* top = node->m_item;
        tops.push_back(top);
        std::vector<QTreeWidgetItem*> pending{top};
        while (!pending.empty()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            for (int i = 0; i < item->childCount(); ++i)
                pending.push_back(item->child(i));
            if (TreeNode* gone = m_byItem.take(item)) {
                kept = std::min(kept, static_cast<std::size_t>(gone->m_index - 1));
                if (!gone->m_key.isEmpty()) {
                    m_byKey.remove(gone->m_key);
                    keys << gone->m_key;
                }
                gone->m_tree = nullptr;
                gone->m_item = nullptr;
            }
        }
    }
    if (tops.empty()) return keys;
    const StructureChange change(*this);
    m_list.erase(std::remove_if(m_list.begin() + static_cast<std::ptrdiff_t>(kept), m_list.end(),
                                [](const TreeNodePtr& entry) { return entry->m_tree == nullptr; }),
                 m_list.end());
    // Deleting an item takes its child items with it.
    if (Detached()) {
        for (QTreeWidgetItem* top : tops) {
            CurrentLeaving(top);
            if (!top->parent())
                m_detachedTops->erase(
                    std::remove(m_detachedTops->begin(), m_detachedTops->end(), top),
                    m_detachedTops->end());
            delete top;
        }
    } else {
        RemoveItemRuns(tops);
    }
    Renumber(kept);
    return keys;
}

void TreeView::RemoveItemRuns(const std::vector<QTreeWidgetItem*>& tops) {
    // Each removal walks every persistent index of the drawing widget (one
    // per unfolded node with children): the items that stand next to each
    // other under one parent go in one removal rather than one by one. Taken
    // one by one from the first, the current item of such a run moves on to
    // the row after the run, else before it, as it does when the run goes at once.
    struct Place {
        QTreeWidgetItem* parent;
        int row;
    };
    std::vector<Place> places;
    places.reserve(tops.size());
    for (QTreeWidgetItem* top : tops) {
        QTreeWidgetItem* parent = top->parent();
        const int row = parent ? parent->indexOfChild(top) : m_widget->indexOfTopLevelItem(top);
        if (row >= 0) places.push_back({parent, row});
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.parent != b.parent ? std::less<QTreeWidgetItem*>()(a.parent, b.parent)
                                    : a.row < b.row;
    });
    QAbstractItemModel* model = m_widget->model();
    // From the last run of each parent backwards, so that the rows of the
    // runs before stay where they were found.
    for (std::size_t end = places.size(); end > 0;) {
        std::size_t first = end - 1;
        while (first > 0 && places[first - 1].parent == places[first].parent &&
               places[first - 1].row + 1 == places[first].row)
            --first;
        QTreeWidgetItem* parent = places[first].parent;
        const int row = places[first].row;
        const int count = static_cast<int>(end - first);
        if (count == 1 || !model->removeRows(row, count, m_widget->IndexOf(parent))) {
            for (int i = row + count - 1; i >= row; --i)
                delete (parent ? parent->child(i) : m_widget->topLevelItem(i));
        }
        end = first;
    }
}

void TreeView::ClearNodes() {
    for (auto& node : m_list) {
        node->m_tree = nullptr;
        node->m_item = nullptr;
    }
    m_list.clear();
    m_byKey.clear();
    m_byItem.clear();
    const StructureChange change(*this);
    m_widget->clear();
    if (Detached()) {
        for (QTreeWidgetItem* top : *m_detachedTops)
            delete top;
        m_detachedTops->clear();
    }
    m_currentBeforeBuild = nullptr;
}

void TreeView::Renumber(std::size_t from) {
    for (std::size_t i = from; i < m_list.size(); ++i)
        m_list[i]->m_index = static_cast<int>(i) + 1;
}

void TreeView::CheckImage(int index) const {
    if (index == 0) return;
    if (index < 0)
        throw TreeError(controlerrors::InvalidPropertyValue,
                        QStringLiteral("Invalid picture index %1").arg(index));
    if (!m_images)
        throw TreeError(controlerrors::NoImageList,
                        QStringLiteral("ImageList must be initialized before it can be used"));
    if (index > m_images->Count())
        throw TreeError(controlerrors::IndexOutOfBounds,
                        QStringLiteral("Index out of bounds: picture %1 of %2")
                            .arg(index)
                            .arg(m_images->Count()));
}

void TreeView::ApplyImage(TreeNode& node) {
    if (node.m_image > 0 && m_images && node.m_image <= m_images->Count())
        node.m_item->setIcon(0, IconOf(node.m_image));
    else
        node.m_item->setIcon(0, QIcon());
}

const QIcon& TreeView::IconOf(int index) {
    if (m_icons.size() < static_cast<std::size_t>(index)) m_icons.resize(index);
    auto& [picture, icon] = m_icons[index - 1];
    const Picture current = m_images->Item(index);
    if (picture != current || icon.isNull()) {
        picture = current;
        icon = QIcon(current.Pixmap());
    }
    return icon;
}

const QBrush& TreeView::BrushOf(const QColor& color) {
    for (const QBrush& brush : m_brushes)
        if (brush.color() == color) return brush;
    m_brushes.emplace_back(color);
    return m_brushes.back();
}

void TreeView::RefreshImages() {
    m_icons.clear();
    if (m_images && m_images->ImageWidth() > 0)
        m_widget->setIconSize(QSize(m_images->ImageWidth(), m_images->ImageHeight()));
    for (auto& node : m_list)
        ApplyImage(*node);
}

void TreeView::setImageList(korvel::ImageList* images) {
    if (images && images == m_images) {
        // The list's changes already reached every node; only its picture
        // size may have been set since.
        if (images->ImageWidth() > 0)
            m_widget->setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
        return;
    }
    if (m_images) disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) connect(images, &ImageList::Changed, this, [this] { RefreshImages(); });
    RefreshImages();
}

void TreeView::setLineStyle(int style) {
    if (style != TreeLines && style != RootLines)
        throw TreeError(controlerrors::InvalidPropertyValue,
                        QStringLiteral("Invalid LineStyle %1").arg(style));
    m_lineStyle = style;
    m_widget->setRootIsDecorated(style == RootLines);
}

double TreeView::Indentation() const {
    return Twips::FromPixelsX(m_widget->indentation());
}

void TreeView::setIndentation(double twips) {
    if (twips < 0)
        throw TreeError(controlerrors::InvalidPropertyValue,
                        QStringLiteral("Invalid Indentation %1").arg(twips));
    m_widget->setIndentation(Twips::ToPixelsX(twips));
}

TreeNodePtr TreeView::SelectedItem() const {
    AttachBuilt();
    return NodeOf(m_widget->currentItem());
}

void TreeView::setSelectedItem(const TreeNodePtr& node) {
    if (!node) {
        AttachBuilt();
        m_widget->setCurrentItem(nullptr);
        return;
    }
    node->CheckAlive();
    AttachBuilt();
    if (node->m_tree != this)
        throw TreeError(controlerrors::ElementNotFound,
                        QStringLiteral("The node is not a node of this tree"));
    m_widget->setCurrentItem(node->m_item);
}

QPointF TreeView::ToTwips(const QPoint& widgetPos) const {
    return QPointF(Twips::FromPixelsX(widgetPos.x()), Twips::FromPixelsY(widgetPos.y()));
}

TreeNodePtr TreeView::HitTest(double x, double y) const {
    AttachBuilt();
    const QPoint pos =
        m_widget->viewport()->mapFrom(this, QPoint(Twips::ToPixelsX(x), Twips::ToPixelsY(y)));
    QTreeWidgetItem* item = m_widget->itemAt(pos);
    if (!item || !m_widget->HitRect(item).contains(pos)) return nullptr;
    return NodeOf(item);
}

void TreeView::ItemExpanded(QTreeWidgetItem* item, bool expanded) {
    TreeNode* own = m_byItem.value(item);
    if (own) own->m_expanded = expanded;
    // A node without child nodes only keeps the state for when it has some.
    if (item->childCount() == 0 || m_quietExpansion) return;
    if (auto node = NodeOf(item)) {
        if (expanded)
            emit Expand(node);
        else
            emit Collapse(node);
    }
}

double TreeView::Left() const {
    return Twips::Left(*this);
}
void TreeView::setLeft(double twips) {
    Twips::SetLeft(*this, twips);
}
double TreeView::Top() const {
    return Twips::Top(*this);
}
void TreeView::setTop(double twips) {
    Twips::SetTop(*this, twips);
}
double TreeView::Width() const {
    return Twips::Width(*this);
}
void TreeView::setWidth(double twips) {
    Twips::SetWidth(*this, twips);
}
double TreeView::Height() const {
    return Twips::Height(*this);
}
void TreeView::setHeight(double twips) {
    Twips::SetHeight(*this, twips);
}

} // namespace korvel
