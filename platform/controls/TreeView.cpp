#include "platform/controls/TreeView.h"

#include "platform/common/Twips.h"
#include "platform/controls/ControlErrors.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/KeyCodes.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCache>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeView>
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

TreeNode* NodeAt(const QModelIndex& index) {
    return static_cast<TreeNode*>(index.internalPointer());
}

} // namespace

// Nodes with their handles' counts, side by side in blocks in the order they
// are made: the drawing widget's layout reads every unfolded node after each
// change, and nodes spread over the heap among their texts make most of that
// read a wait for memory. A slot freed is taken again by the next node. The
// blocks live while any node made in them does.
class TreeNodeArena {
public:
    TreeNodeArena() = default;
    ~TreeNodeArena() {
        for (void* block : m_blocks)
            ::operator delete(block);
    }
    TreeNodeArena(const TreeNodeArena&) = delete;
    TreeNodeArena& operator=(const TreeNodeArena&) = delete;

    // Every node of a tree is made alike: the first size asked for is that
    // of the slots.
    void* Take(std::size_t size) {
        if (m_size == 0) m_size = (std::max(size, sizeof(void*)) + 15) / 16 * 16;
        if (size > m_size || kEachOnItsOwn) return ::operator new(size);
        if (m_free) {
            void* slot = m_free;
            m_free = *static_cast<void**>(slot);
            return slot;
        }
        if (m_used == kSlots) {
            m_blocks.push_back(::operator new(m_size * kSlots));
            m_used = 0;
        }
        return static_cast<char*>(m_blocks.back()) + m_size * m_used++;
    }
    void Give(void* slot, std::size_t size) {
        if (size > m_size || kEachOnItsOwn) {
            ::operator delete(slot);
            return;
        }
        *static_cast<void**>(slot) = m_free;
        m_free = slot;
    }

private:
    static constexpr std::size_t kSlots = 512;
    // Under AddressSanitizer each node has a heap block of its own, so that
    // a node read after it went is still reported.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kEachOnItsOwn = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kEachOnItsOwn = true;
#else
    static constexpr bool kEachOnItsOwn = false;
#endif
#else
    static constexpr bool kEachOnItsOwn = false;
#endif
    std::size_t m_size = 0;
    std::vector<void*> m_blocks;
    std::size_t m_used = kSlots;
    void* m_free = nullptr;
};

namespace {

// Hands the arena's slots to a node and its count, which keep the arena.
template <class T> struct ArenaAllocator {
    using value_type = T;
    std::shared_ptr<TreeNodeArena> arena;
    explicit ArenaAllocator(std::shared_ptr<TreeNodeArena> a) : arena(std::move(a)) {}
    template <class U> ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}
    T* allocate(std::size_t n) { return static_cast<T*>(arena->Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { arena->Give(p, n * sizeof(T)); }
    template <class U> bool operator==(const ArenaAllocator<U>& other) const {
        return arena == other.arena;
    }
};

} // namespace

// The rows the drawing widget shows: one column, each row a node of the tree,
// addressed by the node itself.
class TreeView::Model : public QAbstractItemModel {
public:
    explicit Model(TreeView& owner) : QAbstractItemModel(&owner), m_owner(owner) {}

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginMoveRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::changePersistentIndexList;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endMoveRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    using QAbstractItemModel::persistentIndexList;

    QModelIndex IndexOf(const TreeNode& node) const {
        return createIndex(node.Row(), 0, const_cast<TreeNode*>(&node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (column != 0 || row < 0 || parent.column() > 0) return {};
        const TreeNode& under = Under(parent);
        if (row >= static_cast<int>(under.m_children.size())) return {};
        return createIndex(row, 0, under.m_children[static_cast<std::size_t>(row)]);
    }

    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        const TreeNode* up = NodeAt(child)->m_parent;
        if (!up || up == m_owner.m_root.get()) return {};
        return IndexOf(*up);
    }

    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0) return 0;
        return static_cast<int>(Under(parent).m_children.size());
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    bool hasChildren(const QModelIndex& parent) const override {
        return parent.column() <= 0 && !Under(parent).m_children.empty();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return {};
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The drawing widget looks no further for a leaf's expanded state;
        // it asks again once the node has child nodes.
        if (NodeAt(index)->m_children.empty()) flags |= Qt::ItemNeverHasChildren;
        return flags;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const TreeNode& node = *NodeAt(index);
        switch (role) {
        case Qt::DisplayRole:
            return node.m_text;
        case Qt::DecorationRole:
            if (node.m_image > 0 && m_owner.m_images && node.m_image <= m_owner.m_images->Count())
                return m_owner.IconOf(node.m_image);
            return {};
        case Qt::BackgroundRole:
            return Brush(node.m_backBrush);
        case Qt::ForegroundRole:
            return Brush(node.m_foreBrush);
        case Qt::FontRole:
            if (node.m_bold) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
        }
    }

private:
    const TreeNode& Under(const QModelIndex& parent) const {
        return parent.isValid() ? *NodeAt(parent) : *m_owner.m_root;
    }
    QVariant Brush(int position) const {
        if (position < 0) return {};
        return m_owner.m_brushes[static_cast<std::size_t>(position)].brush;
    }

