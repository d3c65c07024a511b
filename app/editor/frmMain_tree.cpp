// Loading the document into the paragraph model, the tree and the grid, and
// keeping their pictures, colours and numbers up to date.
#include "app/editor/frmMain.h"

#include "app/editor/SplitterBar.h"
#include "platform/controls/ImageList.h"

#include "app/core/Inclusion.h"
#include "app/core/KorvelMasterFormats.h"
#include "app/core/LevelFormat.h"
#include "app/core/ModuleState.h"
#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "app/editor/EditorLayout.h"
#include "app/editor/EditorPictures.h"
#include "app/editor/OutlineRefresh.h"
#include "app/wizard/GuideOperations.h"
#include "platform/common/AppPath.h"
#include "platform/common/Digits.h"
#include "platform/common/Error.h"
#include "platform/common/Twips.h"
#include "platform/common/XmlText.h"
#include "platform/controls/FlexGrid.h"
#include "platform/controls/RedrawOff.h"
#include "platform/controls/RichTextBox.h"
#include "platform/controls/TreeView.h"
#include "platform/dialogs/MsgBox.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStringBuilder>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <libxml/tree.h>

namespace korvel {

namespace {

const QString kRootID = QStringLiteral("P0");
constexpr OleColor kEditedBack = 0x0000FFFF;
constexpr OleColor kPlainBack = 0x00FFFFFF;
constexpr OleColor kBuiltGrey = 0x00808080;

TreeNodePtr nodeOf(const Paragraph& p) {
    return p.tvNode();
}

// The label behind count blanks. A tree and a grid of many thousand rows
// keep these, so each is allocated at its exact size (as the node texts,
// built with %), and a label without blanks is shared.
QString behindBlanks(long count, const QString& label) {
    if (count <= 0) return label;
    QString out(static_cast<qsizetype>(count) + label.size(), QLatin1Char(' '));
    std::copy(label.begin(), label.end(), out.begin() + count);
    return out;
}

// "P" and the number: the ID a grid row's RowData names, made at its exact size.
QString paragraphIdOf(long number) {
    char16_t digits[24];
    char16_t* end = digits + std::size(digits);
    char16_t* at = end;
    // Written from the last digit; a negative number keeps its sign.
    unsigned long rest =
        number < 0 ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do {
        *--at = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (number < 0) *--at = u'-';
    *--at = u'P';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

// A node's text: its label, two blanks and the start of the paragraph's text
// (ShortText), in one piece.
QString nodeText(const QString& label, const QString& text) {
    if (text.isEmpty()) return label % QLatin1String("   ");
    const QStringView lead = LeadingCharacters(text, 30);
    if (lead.size() == text.size()) return label % QLatin1String("  ") % text;
    return label % QLatin1String("  ") % lead % QLatin1String("...");
}

// A number label in the grid stands this many blanks further in for each
// level below the first, as built and as renumbered alike.
constexpr long kBlanksPerLevel = 5;

// For each level 1 to 9, the levels whose numbers its labels take in: its
// pattern's "%" and the digit after it, as the numbering reads them (a
// character that is no digit names level 0). None where the formats cannot
// be read.
using LevelsNamed = std::array<std::array<bool, 10>, 10>;
std::optional<LevelsNamed> levelsNamedByLabels() {
    try {
        if (!oMasterFormats) return std::nullopt;
        const QString& format = oMasterFormats->SelectedFormat();
        LevelsNamed named{};
        for (long level = 1; level <= 9; ++level) {
            const QString& pattern = oMasterFormats->GetLevelFormat(format, level).numberFormat();
            for (qsizetype at = pattern.indexOf(QLatin1Char('%')); at >= 0;
                 at = pattern.indexOf(QLatin1Char('%'), at + 2)) {
                const QChar digit = at + 1 < pattern.size() ? pattern.at(at + 1) : QChar();
                named[static_cast<std::size_t>(level)]
                     [static_cast<std::size_t>(std::max(DigitValue(digit), 0L))] = true;
            }
        }
        return named;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QString frmMain::ShortText(const QString& text) {
    if (text.isEmpty()) return QStringLiteral(" ");
    // Thirty characters as the engineer counts them: a cut inside a pair or
    // before a combining mark would show a broken character.
    const QStringView lead = LeadingCharacters(text, 30);
    if (lead.size() == text.size()) return text;
    return lead % QLatin1String("...");
}

void frmMain::ClearParagraphCollection() {
    // In one go rather than key by key: the paragraphs go in the same order.
    colParagraphs().Clear();
    oRootParagraph.reset();
}

void frmMain::LoadMainForm() {
    GuideOperations::DocumentReplaced();
    try {
        newRootParagraph();

        statusPanel1()->setText(QStringLiteral("Loading..."));
        txBox()->hide();
        LayoutNow();
        if (!sXMLFilePath.isEmpty()) {
            LoadDocumentName();
            InitializeFlexGrid();
            InitTreeView(sDocumentName);
            LoadParagraphs();
            if (sDocumentFilePath.isEmpty())
                sDocumentFilePath = AppPath() + QLatin1Char('/') + sDefaultFileName;
            setWindowTitle(sDocumentFilePath);
            sXMLFilePath = sDocumentFilePath;
            statusPanel1()->setText(QStringLiteral("Editing Specification Template"));
        }
        if (tvTreeView()->Nodes().Count() > 0) {
            TreeNodePtr first = tvTreeView()->Nodes().Item(1);
            tvTreeView()->setSelectedItem(first);
            tvTreeView_NodeClick(first);
        }
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("LoadMainForm ") + DescribeError(e));
    }
}

void frmMain::LoadDocumentName() {
    const xml::Node name =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentProperties/Name"));
    sDocumentName = name.isNull() ? QStringLiteral("UnknownDocument") : name.text();
    lblTitle()[0]->setText(sDocumentName);
}

void frmMain::InitializeFlexGrid() {
    try {
        fgFlexGrid()->setColAlignment(1, FlexGrid::LeftTop);
        fgFlexGrid()->setColAlignment(2, FlexGrid::LeftTop);
        fgFlexGrid()->setWordWrap(true);
        fgFlexGrid()->setRowHeight(0, 300);
        lNextGridRow = 1;
        fgFlexGrid()->setRows(1);
        fgFlexGrid()->Clear();
        fgFlexGrid()->setRowData(0, 0);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("frmMain initialize fgflexgrid ") + DescribeError(e));
    }
}

void frmMain::InitTreeView(const QString& documentName) {
    // The old nodes go first: taking the image list repaints every node's
    // picture.
    tvTreeView()->Nodes().Clear();
    tvTreeView()->setLineStyle(TreeView::RootLines);
    tvTreeView()->setImageList(ImageList1());
    tvTreeView()->setIndentation(editorlayout::kTreeIndentation);
    TreeNodePtr node = tvTreeView()->Nodes().Add(kRootID, documentName, EditorPictures::Root);
    oRootParagraph->setTvNode(node);
    oRootParagraph->setText(documentName);
    node->setExpanded(true);
    lTreeLevel = 0;
    lTreeNodeIndex = node->Index();
}

// Tree nodes and grid rows for every shown paragraph, each node's picture
// taken from one pass over the document.
void frmMain::addShownParagraphs(const xml::Node& firstParagraph) {
    ParagraphNumberingCache numbering;
    m_refresh->labelsBuiltIn(*fgFlexGrid());
    const OutlineRefresh::ScanPass scans(*m_refresh,
                                         OutlineRefresh::scanEverySubtree(firstParagraph));
    tvTreeView()->BeginBuild();
    const auto done = qScopeGuard([this] { tvTreeView()->EndBuild(); });
    for (const QString& id : oRootParagraph->Children().Keys())
        fnGetParagraphNodeDetails(*colParagraphs().Item(id));
}

void frmMain::LoadParagraphs() {
    xml::Node first =
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph"));
    // The build moves its argument on to where it stopped.
    const xml::Node firstParagraph = first;
    // A paragraph that breaks the model ends the build; the paragraphs built
    // before it are still shown, then the failure is reported.
    std::exception_ptr failure;
    try {
        oRootParagraph->AddChildren(first);
    } catch (...) {
        failure = std::current_exception();
    }
    RedrawOff redrawOff(*fgFlexGrid(), true);
    m_refresh->built();
    m_boldNode.reset();
    addShownParagraphs(firstParagraph);
    redrawOff.end();
    if (failure) std::rethrow_exception(failure);
}

void frmMain::fnGetParagraphNodeDetails(Paragraph& top) {
    // Pre-order, with a stack of its own: outlines of any depth are walked
    // without deepening the call stack.
    std::vector<Paragraph*> stack{&top};
    while (!stack.empty()) {
        Paragraph* p = stack.back();
        stack.pop_back();
        try {
            lMaxParagraphNumber = std::max(lMaxParagraphNumber, long{p->Number()});
            if (fnIsParagraphShown(*p)) AddParagraphTreeNode(*p);
            const ParagraphChildren& children = p->Children();
            for (auto it = std::make_reverse_iterator(children.end());
                 it != std::make_reverse_iterator(children.begin()); ++it)
                stack.push_back(colParagraphs().Item(it->first).get());
        } catch (const std::exception& e) {
            // The rest of this paragraph's subtree is skipped; the walk goes on.
            MsgBox(DescribeError(e));
        }
    }
}

bool frmMain::fnIsParagraphShown(const Paragraph& p) {
    try {
        const QString two = QStringLiteral("2");
        return p.Selected() < two && p.Parent()->Selected() < two;
    } catch (const std::exception&) {
        return false;
    }
}

TreeNodePtr frmMain::fnGetAncestorNodeIndex(const TreeNodePtr& from, long steps) {
    TreeNodePtr node = from;
    for (long i = 0; i < steps && node; ++i) {
        TreeNodePtr parent = node->Parent();
        if (!parent) break;
        node = parent;
    }
    return node;
}

void frmMain::AddParagraphTreeNode(Paragraph& p) {
    try {
        const QString label = fnGetParagraphNumber(p);
        const QString text = label % QLatin1String("  ") % ShortText(p.Text());
        const long level = fnParagraphLevelValue(p.Level());
        const int image = fnGetNodeCheckImage(p.ID());
        TreeNodePtr cursor = tvTreeView()->Nodes().Item(lTreeNodeIndex);
        TreeNodes& nodes = tvTreeView()->Nodes();
        // A build adds each node after all others, where the last sibling is
        // the one just after the cursor; inside a tree that goes on after
        // the cursor, the node goes just after it, or before the cursor's
        // first child.
        const bool midTree = m_refresh->placingMidTree;
        const int beside = midTree ? TreeNodes::Next : TreeNodes::Last;
        TreeNodePtr node;
        if (level == lTreeLevel) {
            node = nodes.Add(cursor, beside, p.ID(), text, image);
        } else if (level > lTreeLevel) {
            if (midTree && cursor->Children() > 0)
                node = nodes.Add(cursor->Child(), TreeNodes::Previous, p.ID(), text, image);
            else
                node = nodes.Add(cursor, TreeNodes::Child, p.ID(), text, image);
            lTreeLevel = static_cast<int>(level);
        } else {
            TreeNodePtr reached = fnGetAncestorNodeIndex(cursor, lTreeLevel - level);
            node = nodes.Add(reached, beside, p.ID(), text, image);
            lTreeLevel = static_cast<int>(level);
        }
        p.setTvNode(node);
        node->setTag(label);
        node->setBackColor(fnGetNodeBackColor(p.ID()));
        node->setExpanded(true);
        lTreeNodeIndex = node->Index();
        AddParagraphToFlexGrid(p, label);
    } catch (const std::exception&) {
        // The placement of this paragraph ends; what was added stays.
    }
}

void frmMain::AddParagraphToFlexGrid(Paragraph& p, const QString& label) {
    try {
        const long level = fnParagraphLevelValue(p.Level());
        const QString indented = behindBlanks(
            m_refresh->labelIndent(*fgFlexGrid(), kBlanksPerLevel * (level - 1), label), label);
        const int row = lNextGridRow;
        // The cells take the texts themselves rather than pieces of one joined
        // line, so the text cell shares the model's copy of the paragraph text.
        if (m_refresh->rowsReady > 0)
            --m_refresh->rowsReady;
        else
            fgFlexGrid()->AddItem(QString(), row);
        fgFlexGrid()->setTextMatrix(row, 1, indented);
        fgFlexGrid()->setTextMatrix(row, 2, p.Text());
        fgFlexGrid()->setRowData(row, p.Number());
        RedrawOff redrawOff(*fgFlexGrid());
        fitNewRow(row);
        if (p.Selected() != QLatin1String("1")) {
            fgFlexGrid()->setRow(row);
            for (int col : {1, 2}) {
                fgFlexGrid()->setCol(col);
                fgFlexGrid()->setCellForeColor(kBuiltGrey);
            }
        }
        redrawOff.end();
        ++lNextGridRow;
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral(" populate flexgrid error ") + DescribeError(e));
    }
}

namespace {
bool hasBrackets(const xml::Node& element) {
    try {
        return element.childElement("Text").textContains('[');
    } catch (const std::exception&) {
        return false;
    }
}

int pictureOf(const SubtreeScan& scan, bool red) {
    if (scan.one && scan.zero) return red ? 7 : 3;
    if (scan.one) return red ? 6 : 2;
    if (scan.zero) return red ? 5 : 1;
    return 0;
}

void showNodeState(TreeNode& node, int picture, OleColor back) {
    if (node.BackColor() != back) node.setBackColor(back);
    if (node.Image() != picture) {
        node.setImage(picture);
        node.setForeColor(picture == 1 || picture == 5 ? Colors::InactiveBorder
                                                       : Colors::ButtonText);
    }
}

QString elementID(const xml::Node& element) {
    return QString::fromUtf8(element.attributeBytes("ID"));
}

const Paragraph* paragraphOfNumber(long number) {
    return colParagraphs().Item(paragraphIdOf(number)).get();
}

// The paragraphs by the numbers of their IDs, for a pass that looks up the
// paragraph of many rows while the collection stays as it is: one walk over
// the collection in place of a lookup by text for each row. The table holds
// the paragraphs whose ID is "P" and a number as paragraphIdOf writes it
// (no sign, no leading zero), which is the ID a lookup of that number
// finds; any other number is looked up by its ID, as before. The table is
// made at the first lookup; a paragraph added after that is looked up by
// its ID, and none may be taken away while the table is in use.
class ParagraphsByNumber {
public:
    // As paragraphOfNumber: Error 5 for a number no paragraph has.
    const Paragraph* item(long number) const {
        if (const Paragraph* p = held(number)) return p;
        return paragraphOfNumber(number);
    }
    // None for a number no paragraph has.
    const Paragraph* find(long number) const {
        if (const Paragraph* p = held(number)) return p;
        const std::shared_ptr<Paragraph>* found = colParagraphs().Find(paragraphIdOf(number));
        return found ? found->get() : nullptr;
    }

private:
    // Numbers above this are looked up by their ID (paragraph numbers stay
    // below 32768), so that the table stays small whatever the IDs.
    static constexpr long kLargest = 99999;
    // The first lookups go by ID: a pass that looks up a few paragraphs (a
    // renumbering after one add or delete) costs those alone, not a walk
    // over the whole collection.
    static constexpr int kByID = 16;
    static long numberOf(const QString& key) {
        const long number = NumberOfParagraphID(key);
        return number <= kLargest ? number : -1;
    }
    const Paragraph* held(long number) const {
        if (!m_made && m_byID < kByID) {
            ++m_byID;
            const std::shared_ptr<Paragraph>* found = colParagraphs().Find(paragraphIdOf(number));
            return found ? found->get() : nullptr;
        }
        if (!m_made) {
            m_made = true;
            for (const auto& [key, p] : colParagraphs()) {
                const long n = numberOf(key);
                if (n < 0) continue;
                const auto at = static_cast<std::size_t>(n);
                if (at >= m_table.size()) m_table.resize(at + 1, nullptr);
                m_table[at] = p.get();
            }
        }
        return number >= 0 && static_cast<std::size_t>(number) < m_table.size()
                   ? m_table[static_cast<std::size_t>(number)]
                   : nullptr;
    }
    mutable std::vector<const Paragraph*> m_table;
    mutable bool m_made = false;
    mutable int m_byID = 0;
};

// The first row of the grid whose RowData is a number, as FindRowData finds
// it, for a pass that looks up many numbers while the rows stay as they are:
// the rows are walked once, at the first lookup. Numbers from 0 up to the
// highest of them (up to kTabled) are found in the table; others are looked
// for row by row.
class FirstRows {
public:
    explicit FirstRows(const FlexGrid& grid) : m_grid(grid) {}
    int of(long number) const {
        if (number < 0 || number > kTabled) return m_grid.FindRowData(number);
        // The first lookups go row by row: a pass that looks up a few rows
        // costs those walks alone, each shorter than the table's two.
        if (!m_made && m_byWalk < kByWalk) {
            ++m_byWalk;
            return m_grid.FindRowData(number);
        }
        makeTable();
        return number < static_cast<long>(m_rows.size()) ? m_rows[static_cast<std::size_t>(number)]
                                                         : -1;
    }
    // The table made from the rows as they stand now, for a pass that asks
    // later where rows stood before it changed them.
    void makeTable() const {
        if (m_made) return;
        m_made = true;
        long highest = -1;
        for (int r = 0; r < m_grid.Rows(); ++r)
            if (const long held = m_grid.RowData(r); held <= kTabled)
                highest = std::max(highest, held);
        m_rows.assign(static_cast<std::size_t>(highest + 1), -1);
        m_more.assign(m_rows.size(), 0);
        for (int r = m_grid.Rows(); r-- > 0;) {
            const long held = m_grid.RowData(r);
            if (held < 0 || held > highest) continue;
            const auto at = static_cast<std::size_t>(held);
            if (m_rows[at] >= 0) m_more[at] = 1;
            m_rows[at] = r;
        }
    }
    // True when one row alone held the number as the table was made.
    bool alone(long number) const {
        makeTable();
        if (number < 0 || number > kTabled || of(number) < 0) return false;
        return !m_more[static_cast<std::size_t>(number)];
    }

private:
    // Above any paragraph number (they stay below 32768), so that the
    // table stays small whatever the rows hold.
    static constexpr long kTabled = 99999;
    static constexpr int kByWalk = 4;
    const FlexGrid& m_grid;
    mutable std::vector<int> m_rows;
    mutable std::vector<char> m_more;
    mutable bool m_made = false;
    mutable int m_byWalk = 0;
};
} // namespace

bool frmMain::fnHasBrackets(const QString& id) {
    try {
        return hasBrackets(xmlDoc.nodeFromID(id));
    } catch (const std::exception&) {
        return false;
    }
}

OleColor frmMain::fnGetNodeBackColor(const QString& id) {
    try {
        return colParagraphs().Item(id)->Edited() ? kEditedBack : kPlainBack;
    } catch (const std::exception&) {
        return kPlainBack;
    }
}

int frmMain::fnGetNodeCheckImage(const QString& id) {
    try {
        const xml::Node element = xmlDoc.nodeFromID(id);
        const SubtreeScan scan = m_refresh->scanOf(element);
        return pictureOf(scan, hasBrackets(element));
    } catch (const std::exception&) {
        return 0;
    }
}

void frmMain::ApplyNodeState(const TreeNodePtr& node, bool root) {
    if (root) {
        node->setImage(EditorPictures::Root);
        return;
    }
    const QString key = node->Key();
    showNodeState(*node, fnGetNodeCheckImage(key), fnGetNodeBackColor(key));
}

void frmMain::RefreshTreeNodeCheckBoxes(const QStringList& ids) {
    refreshPictures(ids, nullptr);
}

void frmMain::refreshPictures(const QStringList& ids, const InclusionReport* toggled) {
    OutlineRefresh::ScanMap scans;
    // A toggle gave its whole subtree one state: each paragraph of it holds
    // that state alone, and a scan from above takes the subtree whole.
    const bool included =
        toggled && toggled->changes.front().paragraph->Selected() == QLatin1String("1");
    if (toggled) {
        SubtreeScan& scan = scans[toggled->changes.front().element.raw()];
        scan.one = included;
        scan.zero = !included;
        scan.lastTaken = toggled->changes[toggled->subtree - 1].element;
    }
    const OutlineRefresh::ScanPass pass(*m_refresh, std::move(scans));
    tvTreeView()->BeginAppearanceBatch();
    const auto done = qScopeGuard([this] { tvTreeView()->EndAppearanceBatch(); });
    TreeNodes& nodes = tvTreeView()->Nodes();
    if (TreeNodePtr selected = tvTreeView()->SelectedItem()) ApplyNodeState(selected, false);
    if (nodes.Count() == 0) return;
    const TreeNodePtr root = nodes.Item(1);
    ApplyNodeState(root, true);
    if (toggled) {
        const SubtreeScan uniform{!included, included, {}};
        for (std::size_t i = 0; i < toggled->subtree; ++i) {
            const InclusionChange& c = toggled->changes[i];
            const TreeNodePtr& node = c.paragraph->tvNode();
            if (!node || node->IsRemoved() || node == root) continue;
            showNodeState(*node, pictureOf(uniform, hasBrackets(c.element)),
                          c.paragraph->Edited() ? kEditedBack : kPlainBack);
        }
    }
    auto& paragraphs = colParagraphs();
    for (const QString& id : ids) {
        if (!paragraphs.Exists(id)) continue;
        const TreeNodePtr& node = paragraphs.Item(id)->tvNode();
        if (node && !node->IsRemoved() && node != root) ApplyNodeState(node, false);
    }
}

namespace {

// The IDs of the elements before top whose pictures take in top, or (with
// wasSet) an element for which wasSet holds, the nearest first. An element's
// scan reaches the nearest such element after it when every element up to
// that one is deeper; lowest is the lowest level on the way (none: a node
// the scan cannot read lies on it). Levels here are read as the pictures read
// them, which may differ from the inclusion walks' reading, so the way goes
// to the start of the document.
QStringList picturesReaching(const xml::Node& top,
                             const std::function<bool(const _xmlNode*)>& wasSet) {
    // The walk reads the raw nodes: it passes every element before top.
    const auto readLevel = [](const _xmlNode* e) -> std::optional<long> {
        if (e->type != XML_ELEMENT_NODE) return std::nullopt;
        const std::optional<QByteArray> bytes = xml::attributeBytesOf(e, "Level");
        if (!bytes) return std::nullopt;
        return OutlineRefresh::PictureLevel(*bytes);
    };
    std::optional<long> lowest = readLevel(top.raw());
    QStringList ids;
    for (const _xmlNode* e = top.raw()->prev; e; e = e->prev) {
        if (!lowest && !wasSet) break;
        const std::optional<long> level = readLevel(e);
        const bool set = level && wasSet && wasSet(e);
        if (set || (level && lowest && *level < *lowest)) {
            // No ID, no node to repaint.
            if (const std::optional<QByteArray> id = xml::attributeBytesOf(e, "ID"))
                ids << QString::fromUtf8(*id);
        }
        if (set)
            lowest = level;
        else if (!level)
            lowest.reset();
        else if (lowest)
            lowest = std::min(*lowest, *level);
    }
    return ids;
}

// What picturesReaching(top, nullptr) gives, found in the model where it is
// known to read as built from a run whose Levels are plain digits of 1 or
// more (the pictures then read each Level as the build does), and nothing
// lies before the run: the walk back from top collects the nearest element
// before each one collected (top first) that is less deep, and it stops at
// no node of the run, all being elements with a Level.
// - A paragraph's parent, where it is not the root, is that element. The
//   build places a deeper element under the one before it, one as deep
//   beside it, and a higher one under the open paragraph one level above
//   its own; so a paragraph below the root lies deeper than its parent, and
//   so does everything under it. The elements between a parent and a child
//   of it are the parent's descendants, in document order; each is at least
//   as deep as the child: the first child comes right after its parent, one
//   placed beside the one before it is as deep as that one (which holds by
//   the same argument), and one placed higher sits under a parent exactly
//   one level above it, whose descendants all lie at least one deeper.
// - A paragraph under the root has no element before it that is less deep.
//   The root takes the first element at its own level, those as deep placed
//   beside it, and a level 1 after a climb; a level 1 under the root ends
//   the first ones, and every later one under the root is a level 1 too.
//   Before one of the first ones lie the first ones before it and their
//   descendants, deeper; before a level 1, no Level is below 1.
// So the walk collects the ancestors of top's paragraph, the root aside.
QStringList picturesAbove(const xml::Node& top) {
    const std::optional<ModelRunPlace> place = fnPlaceInRunAsBuilt(top.raw());
    if (!place || !place->first || place->first->prev) return picturesReaching(top, nullptr);
    auto& paragraphs = colParagraphs();
    QStringList ids;
    const Paragraph* at = place->paragraph;
    for (long steps = paragraphs.Count(); at->parentID() != kRootID; --steps) {
        const std::shared_ptr<Paragraph>* parent = paragraphs.Find(at->parentID());
        if (!parent || steps <= 0) return picturesReaching(top, nullptr);
        at = parent->get();
        ids << at->ID();
    }
    return ids;
}

} // namespace

QStringList frmMain::holdersBefore(const InclusionReport& report) {
    // The paragraphs above it that the toggle set: each starts the levels
    // afresh for the elements before it.
    std::vector<_xmlNode*> set;
    for (std::size_t i = report.subtree; i < report.changes.size(); ++i)
        set.push_back(report.changes[i].element.raw());
    std::sort(set.begin(), set.end());
    return picturesReaching(report.changes.front().element, [&set](const _xmlNode* e) {
        return std::binary_search(set.begin(), set.end(), e);
    });
}

QStringList frmMain::pictureHoldersOfPlace(const QString& id) {
    // An element added or taken away at this place changes the subtrees of
    // the element before it and of every element whose subtree reaches that
    // one, and no others.
    try {
        const xml::Node element = xmlDoc.nodeFromID(id);
        if (element.isNull()) return {};
        xml::Node before = element.previousSibling();
        while (!before.isNull() && before.nodeType() != xml::NODE_ELEMENT)
            before = before.previousSibling();
        if (before.isNull()) return {};
        QStringList ids{elementID(before)};
        ids << picturesAbove(before);
        return ids;
    } catch (const std::exception&) {
        return {};
    }
}

void frmMain::RefreshTreeNodeCheckBoxes() {
    tvTreeView()->BeginAppearanceBatch();
    const auto done = qScopeGuard([this] { tvTreeView()->EndAppearanceBatch(); });
    TreeNodes& nodes = tvTreeView()->Nodes();
    if (TreeNodePtr selected = tvTreeView()->SelectedItem()) ApplyNodeState(selected, false);
    if (nodes.Count() == 0) return;
    ApplyNodeState(nodes.Item(1), true);
    for (int i = 2; i <= nodes.Count(); ++i)
        ApplyNodeState(nodes.Item(i), false);
}

void frmMain::UpdateFGRowColor(int rowNumber) {
    fgFlexGrid()->setRow(rowNumber);
    int col = fgFlexGrid()->Col();
    recolourRow(rowNumber, col);
    fgFlexGrid()->setCol(col);
}

bool frmMain::recolourRow(int row, int& col) {
    return recolourRow(row, col, paragraphOfNumber(fgFlexGrid()->RowData(row)));
}

bool frmMain::recolourRow(int row, int& col, const Paragraph* p) {
    if (!p || p->Selected() == QLatin1String("2")) return false;
    const OleColor c =
        p->Selected() == QLatin1String("0") ? Colors::InactiveBorder : Colors::ButtonText;
    // The colour is compared in the column the pass stands in: after a row it
    // changed, that is column 1.
    if (fgFlexGrid()->CellForeColorAt(row, col) == c) return false;
    fgFlexGrid()->setCellForeColorAt(row, 2, c);
    fgFlexGrid()->setCellForeColorAt(row, 1, c);
    col = 1;
    return true;
}

void frmMain::recolourRows(const std::function<const Paragraph*(long)>& pick) {
    fgFlexGrid()->setCol(1);
    fgFlexGrid()->setCol(2);
    RedrawOff redrawOff(*fgFlexGrid());
    // The colours are set without moving the current cell through every row;
    // it ends where walking row by row left it.
    int col = 2;
    for (int r = 0; r < fgFlexGrid()->Rows(); ++r)
        if (const Paragraph* p = pick(fgFlexGrid()->RowData(r))) recolourRow(r, col, p);
    if (fgFlexGrid()->Rows() > 0) {
        fgFlexGrid()->setRow(fgFlexGrid()->Rows() - 1);
        fgFlexGrid()->setCol(col);
    }
    redrawOff.end();
}

void frmMain::UpdateAllFGRowColors() {
    const ParagraphsByNumber paragraphs;
    recolourRows([&paragraphs](long number) { return paragraphs.item(number); });
    m_refresh->coloursSettled = true;
}

void frmMain::renumberRow(int r, bool labelUnchanged) {
    const long number = fgFlexGrid()->RowData(r);
    std::shared_ptr<Paragraph> p = FindNumberedParagraph(number);
    // A row of no paragraph fails as the lookup by its ID fails.
    if (!p) p = colParagraphs().Item(paragraphIdOf(number));
    TreeNodePtr node = nodeOf(*p);
    if (!node || node->IsRemoved()) return;
    const QString label = labelUnchanged ? node->Tag() : fnGetParagraphNumber(*p);
    const long level = NumberingLevelValue(p->Level());
    const QString indented = behindBlanks(
        m_refresh->labelIndent(*fgFlexGrid(), kBlanksPerLevel * (level - 1), label), label);
    if (fgFlexGrid()->TextMatrix(r, 1) != indented) {
        fgFlexGrid()->setRow(r);
        fgFlexGrid()->setCol(1);
        fgFlexGrid()->setText(indented);
    }
    const QString text = nodeText(label, p->Text());
    if (node->Text() != text) node->setText(text);
    if (node->Tag() != label) node->setTag(label);
}

void frmMain::RefreshParagraphNumbers() {
    ParagraphNumberingCache numbering;
    RedrawOff redrawOff(*fgFlexGrid());
    // The header row stands for the root, the tree's first row, whose text
    // the tree measures for the height of every row: it is shown at once.
    int r = 0;
    if (fgFlexGrid()->Rows() > 0) renumberRow(r++);
    // The other node texts are drawn together once the pass ends. They are
    // texts only: the rows keep their places and their one height, so
    // drawing them once at the end shows what drawing each as it changes
    // shows.
    tvTreeView()->BeginAppearanceBatch();
    const auto drawn = qScopeGuard([this] { tvTreeView()->EndAppearanceBatch(); });
    for (; r < fgFlexGrid()->Rows(); ++r)
        renumberRow(r);
    redrawOff.end();
    m_refresh->numbersSettled = true;
}

void frmMain::RefreshParagraphNumbersForFormat(const QString& before) {
    // A label is its level's pattern with the labels of the levels it
    // names: where neither the level's pattern and style nor those of a
    // level it names differ between the two formats, the label stays.
    // Only settled labels and tree texts can be left as they are.
    std::array<bool, 10> moves{};
    bool any = false;
    bool all = true;
    try {
        const QString now = oMasterFormats->SelectedFormat();
        std::array<bool, 10> differs{};
        for (long level = 1; level <= 9; ++level) {
            const LevelFormat& a = oMasterFormats->GetLevelFormat(before, level);
            const LevelFormat& b = oMasterFormats->GetLevelFormat(now, level);
            differs[level] =
                a.numberFormat() != b.numberFormat() || a.numberStyle() != b.numberStyle();
        }
        for (long level = 1; level <= 9; ++level) {
            bool moved = differs[level];
            const QString& pattern = oMasterFormats->GetLevelFormat(now, level).numberFormat();
            for (qsizetype at = pattern.indexOf(QLatin1Char('%'));
                 at >= 0 && at + 1 < pattern.size(); at = pattern.indexOf(QLatin1Char('%'), at + 2))
                moved = moved || differs[std::max(DigitValue(pattern.at(at + 1)), 0L)];
            moves[level] = moved;
            any = any || moved;
            all = all && moved;
        }
    } catch (const std::exception&) {
        all = true;
    }
    if (all || !m_refresh->numbersSettled) {
        RefreshParagraphNumbers();
        return;
    }
    if (!any) return;
    ParagraphNumberingCache numbering;
    RedrawOff redrawOff(*fgFlexGrid());
    tvTreeView()->BeginAppearanceBatch();
    const auto drawn = qScopeGuard([this] { tvTreeView()->EndAppearanceBatch(); });
    for (int r = 0; r < fgFlexGrid()->Rows(); ++r) {
        const long number = fgFlexGrid()->RowData(r);
        if (number == 0) continue;
        const Paragraph* p = paragraphOfNumber(number);
        const long level = p ? fnParagraphLevelValue(p->Level()) : -1;
        if (level < 1 || level > 9 || moves[static_cast<std::size_t>(level)]) renumberRow(r);
    }
    redrawOff.end();
}

int frmMain::RefreshParagraphNumbers(const QString& parentID, const QString& fromChildID) {
    return RefreshParagraphNumbers(
        std::vector<std::pair<QString, QString>>{{parentID, fromChildID}});
}

int frmMain::RefreshParagraphNumbers(const std::vector<std::pair<QString, QString>>& places) {
    // Only the rows that can differ are rewritten. A build's labels are
    // those a renumbering gives while the grid keeps the font and number
    // column it was built with; after a change of either, the first
    // renumbering rewrites every row.
    auto& paragraphs = colParagraphs();
    const bool known = std::all_of(places.begin(), places.end(), [&paragraphs](const auto& place) {
        return paragraphs.Exists(place.first);
    });
    if (!known || (!m_refresh->numbersSettled && !m_refresh->labelsAsBuilt(*fgFlexGrid()))) {
        RefreshParagraphNumbers();
        return -1;
    }
    ParagraphNumberingCache numbering;
    RedrawOff redrawOff(*fgFlexGrid());
    if (!m_refresh->numbersSettled) {
        // The rows that stand for no paragraph (the header) take the root's
        // renumbered text once.
        for (int r = 0; r < fgFlexGrid()->Rows(); ++r)
            if (fgFlexGrid()->RowData(r) == 0) renumberRow(r, true);
        m_refresh->numbersSettled = true;
    }
    // The root's text is shown at once, the others' together at the end, as
    // in the full renumbering.
    tvTreeView()->BeginAppearanceBatch();
    const auto drawn = qScopeGuard([this] { tvTreeView()->EndAppearanceBatch(); });
    // The grid's rows and the paragraphs stay as they are while the labels
    // are rewritten: the first row of each number is found in one walk over
    // the rows, and each paragraph in one over the collection. Rewriting a
    // label moves the current cell, which commits an open edit (taking a
    // row away, or adding a paragraph): with the edit box shown each is
    // looked up where it stands.
    const bool tables = !txBox()->isVisible();
    const FlexGrid& grid = *fgFlexGrid();
    const FirstRows firstRows(grid);
    const auto rowOf = [&grid, &firstRows, tables](long number) {
        return tables ? firstRows.of(number) : grid.FindRowData(number);
    };
    const ParagraphsByNumber byNumber;
    const std::optional<LevelsNamed> named = levelsNamedByLabels();

    // The rows renumbered for each place so far, and the parent they were
    // renumbered for; the end of the last of them.
    struct Renumbered {
        int first;
        int end;
        QString parentID;
    };
    std::vector<Renumbered> done;
    int end = -1;
    for (const auto& [parentID, fromChildID] : places) {
        // The labels that move are those of the parent's children from the
        // changed place on, with everything under them: their rows follow
        // each other, from the first of them that has a row.
        const std::shared_ptr<Paragraph> parent = paragraphs.Item(parentID);
        const std::vector<QString> children = parent->Children().Keys();
        auto from = std::find(children.begin(), children.end(), fromChildID);
        int first = -1;
        std::vector<QString> pending(std::make_reverse_iterator(children.end()),
                                     std::make_reverse_iterator(from));
        while (!pending.empty() && first < 0) {
            const std::shared_ptr<Paragraph> p = paragraphs.Item(pending.back());
            pending.pop_back();
            if (p->tvNode() && !p->tvNode()->IsRemoved()) first = rowOf(p->Number());
            const std::vector<QString> keys = p->Children().Keys();
            pending.insert(pending.end(), keys.rbegin(), keys.rend());
        }
        const auto isUnder = [&](const Paragraph* p, const QString& ancestorID) {
            for (int steps = 0; steps < 64 && p->ID() != kRootID; ++steps) {
                if (p->parentID() == ancestorID) return true;
                p = paragraphs.Item(p->parentID()).get();
            }
            return false;
        };
        // A place whose first row lies among the rows renumbered for another
        // place has all its rows among them (the rows under a paragraph
        // follow each other), and their labels are already its own where it
        // has the same parent; or, while every row of a place is renumbered,
        // where its parent is one below that place's.
        const bool renumbered = std::any_of(done.begin(), done.end(), [&](const Renumbered& d) {
            return first >= d.first && first < d.end &&
                   (parentID == d.parentID || (!named && isUnder(parent.get(), d.parentID)));
        });
        if (renumbered) continue;
        const auto isUnderParent = [&](long number) {
            if (tables) {
                const Paragraph* p = byNumber.find(number);
                return p && isUnder(p, parentID);
            }
            const QString id = paragraphIdOf(number);
            return paragraphs.Exists(id) && isUnder(paragraphs.Item(id).get(), parentID);
        };
        int last = first;
        while (last >= 0 && last < fgFlexGrid()->Rows() &&
               isUnderParent(fgFlexGrid()->RowData(last)))
            ++last;
        // Of the parent's children only the numbers of those from the place
        // on move; a paragraph deeper under one of them takes a moved number
        // only where its level's pattern names that child's level. The
        // others keep their labels, as the rows after the place's do.
        const auto labelMoves = [&](long number) {
            if (!named) return true;
            try {
                const Paragraph* p = nullptr;
                if (tables) {
                    p = byNumber.find(number);
                } else if (const QString id = paragraphIdOf(number); paragraphs.Exists(id)) {
                    p = paragraphs.Item(id).get();
                }
                if (!p || p->parentID() == parentID) return true;
                const Paragraph* child = p;
                for (int steps = 0; steps < 64 && child->parentID() != parentID; ++steps) {
                    if (child->ID() == kRootID) return true;
                    child = paragraphs.Item(child->parentID()).get();
                }
                if (child->parentID() != parentID) return true;
                const long level = NumberingLevelValue(p->Level());
                const long childLevel = NumberingLevelValue(child->Level());
                if (level < 1 || level > 9 || childLevel < 0 || childLevel > 9) return true;
                return (
                    *named)[static_cast<std::size_t>(level)][static_cast<std::size_t>(childLevel)];
            } catch (const std::exception&) {
                return true;
            }
        };
        for (int r = first; r >= 0 && r < last; ++r)
            if (labelMoves(fgFlexGrid()->RowData(r))) renumberRow(r);
        done.push_back({first, last, parentID});
        end = last;
    }
    redrawOff.end();
    return end;
}

void frmMain::tvTreeView_MouseUp(int, int, double x, double y) {
    try {
        if (sngTreeMouseX == -1 && sngTreeMouseY == -1) return;
        TreeNodePtr a = tvTreeView()->HitTest(x, y);
        TreeNodePtr b = tvTreeView()->HitTest(x - 210, y);
        if (!a || b) return;
        ToggleInclusion(a->Key());
        bSaved = false;
    } catch (const std::exception& e) {
        MsgBox(DescribeError(e));
    }
}

void frmMain::ToggleInclusion(const QString& id) {
    InclusionReport report;
    ToggleParagraphSelection(id, &report);
    const std::vector<InclusionChange>& changes = report.changes;
    // A paragraph that was out by the questions comes back: it and the
    // paragraphs under it need nodes and rows, and the numbers of its
    // siblings move.
    const bool lifted = std::any_of(changes.begin(), changes.end(), [](const InclusionChange& c) {
        return !(c.before < QLatin1String("2"));
    });
    std::vector<long> added;
    const bool rebuilt = lifted && !showLiftedParagraphs(report, added);
    if (rebuilt) {
        rebuildShownParagraphs(id);
        RefreshTreeNodeCheckBoxes();
    } else if (changes.empty()) {
        RefreshTreeNodeCheckBoxes(QStringList{id} + DocumentAncestors(id));
    } else {
        // Only the toggled subtree and the paragraphs holding a paragraph the
        // toggle set can change picture. A subtree that is not plain goes from
        // its end backwards, so that each scan finds those of the paragraphs
        // under it already made.
        QStringList ids;
        if (!report.plain) {
            for (std::size_t i = report.subtree; i-- > 1;)
                ids << elementID(changes[i].element);
            ids << id;
        }
        // Where every level before it is plain, the paragraphs it sits under
        // are all that hold what it set.
        ids << (report.walked && report.plainBefore ? report.ancestors : holdersBefore(report));
        refreshPictures(ids, report.plain ? &report : nullptr);
    }
    update();
    if (rebuilt || !m_refresh->coloursSettled) {
        UpdateAllFGRowColors();
    } else if (report.plain && !lifted) {
        // Only the rows of the paragraphs the toggle set can change colour;
        // the current cell ends where the full pass leaves it. Their IDs are
        // "P" and their numbers, so a row's number finds its paragraph.
        std::vector<const Paragraph*> byNumber(32768, nullptr);
        for (const InclusionChange& c : changes)
            byNumber[static_cast<std::size_t>(c.number)] = c.paragraph;
        recolourRows([&byNumber](long number) {
            return number >= 0 && number < static_cast<long>(byNumber.size())
                       ? byNumber[static_cast<std::size_t>(number)]
                       : nullptr;
        });
    } else {
        // Rows built for the paragraphs that came back are greyed as a build
        // greys them, and take their colours here.
        std::unordered_set<long> numbers(added.begin(), added.end());
        for (const InclusionChange& c : changes)
            numbers.insert(elementID(c.element).mid(1).toLong());
        recolourRows([&numbers](long number) {
            return numbers.count(number) > 0 ? paragraphOfNumber(number) : nullptr;
        });
    }
    txBox()->hide();
}

namespace {

// The paragraph and every paragraph under it in the model, in outline order.
std::vector<Paragraph*> modelSubtree(Paragraph& top) {
    std::vector<Paragraph*> out;
    std::vector<Paragraph*> stack{&top};
    while (!stack.empty()) {
        Paragraph* p = stack.back();
        stack.pop_back();
        out.push_back(p);
        const ParagraphChildren& children = p->Children();
        for (auto it = std::make_reverse_iterator(children.end());
             it != std::make_reverse_iterator(children.begin()); ++it)
            stack.push_back(colParagraphs().Item(it->first).get());
    }
    return out;
}

bool hasLiveNode(const Paragraph& p) {
    return p.tvNode() && !p.tvNode()->IsRemoved();
}

} // namespace

bool frmMain::placeNodesAsBuilt(int first, int lastBuilt, const std::vector<TreeNodePtr>& built) {
    // A build places each node after the node of the row before it: as
    // deep again beside it, deeper as its first child, higher beside its
    // ancestor as many steps up as the levels differ. Walked from the first
    // row that changed, each node that stands elsewhere goes there with its
    // later siblings, which most often go the same way; each is placed again
    // when the walk reaches it.
    //
    // The walk ends where nothing after it can have moved: past the last
    // node built, with no node moved along with another and not yet reached,
    // and with every node above the last one placed (itself included) under
    // the parent it had before the walk. Every later node was placed by a
    // build after the same nodes with the same levels, and still stands
    // where that left it.
    FlexGrid& grid = *fgFlexGrid();
    TreeNodes& nodes = tvTreeView()->Nodes();
    if (first < 1 || first > grid.Rows()) return false;
    const auto slot = [](const TreeNodePtr& node) {
        return static_cast<std::size_t>(node->Index());
    };
    // By node index: built or moved here (changed); neither it nor a node
    // above it changed (clean); moved along with an earlier node and not
    // reached yet (ahead).
    std::vector<char> changed(static_cast<std::size_t>(nodes.Count()) + 1, 0);
    std::vector<char> clean(changed.size(), 1);
    std::vector<char> ahead(changed.size(), 0);
    int pending = 0;
    for (const TreeNodePtr& node : built)
        changed[slot(node)] = 1;
    const ParagraphsByNumber paragraphs;
    const auto nodeOfRow = [&grid, &paragraphs](int row) -> std::pair<TreeNodePtr, long> {
        const Paragraph* p = paragraphs.item(grid.RowData(row));
        if (!p || !hasLiveNode(*p)) return {};
        return {p->tvNode(), fnParagraphLevelValue(p->Level())};
    };
    auto [before, beforeLevel] = nodeOfRow(first - 1);
    if (!before) return false;
    for (int r = first; r < grid.Rows(); ++r) {
        if (r > lastBuilt && pending == 0 && clean[slot(before)]) break;
        auto [node, level] = nodeOfRow(r);
        if (!node) return false;
        TreeNodePtr after;
        if (level == beforeLevel)
            after = before;
        else if (level < beforeLevel)
            after = fnGetAncestorNodeIndex(before, beforeLevel - level);
        const TreeNodePtr firstChild = after ? TreeNodePtr() : before->Child();
        if (after ? after->Next() != node : firstChild != node) {
            const TreeNodePtr last = node->LastSibling();
            for (TreeNodePtr n = node; n != last;) {
                n = n->Next();
                if (!ahead[slot(n)]) ++pending;
                ahead[slot(n)] = 1;
            }
            if (after)
                nodes.Move(node, last, after, TreeNodes::Next);
            else if (firstChild)
                nodes.Move(node, last, firstChild, TreeNodes::Previous);
            else
                nodes.Move(node, last, before, TreeNodes::Child);
            changed[slot(node)] = 1;
        }
        if (ahead[slot(node)]) {
            ahead[slot(node)] = 0;
            --pending;
            changed[slot(node)] = 1;
        }
        const TreeNodePtr parent = node->Parent();
        clean[slot(node)] = !changed[slot(node)] && (!parent || clean[slot(parent)]);
        before = std::move(node);
        beforeLevel = level;
    }
    return true;
}

bool frmMain::showLiftedParagraphs(const InclusionReport& report, std::vector<long>& added) {
    // Where the toggle's outline is plain and the model reads the document
    // as built, a build walks the model in document order and places each
    // node after the one before it: the subtrees of the paragraphs that came
    // back are built again in their place, after the node shown before them.
    // Anything else builds tree and grid again.
    const std::vector<InclusionChange>& changes = report.changes;
    if (!report.plain || changes.empty() || report.subtree > changes.size()) return false;
    Paragraph* toggled = changes.front().paragraph;
    if (!hasLiveNode(*toggled)) return false;
    std::unordered_set<const Paragraph*> lifted;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].before < QLatin1String("2")) continue;
        if (i == 0 || i >= report.subtree) return false;
        lifted.insert(changes[i].paragraph);
    }
    auto& paragraphs = colParagraphs();
    try {
        // The paragraphs that came back with none above them that came back
        // too, in document order; each under the toggled one in the model.
        std::vector<Paragraph*> tops;
        for (std::size_t i = 1; i < report.subtree; ++i) {
            Paragraph* p = changes[i].paragraph;
            if (!lifted.count(p)) continue;
            bool under = false;
            bool top = true;
            const Paragraph* at = p;
            for (int steps = 0; steps < 64 && at->ID() != kRootID; ++steps) {
                at = paragraphs.Item(at->parentID()).get();
                if (at == toggled) {
                    under = true;
                    break;
                }
                if (lifted.count(at)) top = false;
            }
            if (!under) return false;
            if (top) tops.push_back(p);
        }
        TreeNodes& nodes = tvTreeView()->Nodes();
        FlexGrid& grid = *fgFlexGrid();
        const auto midTree = qScopeGuard(
            [this, was = m_refresh->placingMidTree] { m_refresh->placingMidTree = was; });
        m_refresh->placingMidTree = true;
        // A subtree to build again: its paragraphs and their numbers, the
        // nodes it has now, and the node shown before it with its row; none
        // where building it in place cannot give what a build gives.
        struct Region {
            std::vector<Paragraph*> subtree;
            std::unordered_set<long> numbers;
            std::vector<TreeNodePtr> old;
            const Paragraph* anchor = nullptr;
            int anchorRow = -1;
        };
        // Told before any changes, the rows of the anchors are found in one
        // walk over the rows.
        const FirstRows rowsBefore(grid);
        rowsBefore.makeTable();
        // The numbers of the subtrees built again so far, and the rows they
        // added less those they took away.
        std::unordered_set<long> rebuiltNumbers;
        int shift = 0;
        // The row of a number now. The subtrees are built in document order,
        // each after the rows of those before it: a row that one row alone
        // held, and that none of them built again, stands where it stood,
        // moved on by what they added. Anything else is looked for.
        const auto rowNow = [&](long number) {
            if (number > 0 && rebuiltNumbers.count(number) == 0 && rowsBefore.alone(number)) {
                const int guess = rowsBefore.of(number) + shift;
                if (guess >= 0 && guess < grid.Rows() && grid.RowData(guess) == number)
                    return guess;
            }
            return grid.FindRowData(number);
        };
        const auto regionOf = [&](Paragraph& top,
                                  const FirstRows* rows = nullptr) -> std::optional<Region> {
            Region region;
            region.subtree = modelSubtree(top);
            for (Paragraph* p : region.subtree) {
                region.numbers.insert(p->Number());
                if (hasLiveNode(*p)) region.old.push_back(p->tvNode());
            }
            // The node shown before the subtree: that of the nearest element
            // before it with one.
            for (xml::Node e = xmlDoc.nodeFromID(top.ID()).previousSibling();
                 !e.isNull() && !region.anchor; e = e.previousSibling()) {
                const QString id = elementID(e);
                if (paragraphs.Exists(id) && hasLiveNode(*paragraphs.Item(id)))
                    region.anchor = paragraphs.Item(id).get();
            }
            if (!region.anchor) return std::nullopt;
            region.anchorRow =
                rows ? rows->of(region.anchor->Number()) : rowNow(region.anchor->Number());
            if (region.anchorRow < 0) return std::nullopt;
            // The old nodes of the subtree hold nothing else, and their rows
            // follow the anchor's.
            for (std::size_t i = 0; i < region.old.size(); ++i) {
                const int r = region.anchorRow + 1 + static_cast<int>(i);
                if (r >= grid.Rows() || region.numbers.count(grid.RowData(r)) == 0)
                    return std::nullopt;
            }
            return region;
        };
        // Told for all of them before any changes; each is told again once
        // those before it are in place.
        for (Paragraph* top : tops)
            if (!regionOf(*top, &rowsBefore)) return false;
        // The rows from the first built on to the last; the nodes built.
        int firstBuilt = -1;
        int lastBuilt = -1;
        std::vector<TreeNodePtr> built;
        // The nodes of each subtree built, in the collection where a build
        // adds them: after the node of the anchor. They stay at the end of
        // the collection until every subtree is built, then all take their
        // places at once.
        struct Block {
            const TreeNode* anchor = nullptr;
            std::vector<TreeNodePtr> nodes;
        };
        std::vector<Block> blocks;
        // The model stays as the toggle left it while the subtrees are built.
        std::optional<ParagraphNumberingCache> numbering;
        numbering.emplace();
        // The nodes taken away, built and moved reach the drawing widget in
        // one piece at the end: told one by one, each walks every unfolded
        // node the widget keeps. The tree shows what telling each shows,
        // the current node goes where the widget moves it, and the widget
        // stays scrolled where it was.
        tvTreeView()->BeginBuild();
        const auto handedOver = qScopeGuard([this] { tvTreeView()->EndBuild(); });
        for (Paragraph* top : tops) {
            std::optional<Region> region = regionOf(*top);
            if (!region) return false;
            const std::vector<Paragraph*>& subtree = region->subtree;
            const std::unordered_set<long>& numbers = region->numbers;
            const std::vector<TreeNodePtr>& old = region->old;
            const Paragraph* anchor = region->anchor;
            const int anchorRow = region->anchorRow;
            for (const QString& key : nodes.Remove(old))
                if (!paragraphs.Exists(key) || numbers.count(paragraphs.Item(key)->Number()) == 0)
                    return false;
            for (Paragraph* p : subtree)
                p->setTvNode({});
            if (m_boldNode && m_boldNode->IsRemoved()) m_boldNode.reset();
            if (!old.empty()) grid.RemoveItems(anchorRow + 1, static_cast<int>(old.size()));

            lTreeNodeIndex = anchor->tvNode()->Index();
            lTreeLevel = static_cast<int>(fnParagraphLevelValue(anchor->Level()));
            lNextGridRow = anchorRow + 1;
            const int count = nodes.Count();
            {
                const OutlineRefresh::ScanPass scans(*m_refresh);
                RedrawOff redrawOff(grid);
                // The rows of the paragraphs that will be shown go in at once;
                // a paragraph whose placement fails leaves its row over, and
                // those left over go once the subtree is placed. An empty row
                // there differs from none only to what reads the grid while
                // it is placed: the grid itself (each row placed reads only
                // its own) and what the moves of its current cell commit,
                // which is nothing while no edit box is shown.
                const auto ready = qScopeGuard([this] { m_refresh->rowsReady = 0; });
                if (!txBox()->isVisible()) {
                    m_refresh->rowsReady = static_cast<int>(
                        std::count_if(subtree.begin(), subtree.end(), [this](const Paragraph* p) {
                            return fnIsParagraphShown(*p);
                        }));
                    grid.InsertItems(lNextGridRow, m_refresh->rowsReady);
                }
                fnGetParagraphNodeDetails(*top);
                if (m_refresh->rowsReady > 0) grid.RemoveItems(lNextGridRow, m_refresh->rowsReady);
                redrawOff.end();
            }
            // One node and one row for each paragraph shown; the nodes come
            // in the collection where a build adds them, after the anchor's.
            const int made = nodes.Count() - count;
            if (made != lNextGridRow - (anchorRow + 1)) return false;
            Block& block = blocks.emplace_back();
            block.anchor = anchor->tvNode().get();
            for (int i = count + 1; i <= count + made; ++i)
                block.nodes.push_back(nodes.Item(i));
            for (int r = anchorRow + 1; r < lNextGridRow; ++r) {
                added.push_back(grid.RowData(r));
                built.push_back(paragraphOfNumber(grid.RowData(r))->tvNode());
            }
            if (firstBuilt < 0) firstBuilt = anchorRow + 1;
            lastBuilt = lNextGridRow - 1;
            rebuiltNumbers.insert(numbers.begin(), numbers.end());
            shift += made - static_cast<int>(old.size());
        }
        numbering.reset();
        if (!blocks.empty()) {
            // Placed one after another, each block goes right after its
            // anchor, before the blocks placed there earlier; an anchor can
            // be a node of an earlier block, and none is taken away after
            // its block is built (it comes before the subtrees built later).
            std::unordered_map<const TreeNode*, std::vector<std::size_t>> byAnchor;
            std::unordered_set<const TreeNode*> inBlocks;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                byAnchor[blocks[b].anchor].push_back(b);
                for (const TreeNodePtr& node : blocks[b].nodes)
                    inBlocks.insert(node.get());
            }
            // Walked with a stack of what comes next, the next on top.
            std::vector<TreeNodePtr> pending;
            for (int i = nodes.Count(); i >= 1; --i)
                if (TreeNodePtr node = nodes.Item(i); !inBlocks.count(node.get()))
                    pending.push_back(std::move(node));
            std::vector<TreeNodePtr> order;
            order.reserve(static_cast<std::size_t>(nodes.Count()));
            while (!pending.empty()) {
                TreeNodePtr node = std::move(pending.back());
                pending.pop_back();
                const auto placed = byAnchor.find(node.get());
                order.push_back(std::move(node));
                if (placed == byAnchor.end()) continue;
                for (const std::size_t b : placed->second)
                    pending.insert(pending.end(), blocks[b].nodes.rbegin(), blocks[b].nodes.rend());
            }
            nodes.Reorder(order);
        }
        if (firstBuilt >= 0 && !placeNodesAsBuilt(firstBuilt, lastBuilt, built)) return false;
        // The places of the later siblings of each moved with it.
        std::vector<std::pair<QString, QString>> places;
        for (Paragraph* top : tops)
            places.emplace_back(top->parentID(), top->ID());
        RefreshParagraphNumbers(places);
    } catch (const std::exception&) {
        return false;
    }
    const TreeNodePtr node = toggled->tvNode();
    tvTreeView()->setSelectedItem(node);
    tvTreeView_NodeClick(node);
    return true;
}

void frmMain::rebuildShownParagraphs(const QString& select) {
    for (auto& entry : colParagraphs())
        entry.second->setTvNode({});
    InitializeFlexGrid();
    InitTreeView(sDocumentName);
    RedrawOff redrawOff(*fgFlexGrid(), true);
    m_boldNode.reset();
    addShownParagraphs(
        xmlDoc.documentElement().selectSingleNode(QStringLiteral("DocumentBody/Paragraph")));
    redrawOff.end();
    RefreshParagraphNumbers();
    TreeNodes& nodes = tvTreeView()->Nodes();
    const TreeNodePtr node = nodes.Exists(select) ? nodes.Item(select) : nodes.Item(1);
    tvTreeView()->setSelectedItem(node);
    tvTreeView_NodeClick(node);
}

} // namespace korvel
