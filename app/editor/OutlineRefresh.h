#pragma once

#include "platform/controls/TreeNode.h"
#include "platform/xml/XmlNode.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct _xmlNode;

namespace korvel {

class FlexGrid;

// What the scan of one element's subtree found: states "0" and "1", and the
// last sibling it took in.
struct SubtreeScan {
    bool zero = false;
    bool one = false;
    xml::Node lastTaken;
};

// What the editor's outline refresh knows between and during its passes over
// tree and grid: the subtree scans of the pass that runs, the label widths of
// each grid font, and how far the labels and colours of the last build have
// been settled. The editor holds one; every pass reaches it through the
// editor, never through file-wide state.
class OutlineRefresh {
public:
    OutlineRefresh();
    ~OutlineRefresh();
    OutlineRefresh(const OutlineRefresh&) = delete;
    OutlineRefresh& operator=(const OutlineRefresh&) = delete;

    using ScanMap = std::unordered_map<const _xmlNode*, SubtreeScan>;

    // One pass over pictures (a batch, or a build with every scan made
    // beforehand): while it lives, the scans made are kept and a scan from
    // above takes a scanned subtree whole, so a pass costs its range once
    // rather than once per level. Only the newest pass is consulted. A pass
    // opened while another runs (a message box lets events run mid-build)
    // may follow a change of the document: the interrupted pass comes back
    // when the newer one ends, without what it knew before, so that an older
    // scan never wins over a newer state. The keys are the elements' nodes,
    // which cannot be freed and reused while a pass of their document runs
    // uninterrupted.
    class ScanPass {
    public:
        explicit ScanPass(OutlineRefresh& owner, ScanMap made = {});
        ~ScanPass();
        ScanPass(const ScanPass&) = delete;
        ScanPass& operator=(const ScanPass&) = delete;

        ScanMap& scans() { return m_scans; }

    private:
        friend class OutlineRefresh;
        OutlineRefresh& m_owner;
        ScanMap m_scans;
        ScanPass* m_outer;
        bool m_interrupted = false;
    };

    // While one lives, the nodes of the paragraphs the model takes away are
    // collected here rather than taken from tree and grid one by one: a
    // delete takes the whole lot away at its end, in one pass each. A batch
    // opened while another runs collects on its own, and the one before
    // collects again once it ends, also when it ends by an exception.
    class RemovalBatch {
    public:
        explicit RemovalBatch(OutlineRefresh& owner);
        ~RemovalBatch();
        RemovalBatch(const RemovalBatch&) = delete;
        RemovalBatch& operator=(const RemovalBatch&) = delete;

        // The nodes collected so far, in the order they came; the batch
        // keeps collecting into an empty list.
        std::vector<TreeNodePtr> take() { return std::exchange(m_nodes, {}); }

    private:
        friend class OutlineRefresh;
        OutlineRefresh& m_owner;
        RemovalBatch* m_outer;
        std::vector<TreeNodePtr> m_nodes;
    };
    // True when a batch runs and has taken the node; false when none runs
    // and the node is the caller's to take away now.
    bool collectRemoval(const TreeNodePtr& node);

    // The scan of the element's subtree, from the running pass where it has
    // one, else made now (and kept by the running pass).
    SubtreeScan scanOf(const xml::Node& element);
    // Every element's scan among the element's siblings, in one pass from the
    // end: a build asks for the picture of every shown paragraph, and
    // scanning each subtree on its own costs the document once per level.
    static ScanMap scanEverySubtree(const xml::Node& anyElement);
    // The scans of the running pass, or null between passes.
    const ScanMap* runningScans() const;
    // An element's Level as the pictures read it: as the model reads it
    // (its digits, with blanks around them and a sign allowed), 0 where the
    // model reads no number. The inclusion walk (Inclusion.cpp) reads the
    // leading digits alone. The two agree on plain digits, leading zeros and
    // trailing blanks, and differ on Levels that load all the same: one with
    // a blank or a sign before its digits is a deeper level here and 0 for
    // the walk. A toggle then leaves such a paragraph out of the subtree it
    // sets while the picture above it takes it in, and can show a mixed
    // state the toggle did not give.
    // Either reader serving both would change what such a document shows
    // (a picture, or which paragraphs a toggle sets), so each stays; the
    // toggle repaints by scanning wherever they may differ.
    static long PictureLevel(const QByteArray& bytes);

    // The blanks that indent a number label in the grid: count of them,
    // unless the label would then reach past the number column. Word wrap
    // would break the line after the blanks and show the label alone at the
    // cell's far left, so the indent gives way and the label stays on its one
    // line.
    long labelIndent(const FlexGrid& grid, long count, const QString& label);
    // A label's width in a font. A renumbering measures every row's label,
    // and the labels of a document repeat ("A.", "1.", "a." under each
    // parent): each is shaped once for each font it is shown in.
    int labelAdvance(const QFont& font, const QString& label);

    // False from a build until the first renumbering, and until the first
    // pass over every row's colour.
    bool numbersSettled = false;
    bool coloursSettled = false;
    // Nodes are being placed inside a built tree rather than after its end.
    bool placingMidTree = false;
    // Empty grid rows inserted ahead at the row the next paragraph placed
    // takes: each placed takes the first of them rather than inserting one.
    int rowsReady = 0;
    // A build starts: nothing of its labels and colours is settled yet.
    void built();
    // A build writes its labels for the grid's font and number column as
    // they are now; they are those a renumbering gives while the grid keeps
    // both.
    void labelsBuiltIn(const FlexGrid& grid);
    bool labelsAsBuilt(const FlexGrid& grid) const;

private:
    struct FontWidths;
    FontWidths& widthsFor(const QFont& font);
    static int advanceIn(FontWidths& widths, const QString& label);

    ScanPass* m_pass = nullptr;
    RemovalBatch* m_removals = nullptr;
    QFont m_builtFont;
    int m_builtRoom = -1;
    std::vector<std::unique_ptr<FontWidths>> m_fonts;
    FontWidths* m_lastFont = nullptr;
};

} // namespace korvel