    TreeView& m_owner;
};

namespace {

// Draws each row as the style's item delegate does, with one difference: the
// text of the rows drawn lately is kept laid out (shaped) rather than laid out
// again, twice, on every paint, which on a tree of short rows is most of a
// paint.
//
// The style draws a row in this order: background and selection, picture,
// text, focus frame. Where the frame is not drawn, the row is the style's
// drawing of the same row without its text, with the text drawn over it as
// the style draws a text of one line: shortened with an ellipsis where it is
// wider than the text area (the area less the focus frame's margin each
// side), laid out in a line of the area's width, drawn from the area's left
// at the top of its height aligned in the area, in the text colour of the
// row's state, clipped to the row. That holds only where taking the text away
// moves nothing: a miss asks the style for the picture's and the text's
// places with and without the text and keeps the row on the style's own
// drawing where they differ. The style's own drawing also takes the row with
// the focus frame (drawn over the text), a text of more than one line or with
// variants, and a style sheet's style, which may draw the text its own way.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const Shaped* shaped = FastShape(opt, style);
        if (!shaped) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        QStyleOptionViewItem bare = opt;
        Bare(bare);
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        painter->save();
        const QRegion clip =
            painter->hasClipping() ? (painter->clipRegion() & opt.rect) : QRegion(opt.rect);
        painter->setClipRegion(clip);
        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        shaped->layout.draw(painter, opt.rect.topLeft() + shaped->offset);
        painter->restore();
    }

    // The style or the fonts changed: every row is laid out again.
    void Forget() { m_shaped.clear(); }

private:
    // A row's text laid out as the style lays it out, and where it is drawn
    // from the row's top left; no layout where the style's drawing is used.
    struct Shaped {
        QTextLayout layout;
        QPointF offset;
        bool fast = false;
    };
    // Everything the places of a row's picture and text depend on.
    struct Key {
        QString text;
        QFont font;
        QSize size;
        QSize decorationSize;
        int features = 0;
        int state = 0;
        int alignments = 0;
        int positions = 0;
        const QStyle* style = nullptr;
        bool operator==(const Key& other) const {
            return text == other.text && size == other.size &&
                   decorationSize == other.decorationSize && features == other.features &&
                   state == other.state && alignments == other.alignments &&
                   positions == other.positions && style == other.style && font == other.font;
        }
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.text, key.size.width(), key.size.height(), key.features,
                              key.state, key.font.bold(), key.font.pointSizeF());
        }
    };
    // Rows on a few screens: a tree scrolled back and forth finds its rows again.
    static constexpr int kKept = 256;

    static void Bare(QStyleOptionViewItem& opt) {
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
    }

    const Shaped* FastShape(const QStyleOptionViewItem& opt, const QStyle* style) const {
        if (opt.text.isEmpty() || !(opt.features & QStyleOptionViewItem::HasDisplay) ||
            (opt.features &
             (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator)) ||
            (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
            style->inherits("QStyleSheetStyle"))
            return nullptr;
        Key key{opt.text,
                opt.font,
                opt.rect.size(),
                opt.decorationSize,
                static_cast<int>(opt.features),
                static_cast<int>(opt.state),
                static_cast<int>(opt.displayAlignment) << 16 |
                    static_cast<int>(opt.decorationAlignment),
                static_cast<int>(opt.decorationPosition) << 8 |
                    static_cast<int>(opt.direction) << 4 |
                    static_cast<int>(opt.textElideMode) << 1 | (opt.showDecorationSelected ? 1 : 0),
                style};
        if (const Shaped* kept = m_shaped.object(key)) return kept->fast ? kept : nullptr;
        auto* shaped = new Shaped;
        Lay(opt, style, *shaped);
        const bool fast = shaped->fast;
        m_shaped.insert(key, shaped);
        return fast ? m_shaped.object(key) : nullptr;
    }

    // Lays the text out in lines of the width, one below the other.
    static void LayLines(QTextLayout& layout, int width) {
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
    }

    static void Lay(const QStyleOptionViewItem& opt, const QStyle* style, Shaped& shaped) {
        const QWidget* widget = opt.widget;
        QStyleOptionViewItem bare = opt;
        Bare(bare);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        if (text != style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget) ||
            style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget) !=
                style->subElementRect(QStyle::SE_ItemViewItemDecoration, &bare, widget))
            return;
        // A text of variants to choose from by width is shortened otherwise.
        if (opt.text.contains(QChar(0x9c))) return;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = text.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        // The whole text in one line, placed in the height of the area as
        // aligned, and shortened where it is wider than the area.
        QTextLayout whole(opt.text, opt.font);
        whole.setTextOption(textOption);
        LayLines(whole, area.width());
        if (whole.lineCount() != 1) return;
        const QTextLine line = whole.lineAt(0);
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 whole.boundingRect().size().toSize(), area);
        if (line.height() + placed.top() <= area.top()) return;
        const QString shown =
            line.naturalTextWidth() > area.width()
                ? QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, area.width())
                : opt.text;
        // Kept shaped after the layout: a layout otherwise lets its glyphs go
        // and shapes the text again when drawn.
        shaped.layout.setCacheEnabled(true);
        shaped.layout.setText(shown);
        shaped.layout.setFont(opt.font);
        shaped.layout.setTextOption(textOption);
        LayLines(shaped.layout, area.width());
        shaped.offset = QPointF(area.x(), placed.top()) - QPointF(opt.rect.topLeft());
        shaped.fast = true;
    }

    mutable QCache<Key, Shaped> m_shaped{kKept};
};

} // namespace

