#include "app/editor/OutlineRefresh.h"

#include "platform/common/Digits.h"
#include "platform/common/Twips.h"
#include "platform/controls/FlexGrid.h"

#include <QFontMetrics>
#include <algorithm>
#include <optional>

namespace korvel {

namespace {

long levelOf(const xml::Node& element) {
    return OutlineRefresh::PictureLevel(element.attributeBytes("Level"));
}

// Fonts a grid is shown in over a session are few; a long session that goes
// through many keeps the latest.
constexpr std::size_t kFontsKept = 8;
// Labels are short and repeat; a document of the most paragraphs has far
// fewer distinct ones than this.
constexpr qsizetype kLabelsKept = 100000;

} // namespace

struct OutlineRefresh::FontWidths {
    QFont font;
    int maxWidth = 0;
    int blank = 1;
    QHash<QString, int> widths;
};

long OutlineRefresh::PictureLevel(const QByteArray& bytes) {
    // Read from the bytes where they are plain digits, as nearly all are: the
    // scans read the level of every element they pass.
    if (const std::optional<long> value = PlainDigits(bytes, 9)) return *value;
    return QString::fromUtf8(bytes).toLong();
}

OutlineRefresh::OutlineRefresh() = default;
OutlineRefresh::~OutlineRefresh() = default;

OutlineRefresh::ScanPass::ScanPass(OutlineRefresh& owner, ScanMap made)
    : m_owner(owner), m_scans(std::move(made)), m_outer(owner.m_pass) {
    for (ScanPass* outer = m_outer; outer; outer = outer->m_outer)
        outer->m_interrupted = true;
    m_owner.m_pass = this;
}

OutlineRefresh::ScanPass::~ScanPass() {
    m_owner.m_pass = m_outer;
    if (m_outer && m_outer->m_interrupted) {
        m_outer->m_scans.clear();
        m_outer->m_interrupted = false;
    }
}

OutlineRefresh::RemovalBatch::RemovalBatch(OutlineRefresh& owner)
    : m_owner(owner), m_outer(owner.m_removals) {
    m_owner.m_removals = this;
}

OutlineRefresh::RemovalBatch::~RemovalBatch() {
    m_owner.m_removals = m_outer;
}

bool OutlineRefresh::collectRemoval(const TreeNodePtr& node) {
    if (!m_removals) return false;
    m_removals->m_nodes.push_back(node);
    return true;
}

const OutlineRefresh::ScanMap* OutlineRefresh::runningScans() const {
    return m_pass ? &m_pass->m_scans : nullptr;
}

SubtreeScan OutlineRefresh::scanOf(const xml::Node& e) {
    ScanMap* made = m_pass ? &m_pass->m_scans : nullptr;
    if (made)
        if (const auto it = made->find(e.raw()); it != made->end()) return it->second;
    SubtreeScan scan;
    const QByteArray selected = e.attributeBytes("Selected");
    scan.zero = selected == "0";
    scan.one = selected == "1";
    const long level = levelOf(e);
    const xml::Node last = e.parentNode().lastChild();
    xml::Node cur = e;
    while (cur != last && !(scan.zero && scan.one)) {
        cur = cur.nextSibling();
        if (levelOf(cur) <= level) break;
        if (made) {
            // Everything in a deeper element's scan lies deeper than this
            // element too, so it is taken in as it was found.
            if (auto it = made->find(cur.raw()); it != made->end()) {
                scan.zero = scan.zero || it->second.zero;
                scan.one = scan.one || it->second.one;
                cur = it->second.lastTaken;
                scan.lastTaken = cur;
                continue;
            }
        }
        const QByteArray s = cur.attributeBytes("Selected");
        if (s == "0")
            scan.zero = true;
        else if (s == "1")
            scan.one = true;
        scan.lastTaken = cur;
    }
    if (scan.lastTaken.isNull()) scan.lastTaken = e;
    if (made) (*made)[e.raw()] = scan;
    return scan;
}

OutlineRefresh::ScanMap OutlineRefresh::scanEverySubtree(const xml::Node& anyElement) {
    ScanMap scans;
    if (anyElement.isNull()) return scans;
    std::vector<xml::Node> elements;
    const xml::Node parent = anyElement.parentNode();
    for (xml::Node n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
        elements.push_back(n);
    // The subtree of an element runs to the next element of its level or
    // above; the stack holds the subtrees that follow, nearest on top.
    struct Run {
        long level;
        SubtreeScan scan;
    };
    std::vector<Run> following;
    scans.reserve(elements.size());
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const QByteArray selected = it->attributeBytes("Selected");
        Run run{levelOf(*it), {}};
        run.scan.zero = selected == "0";
        run.scan.one = selected == "1";
        run.scan.lastTaken = *it;
        while (!following.empty() && following.back().level > run.level) {
            run.scan.zero = run.scan.zero || following.back().scan.zero;
            run.scan.one = run.scan.one || following.back().scan.one;
            run.scan.lastTaken = following.back().scan.lastTaken;
            following.pop_back();
        }
        scans[it->raw()] = run.scan;
        following.push_back(run);
    }
    return scans;
}

OutlineRefresh::FontWidths& OutlineRefresh::widthsFor(const QFont& font) {
    if (m_lastFont && m_lastFont->font == font) return *m_lastFont;
    const auto known = std::find_if(m_fonts.begin(), m_fonts.end(),
                                    [&font](const auto& f) { return f->font == font; });
    if (known != m_fonts.end()) return *(m_lastFont = known->get());
    if (m_fonts.size() >= kFontsKept) m_fonts.erase(m_fonts.begin());
    auto widths = std::make_unique<FontWidths>();
    widths->font = font;
    const QFontMetrics metrics(font);
    widths->maxWidth = metrics.maxWidth();
    widths->blank = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    m_fonts.push_back(std::move(widths));
    return *(m_lastFont = m_fonts.back().get());
}

int OutlineRefresh::labelAdvance(const QFont& font, const QString& label) {
    return advanceIn(widthsFor(font), label);
}

int OutlineRefresh::advanceIn(FontWidths& f, const QString& label) {
    if (const auto it = f.widths.constFind(label); it != f.widths.constEnd()) return *it;
    if (f.widths.size() >= kLabelsKept) f.widths.clear();
    return *f.widths.insert(label, QFontMetrics(f.font).horizontalAdvance(label));
}

long OutlineRefresh::labelIndent(const FlexGrid& grid, long count, const QString& label) {
    if (count <= 0) return 0;
    FontWidths& f = widthsFor(grid.font());
    // The text's room in a cell, as the grid draws and the rows are fitted.
    const int room = Twips::ToPixelsX(grid.ColWidth(1)) - 5;
    // Most labels are far narrower than the column: measured only when they
    // may not be.
    if ((count + label.size()) * f.maxWidth <= room) return count;
    const long fits = (room - advanceIn(f, label)) / f.blank;
    return std::clamp<long>(fits, 0, count);
}

void OutlineRefresh::labelsBuiltIn(const FlexGrid& grid) {
    m_builtFont = grid.font();
    m_builtRoom = Twips::ToPixelsX(grid.ColWidth(1));
}

bool OutlineRefresh::labelsAsBuilt(const FlexGrid& grid) const {
    return m_builtRoom == Twips::ToPixelsX(grid.ColWidth(1)) && m_builtFont == grid.font();
}

void OutlineRefresh::built() {
    numbersSettled = false;
    coloursSettled = false;
}

} // namespace korvel
