// Adding, inserting and deleting paragraphs from the context menu.
#include "app/editor/frmMain.h"

#include "app/core/Inclusion.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/OutlineRefresh.h"
#include "app/wizard/GuideOperations.h"
#include "platform/common/Error.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"

#include <QHash>
#include <algorithm>
#include <exception>
#include <unordered_set>

namespace korvel {

namespace {
const QString kRootID = QStringLiteral("P0");
constexpr OleColor kPendingBack = 0x00C0FFC0;
constexpr int kPendingHeight = 1800;

QString referenceOfRow(const FlexGrid& grid, int row) {
    return QStringLiteral("P") + QString::number(grid.RowData(row));
}

long levelValue(const QString& level) {
    return fnParagraphLevelValue(level);
}

// True when id lies below ancestorID in the paragraph tree.
bool isWithin(const QString& id, const QString& ancestorID) {
    std::shared_ptr<Paragraph> p = colParagraphs().Item(id);
    while (p && p->ID() != kRootID) {
        if (p->parentID() == ancestorID) return true;
        p = p->Parent();
    }
    return false;
}

TreeNodePtr nodeOf(const Paragraph& p) {
    return p.tvNode();
}

// A paragraph number is never given out twice and the highest is 32767.
constexpr long kLastParagraphNumber = 32767;
const QString kNoNumbersLeft =
    QStringLiteral("This document has no paragraph numbers left: every number up "
                   "to 32767 has been used, so no paragraph can be added to it.");
} // namespace

void frmMain::openPendingRow(int row, const QString& tag) {
    fgFlexGrid()->setCol(2);
    fgFlexGrid()->AddItem(QStringLiteral("\tNew Paragraph"), row);
    fgFlexGrid()->setRowData(row, 0);
    fgFlexGrid()->setRow(row);
    fgFlexGrid()->setRowHeight(row, kPendingHeight);
    txBox()->setWidth(fgFlexGrid()->CellWidth());
    txBox()->setLeft(fgFlexGrid()->Left() + fgFlexGrid()->CellLeft());
    txBox()->setTop(fgFlexGrid()->Top() + fgFlexGrid()->CellTop());
    txBox()->setHeight(kPendingHeight);
    txBox()->setText(QString());
    txBox()->setTag(tag);
    txBox()->setBackColor(kPendingBack);
    txBox()->show();
    txBox()->raise();
    txBox()->SetFocus();
    fgFlexGrid()->setScrollBars(FlexGrid::ScrollNone);
}

void frmMain::AddParagraph_Click() {
    try {
        const int r = fgFlexGrid()->Row();
        const QString ref = referenceOfRow(*fgFlexGrid(), r);
        if (ref == kRootID) {
            InsertSubParagraph_Click();
            return;
        }
        // Told before the row opens, so that nothing is typed in vain.
        if (lMaxParagraphNumber >= kLastParagraphNumber) {
            MsgBox(kNoNumbersLeft);
            return;
        }
        bSaved = false;
        // The new paragraph follows the reference's own subtree in the document, so
        // its row goes before the first row that is not of that subtree. A deeper
        // level alone does not tell: the shown sub-paragraphs of a hidden paragraph
        // that follows are deeper, yet stand after the new one.
        int n = fgFlexGrid()->Rows();
        for (int row = r + 1; row < fgFlexGrid()->Rows(); ++row) {
            if (!isWithin(referenceOfRow(*fgFlexGrid(), row), ref)) {
                n = row;
                break;
            }
        }
        openPendingRow(n, QStringLiteral("+") + ref);
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

void frmMain::InsertSubParagraph_Click() {
    try {
        if (lMaxParagraphNumber >= kLastParagraphNumber) {
            MsgBox(kNoNumbersLeft);
            return;
        }
        bSaved = false;
        const int r = fgFlexGrid()->Row();
        const QString ref = referenceOfRow(*fgFlexGrid(), r);
        openPendingRow(r + 1, QStringLiteral("-") + ref);
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

std::shared_ptr<Paragraph> frmMain::fnAddaNewParagraphNode(const QString& InsertAfterID,
                                                           const QString& parentPID, bool nextLevel,
                                                           const QString& newText) {
    // Once the last number is used, nothing is made and the engineer is told why.
    if (lMaxParagraphNumber >= kLastParagraphNumber)
        throw Error(errors::Overflow, kNoNumbersLeft, QStringLiteral("frmMain"));
    // Whether the model read as built before, for the check after the add.
    const ModelEditNote note = fnNoteBeforeAdding();
    std::shared_ptr<Paragraph> ref = colParagraphs().Item(parentPID);
    const QString after = InsertAfterID.startsWith(QLatin1Char('P'))
                              ? InsertAfterID
                              : QStringLiteral("P") + InsertAfterID;
    xml::Node body = xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody"));

    xml::Node element;
    if (after != kRootID) {
        element = xmlDoc.nodeFromID(after).cloneNode(true);
    } else {
        element = xmlDoc.createElement(QStringLiteral("Paragraph"));
        for (const char* name : {"ID", "Selected", "Level"})
            element.setAttribute(QString::fromLatin1(name), QString());
        element.appendChild(xmlDoc.createElement(QStringLiteral("StyleName")));
        element.appendChild(xmlDoc.createElement(QStringLiteral("Text")));
        nextLevel = true;
    }
    // A copied element without StyleName or Text gets them, in the order the
    // document type declares them (StyleName first).
    if (element.selectSingleNode(QStringLiteral("StyleName")).isNull())
        element.insertBefore(xmlDoc.createElement(QStringLiteral("StyleName")),
                             element.firstChild());
    if (element.selectSingleNode(QStringLiteral("Text")).isNull())
        element.insertBefore(xmlDoc.createElement(QStringLiteral("Text")),
                             element.selectSingleNode(QStringLiteral("StyleName")).nextSibling());
    const QString id = QStringLiteral("P") + QString::number(lMaxParagraphNumber + 1);
    element.setAttribute(QStringLiteral("ID"), id);
    element.selectSingleNode(QStringLiteral("Text")).setText(newText);
    element.setAttribute(QStringLiteral("Selected"), ref->Selected());

    QString level;
    int how;
    if (nextLevel) {
        level = QString::number(std::min<long>(levelValue(ref->Level()) + 1, 9));
        how = TreeNodes::Child;
    } else {
        level = ref->Level();
        how = TreeNodes::Next;
    }
    element.setAttribute(QStringLiteral("Level"), level);
    element.selectSingleNode(QStringLiteral("StyleName"))
        .setText(QStringLiteral("Heading") + level);

    auto p = std::make_shared<Paragraph>();
    p->setID(id);
    p->setText(newText);
    p->setEdited(true);
    p->setLevel(level);
    p->setSelected(element.attributeText(QStringLiteral("Selected")));
    if (nextLevel) {
        p->setParentID(parentPID);
        ref->InsertChild(id);
    } else {
        p->setParentID(ref->parentID());
        ref->InsertSibling(id);
    }
    colParagraphs().Add(id, p);
    bSaved = false;

    // The element's place: first below its parent, or after the whole subtree
    // of the reference, hidden sub-paragraphs included.
    if (parentPID == kRootID && nextLevel) {
        xml::Node first = body.selectSingleNode(QStringLiteral("Paragraph"));
        body.insertBefore(element, first);
    } else if (nextLevel) {
        body.insertBefore(element, xmlDoc.nodeFromID(parentPID).nextSibling());
    } else {
        const xml::Node refElement = xmlDoc.nodeFromID(parentPID);
        const long refLevel = levelValue(refElement.attributeText(QStringLiteral("Level")));
        xml::Node next = refElement.nextSibling();
        while (!next.isNull() && levelValue(next.attributeText(QStringLiteral("Level"))) > refLevel)
            next = next.nextSibling();
        body.insertBefore(element, next);
    }
    fnNoteAdded(note, element, id);
    ++lMaxParagraphNumber;
    fnInserNewNodetoTreeView(*ref, *p, how);
    return p;
}

void frmMain::fnInserNewNodetoTreeView(Paragraph& parentP, Paragraph& newP, int how) {
    TreeNodePtr anchor = nodeOf(parentP);
    if (how == TreeNodes::Child && anchor && anchor->Children() > 0) {
        anchor = anchor->Child();
        how = TreeNodes::Previous;
    }
    TreeNodePtr node = tvTreeView()->Nodes().Add(anchor, how, newP.ID(), newP.Text());
    newP.setTvNode(node);
    node->setImage(fnGetNodeCheckImage(newP.ID()));
    node->setBackColor(fnGetNodeBackColor(newP.ID()));
}

void frmMain::DeleteParagraph_Click() {
    txBox()->hide();
    const int answer =
        MsgBox(QStringLiteral(
                   "Are you sure you want to delete this entire paragraph node from the document?"),
               // Enter on a question that destroys a whole branch must not say Yes.
               vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("Korvel"));
    if (answer != vbYes) return;
    bSaved = false;
    // Where the labels start to move: the sibling after the deleted paragraph.
    QString parentID;
    QString nextID;
    try {
        const QString id =
            QStringLiteral("P") + QString::number(fgFlexGrid()->RowData(fgFlexGrid()->Row()));
        if (colParagraphs().Exists(id)) {
            const auto p = colParagraphs().Item(id);
            parentID = p->parentID();
            const std::vector<QString> siblings = p->Parent()->Children().Keys();
            const auto at = std::find(siblings.begin(), siblings.end(), id);
            if (at != siblings.end() && at + 1 != siblings.end()) nextID = *(at + 1);
        }
    } catch (const std::exception&) {
        parentID.clear();
    }
    GuideOperations::RemovingParagraphs([&] {
        if (fnDeleteParagraphNode()) RefreshParagraphNumbers(parentID, nextID);
    });
}

bool frmMain::fnDeleteParagraphNode() {
    bool asBuilt = true;
    // Tree and grid show what a load of the document shows: where taking the
    // nodes away leaves something else, they are built again, keeping the
    // node the removal left selected.
    const auto rebuildUnlessAsBuilt = [&] {
        if (asBuilt) return;
        const TreeNodePtr selected = tvTreeView()->SelectedItem();
        rebuildShownParagraphs(selected && !selected->IsRemoved() ? selected->Key() : kRootID);
        // The build greys the rows that are not in; colours that were settled
        // are settled again, as after a toggle that builds tree and grid.
        if (m_refresh->coloursSettled) UpdateAllFGRowColors();
    };
    try {
        const long number = fgFlexGrid()->RowData(fgFlexGrid()->Row());
        if (number == 0) return false;
        const QString id = QStringLiteral("P") + QString::number(number);
        // The subtrees around its place change with it.
        const QStringList holders = pictureHoldersOfPlace(id);
        // The model removes deepest first; the tree and grid take the whole
        // lot at the end, also when the removal stopped half way.
        std::vector<TreeNodePtr> removed;
        std::exception_ptr failure;
        {
            OutlineRefresh::RemovalBatch batch(*m_refresh);
            // Whether the model read as built before, for the check after.
            const ModelEditNote note = fnNoteBeforeRemoving(id);
            try {
                if (oRootParagraph->Remove(id)) fnNoteRemoved(note);
            } catch (...) {
                failure = std::current_exception();
            }
            removed = batch.take();
        }
        std::reverse(removed.begin(), removed.end());
        try {
            asBuilt = removeShownNodes(removed, fgFlexGrid()->Row());
        } catch (const std::exception&) {
            asBuilt = false;
        }
        if (failure) {
            rebuildUnlessAsBuilt();
            std::rethrow_exception(failure);
        }
        bSaved = false;
        rebuildUnlessAsBuilt();
        const TreeNodePtr selected = tvTreeView()->SelectedItem();
        if (rereadUnlessAsBuilt(selected && !selected->IsRemoved() ? selected->Key() : kRootID))
            return true;
        RefreshTreeNodeCheckBoxes(holders);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void frmMain::RemoveParagraphFromFlexGridandTreeView(Paragraph& aPar) {
    TreeNodePtr node = nodeOf(aPar);
    aPar.setTvNode({});
    if (!node || node->IsRemoved()) return;
    if (!m_refresh->collectRemoval(node)) removeShownNodes({node});
}

bool frmMain::removeShownNodes(const std::vector<TreeNodePtr>& nodes, int row) {
    // A node can hold nodes of paragraphs that stay in the document (an
    // ancestor out by the questions puts them under the shown node before
    // it): those lose their node and their row here, and only a build
    // places them again.
    const QStringList keys = tvTreeView()->Nodes().Remove(nodes);
    if (keys.isEmpty()) return true;
    bool asBuilt = true;
    std::unordered_set<long> numbers;
    numbers.reserve(static_cast<std::size_t>(keys.size()));
    auto& paragraphs = colParagraphs();
    for (const QString& key : keys) {
        numbers.insert(key.mid(1).toLong());
        if (paragraphs.Exists(key)) {
            paragraphs.Item(key)->setTvNode({});
            asBuilt = false;
        }
    }
    FlexGrid& grid = *fgFlexGrid();
    const auto removed = [&](int r) { return r > 0 && numbers.count(grid.RowData(r)) > 0; };
    // Each paragraph has one row, and the rows of a subtree follow each other:
    // found from the given row, they go as one run. Number 0 is also that of
    // rows that stand for no paragraph.
    if (numbers.count(0) == 0) {
        int first = row >= 0 && row < grid.Rows() && removed(row) ? row : -1;
        for (int r = 1; first < 0 && r < grid.Rows(); ++r)
            if (removed(r)) first = r;
        if (first < 0) return asBuilt;
        while (removed(first - 1))
            --first;
        int end = first + 1;
        while (end < grid.Rows() && removed(end))
            ++end;
        if (static_cast<std::size_t>(end - first) == numbers.size()) {
            grid.RemoveItems(first, end - first);
            // A build places each node after the one before it: the first
            // node after the gap decides where all later ones go.
            return asBuilt && placedAsBuilt(first);
        }
    }
    grid.RemoveItems(removed);
    return false;
}

bool frmMain::placedAsBuilt(int row) {
    FlexGrid& grid = *fgFlexGrid();
    if (row < 1 || row >= grid.Rows()) return true;
    auto& paragraphs = colParagraphs();
    const QString beforeID = referenceOfRow(grid, row - 1);
    const QString id = referenceOfRow(grid, row);
    if (!paragraphs.Exists(beforeID) || !paragraphs.Exists(id)) return false;
    const TreeNodePtr before = nodeOf(*paragraphs.Item(beforeID));
    const TreeNodePtr node = nodeOf(*paragraphs.Item(id));
    if (!before || !node || before->IsRemoved() || node->IsRemoved()) return false;
    // The build's rule: the same level as the node before goes beside it, a
    // deeper one under it, a higher one beside the ancestor as many steps up
    // as the levels differ.
    const long beforeLevel = static_cast<int>(levelValue(paragraphs.Item(beforeID)->Level()));
    const long level = levelValue(paragraphs.Item(id)->Level());
    TreeNodePtr parent;
    if (level == beforeLevel)
        parent = before->Parent();
    else if (level > beforeLevel)
        parent = before;
    else
        parent = fnGetAncestorNodeIndex(before, beforeLevel - level)->Parent();
    return node->Parent() == parent;
}

void frmMain::newRootParagraph() {
    fnForgetModelAsBuilt();
    ClearParagraphCollection();
    auto root = std::make_shared<Paragraph>();
    root->setID(kRootID);
    root->setLevel(QStringLiteral("0"));
    root->setSelected(QStringLiteral("1"));
    root->setParentID(kRootID);
    oRootParagraph = root;
    colParagraphs().Add(kRootID, root);
}

bool frmMain::rereadUnlessAsBuilt(const QString& select) {
    const xml::Node first =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph"));
    if (fnModelReadsAsBuiltAfterEdit(first)) return false;
    // Edited lives in the model until a save writes it to the elements.
    QHash<QString, bool> edited;
    for (const auto& [id, p] : colParagraphs())
        edited.insert(id, p->Edited());
    newRootParagraph();
    try {
        xml::Node run = first;
        oRootParagraph->AddChildren(run);
    } catch (const std::exception&) {
        // What was built stays, as after a load that stopped.
    }
    for (const auto& [id, p] : colParagraphs())
        if (const auto known = edited.constFind(id); known != edited.constEnd())
            p->setEdited(*known);
    rebuildShownAndSettle(select);
    return true;
}

void frmMain::rebuildShownAndSettle(const QString& select) {
    rebuildShownParagraphs(select);
    // The build greys the rows that are not in; pictures and colours that
    // were settled are settled again, as after a toggle that builds anew.
    RefreshTreeNodeCheckBoxes();
    if (m_refresh->coloursSettled) UpdateAllFGRowColors();
}

void frmMain::UpdateTextinFlexGrid(const QString& ParagraphID) {
    if (ParagraphID.size() < 2) return;
    const int r = fgFlexGrid()->FindRowData(ParagraphID.mid(1).toLong());
    if (r < 0) return;
    fgFlexGrid()->setRow(r);
    fgFlexGrid()->setCol(2);
    const auto paragraph = colParagraphs().Item(ParagraphID);
    paragraph->setText(channelText());
    fgFlexGrid()->setText(paragraph->Text());
    bSaved = false;
}

} // namespace korvel