// The drawing widget: it draws the dotted tree lines with plus and minus boxes
// and turns its input into the tree's events.
class TreeView::DrawingWidget : public QTreeView {
public:
    explicit DrawingWidget(TreeView& owner) : QTreeView(&owner), m_owner(owner) {
        header()->hide();
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setAutoExpandDelay(-1);
        setItemDelegate(&m_rows);
    }

    // The layout the widget has pending, now.
    void LayOutIfPending() { executeDelayedItemsLayout(); }

    QRect HitRect(const QModelIndex& index) const {
        QRect rect = visualRect(index);
        const TreeNode& node = *NodeAt(index);
        int width = 2 * kIconTextGap;
        if (!index.data(Qt::DecorationRole).isNull()) width += iconSize().width() + kIconTextGap;
        QFont shown = font();
        shown.setBold(node.m_bold);
        width += QFontMetrics(shown).horizontalAdvance(node.m_text);
        rect.setWidth(width);
        return rect;
    }

protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override {
        const TreeNode* node = NodeAt(index);
        if (!node || !node->m_parent) return;
        const TreeNode* root = m_owner.m_root.get();
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Base));
        const int indent = indentation();
        const bool rootLines = rootIsDecorated();
        int depth = 0;
        for (const TreeNode* p = node->m_parent; p && p != root; p = p->m_parent)
            ++depth;
        auto columnLeft = [&](int level) {
            return rect.left() + (rootLines ? level : level - 1) * indent;
        };
        auto hasNextSibling = [](const TreeNode* n) {
            return n->Row() < static_cast<int>(n->m_parent->m_children.size()) - 1;
        };
        QPen pen(palette().color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        const int midY = rect.top() + rect.height() / 2;
        if (rootLines || depth > 0) {
            const int midX = columnLeft(depth) + indent / 2;
            const bool above = depth > 0 || node->Row() > 0;
            painter->drawLine(midX, above ? rect.top() : midY, midX,
                              hasNextSibling(node) ? rect.bottom() : midY);
            painter->drawLine(midX, midY, columnLeft(depth) + indent - 1, midY);
            if (!node->m_children.empty()) {
                const QRect box(midX - 4, midY - 4, 8, 8);
                painter->setPen(palette().color(QPalette::Dark));
                painter->fillRect(box, palette().color(QPalette::Base));
                painter->drawRect(box);
                painter->setPen(palette().color(QPalette::Text));
                painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
                if (!isExpanded(index))
                    painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
                painter->setPen(pen);
            }
        }
        int level = depth - 1;
        for (const TreeNode* ancestor = node->m_parent; ancestor && ancestor != root;
             ancestor = ancestor->m_parent, --level) {
            if ((rootLines || level > 0) && hasNextSibling(ancestor)) {
                const int x = columnLeft(level) + indent / 2;
                painter->drawLine(x, rect.top(), x, rect.bottom());
            }
        }
        painter->restore();
    }

    bool viewportEvent(QEvent* event) override {
        // A window shown in the middle of a build (a message) draws the
        // tree as it stands, and the pointer meets it so.
        m_owner.AttachBuilt();
        return QTreeView::viewportEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        const QModelIndex pressed = indexAt(pos);
        m_pressed = m_owner.NodeOf(pressed);
        m_pressedOnItem = pressed.isValid() && HitRect(pressed).contains(pos);
        // Only a press on a node's picture or text selects it; one on its
        // expand box (left of the node) expands or collapses; the blank
        // space right of a node and below the last one selects nothing.
        const bool onDecoration = pressed.isValid() && pos.x() < visualRect(pressed).left();
        if (m_pressedOnItem || onDecoration)
            QTreeView::mousePressEvent(event);
        else
            setFocus(Qt::MouseFocusReason);
        const QPointF twips = m_owner.ToTwips(viewport()->mapTo(&m_owner, pos));
        emit m_owner.MouseDown(KeyCodes::ButtonOf(event->button()),
                               KeyCodes::ShiftOf(event->modifiers()), twips.x(), twips.y());
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        QTreeView::mouseReleaseEvent(event);
        const QPointF twips = m_owner.ToTwips(viewport()->mapTo(&m_owner, pos));
        emit m_owner.MouseUp(KeyCodes::ButtonOf(event->button()),
                             KeyCodes::ShiftOf(event->modifiers()), twips.x(), twips.y());
        // The handlers above may have changed the tree: the press counts as
        // a click only on the node it began on, if that is still there.
        const TreeNodePtr released = m_owner.NodeOf(indexAt(pos));
        const bool click = event->button() == Qt::LeftButton && released &&
                           released == m_pressed.lock() && m_pressedOnItem;
        m_pressed.reset();
        if (click) emit m_owner.NodeClick(released);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        m_pressed.reset();
        QTreeView::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton) emit m_owner.DblClick();
    }

    void keyPressEvent(QKeyEvent* event) override {
        m_owner.AttachBuilt();
        const QModelIndex before = currentIndex();
        QTreeView::keyPressEvent(event);
        const QModelIndex after = currentIndex();
        if (after.isValid() && after != before) {
            if (auto node = m_owner.NodeOf(after)) emit m_owner.NodeClick(node);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        QTreeView::focusInEvent(event);
        emit m_owner.GotFocus();
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            m_rows.Forget();
        QTreeView::changeEvent(event);
    }

private:
    TreeView& m_owner;
    RowDelegate m_rows;
    std::weak_ptr<TreeNode> m_pressed;
    bool m_pressedOnItem = false;
};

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
void TreeNodes::Move(const TreeNodePtr& first, const TreeNodePtr& last, const TreeNodePtr& relative,
                     int relationship) {
    for (const TreeNodePtr& node : {first, last, relative})
        if (node && !node->IsRemoved() && node->Tree() != &m_tree)
            throw TreeError(controlerrors::ElementNotFound,
                            QStringLiteral("The node is not a node of this tree"));
    m_tree.MoveRun(first, last, relative, relationship);
}
void TreeNodes::MoveIndexes(int first, int count, int to) {
    m_tree.MoveIndexes(first, count, to);
}
void TreeNodes::Reorder(const std::vector<TreeNodePtr>& order) {
    m_tree.Reorder(order);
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

void TreeView::BeginAppearanceBatch() {
    ++m_appearanceBatch;
}

void TreeView::EndAppearanceBatch() {
    if (m_appearanceBatch == 0 || --m_appearanceBatch > 0) return;
    if (!std::exchange(m_appearanceChanged, false)) return;
    AllChanged();
}

void TreeView::Changed(const TreeNode& node) {
    if (m_held) return;
    if (m_appearanceBatch > 0) {
        m_appearanceChanged = true;
        return;
    }
    const QModelIndex index = IndexOf(&node);
    emit m_model->dataChanged(index, index);
}

void TreeView::AllChanged() {
    if (m_held) return;
    // Nothing but texts, pictures and colours changed: the rows keep their
    // places and heights, and drawing them again shows the new ones. The
    // model's range signal would have the drawing widget measure every row
    // of the range again, which on many thousand rows is most of the cost.
    m_widget->viewport()->update();
}

TreeView::TreeView(QWidget* parent) : QWidget(parent), m_nodes(*this) {
    struct Made : TreeNode {};
    m_root = std::make_shared<Made>();
    m_root->m_tree = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new Model(*this);
    m_widget = new DrawingWidget(*this);
    m_widget->setModel(m_model);
    layout->addWidget(m_widget);
    setFocusProxy(m_widget);
    setLineStyle(TreeLines);
    connect(m_widget, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { ItemExpanded(index, true); });
    connect(m_widget, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { ItemExpanded(index, false); });
}

TreeView::~TreeView() {
    // The drawing widget goes first, while the nodes its rows point at exist.
    delete m_widget;
    m_widget = nullptr;
    // Handles that outlive the tree must read as removed.
    for (auto& node : m_list)
        node->Detach();
    m_root->Detach();
}

QTreeView* TreeView::Widget() const {
    AttachBuilt();
    return m_widget;
}

void TreeView::BeginBuild() {
    if (m_building++ > 0) return;
    m_buildMayHold = true;
}

void TreeView::EndBuild() {
    if (m_building == 0 || --m_building > 0) return;
    AttachBuilt();
}

void TreeView::HoldForBuild() {
    if (m_held || !m_buildMayHold) return;
    m_currentBeforeBuild = NodeAt(m_widget->currentIndex());
    // Told as a change of layout rather than a reset: the drawing widget
    // keeps the expanded states of the nodes it knows, which a reset would
    // have it take again node by node.
    // The one column stays as it is, which the hint tells the header.
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_held = true;
}

void TreeView::TouchedWhileHeld(TreeNode* node) {
    if (m_held && node && node != m_root.get()) m_touchedWhileHeld.push_back(node);
}

void TreeView::AttachBuilt() const {
    auto& self = const_cast<TreeView&>(*this);
    self.m_buildMayHold = false;
    if (!m_held) return;
    self.m_held = false;
    TreeNode* const current = std::exchange(self.m_currentBeforeBuild, nullptr);
    // Every row the drawing widget holds on to goes to its node's place now,
    // or to none where the node went.
    const QModelIndexList from = m_model->persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const TreeNode* node = NodeAt(index);
        to.push_back(node && node->m_tree == this ? IndexOf(node) : QModelIndex());
    }
    m_model->changePersistentIndexList(from, to);
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The nodes it knew show as they did; each node built, or given other
    // child nodes or another expanded state meanwhile, shows expanded when
    // it has child nodes and is kept expanded, as it does when they are
    // added one by one. That is no expansion to tell.
    std::vector<TreeNode*> touched = std::move(self.m_touchedWhileHeld);
    self.m_touchedWhileHeld.clear();
    self.m_quietExpansion = true;
    for (TreeNode* node : touched) {
        if (node->m_tree != this || node->m_children.empty()) continue;
        const QModelIndex index = IndexOf(node);
        if (m_widget->isExpanded(index) != node->m_expanded)
            m_widget->setExpanded(index, node->m_expanded);
    }
    self.m_quietExpansion = false;
    // The selection and current row start afresh, as after a reset.
    m_widget->selectionModel()->reset();
    // Made current again without scrolling to it, which would unfold the
    // nodes above it.
    if (current) {
        const bool scrolls = m_widget->hasAutoScroll();
        m_widget->setAutoScroll(false);
        m_widget->setCurrentIndex(IndexOf(current));
        m_widget->setAutoScroll(scrolls);
    }
    // The rows it drew point at the nodes that went until it lays them out
    // again; then they go from memory.
    if (!m_goneWhileHeld.empty()) {
        m_widget->LayOutIfPending();
        self.m_goneWhileHeld.clear();
    }
}

