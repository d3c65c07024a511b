#include "platform/common/Picture.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/TreeView.h"

#include "PixelsAround.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

using korvel::TreeNodePtr;
using korvel::TreeNodes;
using korvel::TreeView;

namespace {

// A picture with soft edges and a transparent corner, so that the drawn
// picture shows how it was blended with what lies under it.
QPixmap Picture(QColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    return pixmap;
}

// An outline like the editor's: the document above numbered paragraphs on
// five levels, some bold, some red (not included) or grey (left out by the
// questions), with pictures and one without, a long text and a folded node.
struct Outline {
    std::unique_ptr<TreeView> tree = std::make_unique<TreeView>();
    korvel::ImageList images;
    TreeNodePtr selected;
    TreeNodePtr folded;

    explicit Outline(int width) {
        images.Add(korvel::Picture::FromPixmap(Picture(Qt::white)));
        images.Add(korvel::Picture::FromPixmap(Picture(QColor(0, 160, 0))));
        images.Add(korvel::Picture::FromPixmap(Picture(Qt::red)));
        tree->setImageList(&images);
        tree->setLineStyle(TreeView::RootLines);
        TreeNodes& nodes = tree->Nodes();
        const TreeNodePtr root = nodes.Add("R", "Fire alarm panel.kv3Doc", 1);
        root->setBold(true);
        TreeNodePtr parent = root;
        for (int i = 1; i <= 24; ++i) {
            const int level = i % 5;
            TreeNodePtr node = nodes.Add(
                level == 0 ? root : parent, TreeNodes::Child, QStringLiteral("P%1").arg(i),
                QStringLiteral("1.%1.%2  Paragraph %1 shall be installed").arg(i).arg(level),
                i % 7 == 3 ? 0 : 2 + i % 2);
            if (i % 4 == 1) node->setForeColor(0x0000FF);
            if (i % 6 == 2) node->setForeColor(0x808080);
            if (i % 9 == 4) node->setBold(true);
            if (i % 8 == 5) node->setBackColor(0xC0FFFF);
            node->setExpanded(true);
            parent = level == 0 ? root : node;
            if (i == 6) selected = node;
            if (i == 17) folded = node;
        }
        nodes.Add(root, TreeNodes::Child, "LONG",
                  "9.9.9  A paragraph whose text is far longer than the tree is wide, so that "
                  "the end of it is cut off with an ellipsis",
                  2);
        nodes.Add(folded, TreeNodes::Child, "F1", "hidden below a folded node", 2);
        root->setExpanded(true);
        folded->setExpanded(false);
        tree->resize(width, 520);
        tree->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        tree->setSelectedItem(selected);
    }
};

using korvel::testing::DifferentPixels;
using korvel::testing::RenderedAt;

// The tree keeps the laid-out text of the rows it drew; its rows must look
// exactly as the style's own item drawing draws them, the first time a row
// is drawn and when it is drawn again from what was kept.
TEST(ControlsTreeViewDrawing, RowsLookAsTheStyleDrawsThemPixelForPixel) {
    struct Case {
        const char* name;
        int width;
        bool focused;
        qreal ratio;
    };
    const Case cases[] = {
        {"wide", 420, false, 1},
        {"wide focused", 420, true, 1},
        {"narrow, cut off", 180, false, 1},
        {"narrow focused", 180, true, 1},
        {"wide at 2x", 420, false, 2},
        {"narrow focused at 2x", 180, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outline outline(c.width);
        QTreeView& view = *outline.tree->Widget();
        if (c.focused) {
            view.activateWindow();
            view.setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(view.hasFocus());
        }
        QAbstractItemDelegate* own = view.itemDelegate();
        const QImage first = RenderedAt(view, c.ratio);
        const QImage again = RenderedAt(view, c.ratio);
        QStyledItemDelegate styles;
        view.setItemDelegate(&styles);
        const QImage expected = RenderedAt(view, c.ratio);
        view.setItemDelegate(own);
        EXPECT_EQ(DifferentPixels(first, expected), 0);
        EXPECT_EQ(DifferentPixels(again, expected), 0);
        if (DifferentPixels(again, expected) != 0) {
            expected.save(QStringLiteral("/tmp/tree-style-%1.png").arg(c.name));
            again.save(QStringLiteral("/tmp/tree-kept-%1.png").arg(c.name));
        }
        // The selection moved and a node unfolded: the rows whose state
        // changed are drawn as the style draws them too.
        outline.tree->setSelectedItem(outline.tree->Nodes().Item("LONG"));
        outline.folded->setExpanded(true);
        QApplication::processEvents();
        const QImage moved = RenderedAt(view, c.ratio);
        view.setItemDelegate(&styles);
        const QImage movedExpected = RenderedAt(view, c.ratio);
        view.setItemDelegate(own);
        EXPECT_EQ(DifferentPixels(moved, movedExpected), 0);
    }
}

} // namespace