void TreeView::CurrentLeaving(TreeNode* going) {
    TreeNode* const current = m_currentBeforeBuild;
    bool under = false;
    for (TreeNode* up = current; up && up != m_root.get() && !under; up = up->m_parent)
        under = up == going;
    if (!under) return;
    // A node below the one that goes is no longer current; the one that
    // goes hands over to the row after it, else to the row before, else to
    // its parent, else (a top-level node) to none.
    m_currentBeforeBuild = nullptr;
    if (current != going) return;
    const std::vector<TreeNode*>& siblings = going->m_parent->m_children;
    const auto row = static_cast<std::size_t>(going->Row());
    if (row + 1 < siblings.size())
        m_currentBeforeBuild = siblings[row + 1];
    else if (row > 0)
        m_currentBeforeBuild = siblings[row - 1];
    else if (going->m_parent != m_root.get())
        m_currentBeforeBuild = going->m_parent;
}

TreeNodePtr TreeView::NodeOf(const QModelIndex& index) const {
    TreeNode* node = index.isValid() && index.model() == m_model ? NodeAt(index) : nullptr;
    return node && node->m_tree == this ? node->shared_from_this() : nullptr;
}

QModelIndex TreeView::IndexOf(const TreeNode* node) const {
    if (!node || node == m_root.get()) return {};
    return m_model->IndexOf(*node);
}

std::pair<TreeNode*, std::size_t> TreeView::PlaceFor(TreeNode* anchor, int relationship) const {
    if (!anchor) return {m_root.get(), m_root->m_children.size()};
    switch (relationship) {
    case TreeNodes::Next:
        return {anchor->m_parent, static_cast<std::size_t>(anchor->Row()) + 1};
    case TreeNodes::Previous:
        return {anchor->m_parent, static_cast<std::size_t>(anchor->Row())};
    case TreeNodes::Child:
        return {anchor, anchor->m_children.size()};
    default:
        return {anchor->m_parent, anchor->m_parent->m_children.size()};
    }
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

    TreeNode* const anchor = relative.get();
    auto [parent, position] = PlaceFor(anchor, relationship);

    // The node and its handle's count in one allocation.
    struct Made : TreeNode {};
    if (!m_arena) m_arena = std::make_shared<TreeNodeArena>();
    TreeNodePtr node = std::allocate_shared<Made>(ArenaAllocator<Made>(m_arena));
    node->m_tree = this;
    node->m_key = key;
    node->m_text = text;
    node->m_image = image;

    HoldForBuild();
    const bool told = !m_held;
    if (told) {
        const int row = static_cast<int>(position);
        m_model->beginInsertRows(IndexOf(parent), row, row);
    }
    std::vector<TreeNode*>& siblings = parent->m_children;
    const bool appended = position == siblings.size();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), node.get());
    node->m_parent = parent;
    node->m_row = static_cast<int>(position);
    if (appended && parent->m_rowsKnown == node->m_row)
        ++parent->m_rowsKnown;
    else
        parent->m_rowsKnown = std::min(parent->m_rowsKnown, node->m_row);
    m_list.push_back(node);
    node->m_index = static_cast<int>(m_list.size());
    if (!key.isEmpty()) m_byKey.insert(key, node.get());
    TouchedWhileHeld(parent);
    if (told) {
        m_model->endInsertRows();
        if (parent != m_root.get() && siblings.size() == 1) ShowKeptExpansion(*parent);
    }
    return node;
}

void TreeView::ShowKeptExpansion(const TreeNode& node) {
    // The first child node of a node kept expanded shows it expanded, as it
    // would had the drawing widget known; that is no expansion to tell. The
    // drawing widget may also still hold the node expanded from child nodes
    // it had; that record would show the new ones unfolded.
    const QModelIndex index = IndexOf(&node);
    if (m_widget->isExpanded(index) == node.m_expanded) return;
    m_quietExpansion = true;
    m_widget->setExpanded(index, node.m_expanded);
    m_quietExpansion = false;
}

void TreeView::SetViewExpanded(const TreeNode& node, bool expanded) {
    m_widget->setExpanded(IndexOf(&node), expanded);
}

void TreeView::ScrollTo(const TreeNode& node) {
    AttachBuilt();
    // Every ancestor unfolds, from the nearest up, each telling its Expand.
    for (TreeNode* up = node.m_parent; up && up != m_root.get(); up = up->m_parent) {
        const QModelIndex index = IndexOf(up);
        if (!m_widget->isExpanded(index)) m_widget->expand(index);
    }
    m_widget->scrollTo(IndexOf(&node));
}

void TreeView::RemoveNode(const TreeNodePtr& node) {
    node->CheckAlive();
    RemoveNodes({node});
}

QStringList TreeView::RemoveNodes(const std::vector<TreeNodePtr>& nodes) {
    QStringList keys;
    std::vector<TreeNode*> tops;
    std::vector<TreeNodePtr> gone;
    // Where the nodes that go stand in the collection.
    std::vector<std::size_t> places;
    for (const TreeNodePtr& node : nodes) {
        if (!node || node->m_tree != this) continue;
        tops.push_back(node.get());
        std::vector<TreeNode*> pending{node.get()};
        while (!pending.empty()) {
            TreeNode* going = pending.back();
            pending.pop_back();
            // Listed before its ancestor: it and its descendants are counted.
            if (going->m_tree != this) continue;
            pending.insert(pending.end(), going->m_children.begin(), going->m_children.end());
            places.push_back(static_cast<std::size_t>(PositionOf(*going) - 1));
            if (!going->m_key.isEmpty()) {
                m_byKey.remove(going->m_key);
                keys << going->m_key;
            }
            going->m_tree = nullptr;
            gone.push_back(going->shared_from_this());
        }
    }
    if (tops.empty()) return keys;
    // A node listed before its ancestor goes with the ancestor.
    const auto underGoing = [this](const TreeNode* top) {
        for (const TreeNode* up = top->m_parent; up && up != m_root.get(); up = up->m_parent)
            if (up->m_tree != this) return true;
        return false;
    };
    tops.erase(std::remove_if(tops.begin(), tops.end(), underGoing), tops.end());

    HoldForBuild();
    if (m_held) {
        for (TreeNode* top : tops) {
            CurrentLeaving(top);
            TouchedWhileHeld(top->m_parent);
            std::vector<TreeNode*>& siblings = top->m_parent->m_children;
            const int row = top->Row();
            siblings.erase(siblings.begin() + row);
            top->m_parent->m_rowsKnown = std::min(top->m_parent->m_rowsKnown, row);
        }
    } else {
        RemoveRuns(tops);
    }
    // Closed up by the places of the nodes that go, without reading the
    // nodes that stay; those before the first that goes keep their places.
    std::sort(places.begin(), places.end());
    std::size_t to = places.front();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::size_t end = i + 1 < places.size() ? places[i + 1] : m_list.size();
        for (std::size_t from = places[i] + 1; from < end; ++from)
            m_list[to++] = std::move(m_list[from]);
    }
    m_list.resize(to);
    Renumber(places.front());
    for (const TreeNodePtr& node : gone)
        node->Detach();
    if (m_held)
        m_goneWhileHeld.insert(m_goneWhileHeld.end(), std::make_move_iterator(gone.begin()),
                               std::make_move_iterator(gone.end()));
    return keys;
}

void TreeView::RemoveRuns(const std::vector<TreeNode*>& tops) {
    // Each removal walks every persistent index of the drawing widget (one
    // per unfolded node with children): the nodes that stand next to each
    // other under one parent go in one removal rather than one by one. Taken
    // one by one from the first, the current node of such a run moves on to
    // the row after the run, else before it, else to the parent, as it does
    // when the run goes at once.
    struct Place {
        TreeNode* parent;
        int row;
    };
    std::vector<Place> places;
    places.reserve(tops.size());
    for (TreeNode* top : tops)
        places.push_back({top->m_parent, top->Row()});
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.parent != b.parent ? std::less<TreeNode*>()(a.parent, b.parent) : a.row < b.row;
    });
    // From the last run of each parent backwards, so that the rows of the
    // runs before stay where they were found.
    for (std::size_t end = places.size(); end > 0;) {
        std::size_t first = end - 1;
        while (first > 0 && places[first - 1].parent == places[first].parent &&
               places[first - 1].row + 1 == places[first].row)
            --first;
        TreeNode* parent = places[first].parent;
        const int row = places[first].row;
        const int count = static_cast<int>(end - first);
        m_model->beginRemoveRows(IndexOf(parent), row, row + count - 1);
        std::vector<TreeNode*>& siblings = parent->m_children;
        siblings.erase(siblings.begin() + row, siblings.begin() + row + count);
        parent->m_rowsKnown = std::min(parent->m_rowsKnown, row);
        m_model->endRemoveRows();
        end = first;
    }
}

void TreeView::MoveRun(const TreeNodePtr& first, const TreeNodePtr& last,
                       const TreeNodePtr& relative, int relationship) {
    if (!first || !last)
        throw TreeError(controlerrors::ElementNotFound, QStringLiteral("No node to move"));
    first->CheckAlive();
    last->CheckAlive();
    if (relative) relative->CheckAlive();
    if (relationship < TreeNodes::Last || relationship > TreeNodes::Child)
        throw TreeError(controlerrors::InvalidRelationship,
                        QStringLiteral("Invalid relationship: %1").arg(relationship));
    TreeNode* const from = first->m_parent;
    const int firstRow = first->Row();
    const int lastRow = last->Row();
    if (last->m_parent != from || lastRow < firstRow)
        throw TreeError(controlerrors::ElementNotFound,
                        QStringLiteral("The last node to move is no later sibling of the first"));
    const int count = lastRow - firstRow + 1;

    TreeNode* const anchor = relative.get();
    // The place among the new siblings as they stand before the move.
    auto [to, position] = PlaceFor(anchor, relationship);
    // A node cannot go under itself, nor beside itself.
    const auto moved = [&](const TreeNode* node) {
        return node->m_parent == from && node->Row() >= firstRow && node->Row() <= lastRow;
    };
    for (const TreeNode* up = anchor; up && up != m_root.get(); up = up->m_parent)
        if (moved(up))
            throw TreeError(controlerrors::WouldIntroduceCycle,
                            QStringLiteral("The node cannot be moved under or beside itself"));
    const int destination = static_cast<int>(position);
    // Where they stand already.
    if (to == from && destination >= firstRow && destination <= lastRow + 1) return;

    HoldForBuild();
    const bool told = !m_held;
    if (told) m_model->beginMoveRows(IndexOf(from), firstRow, lastRow, IndexOf(to), destination);
    std::vector<TreeNode*>& leaving = from->m_children;
    const auto begin = leaving.begin() + firstRow;
    std::vector<TreeNode*> run(begin, begin + count);
    leaving.erase(begin, begin + count);
    from->m_rowsKnown = std::min(from->m_rowsKnown, firstRow);
    int at = destination;
    if (to == from && at > lastRow) at -= count;
    std::vector<TreeNode*>& arriving = to->m_children;
    const bool appended = at == static_cast<int>(arriving.size());
    arriving.insert(arriving.begin() + at, run.begin(), run.end());
    // Each moved node's row is counted anew: the one it had was among its
    // old siblings.
    for (int i = 0; i < count; ++i) {
        run[static_cast<std::size_t>(i)]->m_parent = to;
        run[static_cast<std::size_t>(i)]->m_row = at + i;
    }
    if (appended && to->m_rowsKnown == at)
        to->m_rowsKnown = at + count;
    else
        to->m_rowsKnown = std::min(to->m_rowsKnown, at);
    TouchedWhileHeld(from);
    TouchedWhileHeld(to);
    if (told) {
        m_model->endMoveRows();
        if (to != m_root.get() && arriving.size() == run.size()) ShowKeptExpansion(*to);
    }
}

void TreeView::MoveIndexes(int first, int count, int to) {
    const int size = static_cast<int>(m_list.size());
    if (count < 0 || first < 1 || to < 1 || first + count - 1 > size || to + count - 1 > size)
        throw TreeError(controlerrors::IndexOutOfBounds,
                        QStringLiteral("Index out of bounds: nodes %1 to %2 of %3")
                            .arg(std::min(first, to))
                            .arg(std::max(first, to) + count - 1)
                            .arg(size));
    if (count == 0 || first == to) return;
    const auto at = [this](int index) { return m_list.begin() + (index - 1); };
    if (to < first)
        std::rotate(at(to), at(first), at(first + count));
    else
        std::rotate(at(first), at(first + count), at(to + count));
    Renumber(static_cast<std::size_t>(std::min(first, to) - 1));
}

void TreeView::Reorder(const std::vector<TreeNodePtr>& order) {
    // Each node of the tree once: as many as the tree has, each of this
    // tree, none twice.
    std::vector<char> seen(m_list.size(), 0);
    bool whole = order.size() == m_list.size();
    for (std::size_t i = 0; whole && i < order.size(); ++i) {
        const TreeNode* node = order[i].get();
        whole = node && node->m_tree == this;
        if (!whole) break;
        const auto at = static_cast<std::size_t>(PositionOf(*node) - 1);
        whole = !seen[at];
        seen[at] = 1;
    }
    if (!whole)
        throw TreeError(
            controlerrors::IndexOutOfBounds,
            QStringLiteral("The order does not hold each of the %1 nodes once").arg(m_list.size()));
    m_list = order;
    Renumber();
}

void TreeView::ClearNodes() {
    std::vector<TreeNodePtr> gone = std::move(m_list);
    m_list.clear();
    m_byKey.clear();
    HoldForBuild();
    const bool told = !m_held;
    if (told) m_model->beginResetModel();
    for (const TreeNodePtr& node : gone)
        node->Detach();
    m_root->m_children.clear();
    m_root->m_rowsKnown = 0;
    m_currentBeforeBuild = nullptr;
    if (told)
        m_model->endResetModel();
    else
        m_goneWhileHeld.insert(m_goneWhileHeld.end(), std::make_move_iterator(gone.begin()),
                               std::make_move_iterator(gone.end()));
}

void TreeView::Renumber(std::size_t from) {
    m_movedFrom = std::min(m_movedFrom, from);
}

int TreeView::PositionOf(const TreeNode& node) const {
    // A node that stands where its index says holds the right one.
    const auto at = static_cast<std::size_t>(node.m_index) - 1;
    if (at >= m_list.size() || m_list[at].get() != &node) NumberMoved();
    return node.m_index;
}

void TreeView::NumberMoved() const {
    for (std::size_t i = std::min(m_movedFrom, m_list.size()); i < m_list.size(); ++i)
        m_list[i]->m_index = static_cast<int>(i) + 1;
    m_movedFrom = SIZE_MAX;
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

const QIcon& TreeView::IconOf(int index) const {
    if (m_icons.size() < static_cast<std::size_t>(index))
        m_icons.resize(static_cast<std::size_t>(index));
    auto& [picture, icon] = m_icons[static_cast<std::size_t>(index) - 1];
    if (icon.isNull()) {
        picture = m_images->Item(index);
        icon = QIcon(picture.Pixmap());
    }
    return icon;
}

int TreeView::BrushOf(OleColor color, const QColor& shown) {
    for (std::size_t i = 0; i < m_brushes.size(); ++i)
        if (m_brushes[i].color == color && m_brushes[i].brush.color() == shown)
            return static_cast<int>(i);
    m_brushes.push_back({color, QBrush(shown)});
    return static_cast<int>(m_brushes.size()) - 1;
}

void TreeView::RefreshImages() {
    // The icons are made again from the list as it now stands when drawn.
    m_icons.clear();
    if (m_images && m_images->ImageWidth() > 0)
        m_widget->setIconSize(QSize(m_images->ImageWidth(), m_images->ImageHeight()));
    AllChanged();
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
    return NodeOf(m_widget->currentIndex());
}

void TreeView::setSelectedItem(const TreeNodePtr& node) {
    if (!node) {
        AttachBuilt();
        m_widget->setCurrentIndex(QModelIndex());
        return;
    }
    node->CheckAlive();
    AttachBuilt();
    if (node->m_tree != this)
        throw TreeError(controlerrors::ElementNotFound,
                        QStringLiteral("The node is not a node of this tree"));
    m_widget->setCurrentIndex(IndexOf(node.get()));
}

QPointF TreeView::ToTwips(const QPoint& widgetPos) const {
    return QPointF(Twips::FromPixelsX(widgetPos.x()), Twips::FromPixelsY(widgetPos.y()));
}

TreeNodePtr TreeView::HitTest(double x, double y) const {
    AttachBuilt();
    const QPoint pos =
        m_widget->viewport()->mapFrom(this, QPoint(Twips::ToPixelsX(x), Twips::ToPixelsY(y)));
    const QModelIndex index = m_widget->indexAt(pos);
    if (!index.isValid() || !m_widget->HitRect(index).contains(pos)) return nullptr;
    return NodeOf(index);
}

void TreeView::ItemExpanded(const QModelIndex& index, bool expanded) {
    TreeNode* own = index.isValid() ? NodeAt(index) : nullptr;
    if (!own || own->m_tree != this) return;
    own->m_expanded = expanded;
    // A node without child nodes only keeps the state for when it has some.
    if (own->m_children.empty() || m_quietExpansion) return;
    if (expanded)
        emit Expand(own->shared_from_this());
    else
        emit Collapse(own->shared_from_this());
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
