#include "app/core/Numbering.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Digits.h"
#include "platform/common/Error.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace korvel {

namespace {

const QString kExcluded = QStringLiteral("2");

// Places of every child of the parents met while a ParagraphNumberingCache
// lives: the index among the shown children, and the place it would have if
// it were shown.
struct Places {
    long shownIndex = 1;
    long place = 1;
};
// What the cache knows of one parent: its children's places, by the child's
// address, and the labels its children's numbers take for the levels above
// them (%1 to %9), which are the same for all of them.
struct ParentEntry {
    bool placesKnown = false;
    std::vector<std::pair<const Paragraph*, Places>> places;
    std::array<std::optional<QString>, 10> labels;
};
using Cache = std::unordered_map<const Paragraph*, ParentEntry>;
thread_local Cache* t_cache = nullptr;

const Places* cachedPlaces(const Paragraph& p) {
    if (!t_cache) return nullptr;
    const auto parent = p.Parent();
    ParentEntry& entry = (*t_cache)[parent.get()];
    if (!entry.placesKnown) {
        auto& places = entry.places;
        places.reserve(static_cast<std::size_t>(parent->Children().Count()));
        long count = 0;
        for (const auto& child : parent->Children()) {
            const Paragraph* c = colParagraphs().Item(child.first).get();
            const bool shown = c->Selected() != kExcluded;
            Places at;
            at.place = count + 1;
            if (shown) ++count;
            at.shownIndex = shown ? count : 1;
            places.emplace_back(c, at);
        }
        std::sort(places.begin(), places.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        entry.placesKnown = true;
    }
    // A paragraph that is not the one its parent's child list names (a
    // copy under the same ID) is counted the long way, which reads the list
    // by ID.
    const auto found =
        std::lower_bound(entry.places.begin(), entry.places.end(), &p,
                         [](const auto& item, const Paragraph* key) { return item.first < key; });
    return found == entry.places.end() || found->first != &p ? nullptr : &found->second;
}

// The place p would have among its parent's shown children if it were shown.
long placeAmongShown(const Paragraph& p) {
    if (const Places* cached = cachedPlaces(p)) return cached->place;
    const auto parent = p.Parent();
    long count = 0;
    for (const auto& child : parent->Children()) {
        if (child.first == p.ID()) return count + 1;
        if (colParagraphs().Item(child.first)->Selected() != kExcluded) ++count;
    }
    return 1;
}

// The label for the placeholder of level n, taken from the nearest ancestor
// of p at that level.
QString ancestorLabel(const Paragraph& p, const QString& format, long n) {
    const LevelFormat& levelFormat = oMasterFormats->GetLevelFormat(format, n);
    std::shared_ptr<Paragraph> ancestor;
    const Paragraph* at = &p;
    // Levels fall strictly towards the root, so the walk is short; the bound
    // only guards a damaged parent chain.
    for (long steps = colParagraphs().Count() + 1; steps > 0; --steps) {
        if (at->ID() == QLatin1String("P0")) break;
        ancestor = at->Parent();
        if (ancestor.get() == at || ancestor->ID() == QLatin1String("P0")) break;
        at = ancestor.get();
        if (fnParagraphLevelValue(at->Level()) == n) {
            const long index =
                at->Selected() == kExcluded ? placeAmongShown(*at) : fnGetParagraphIndex(*at);
            return levelFormat.GetFormattedString(index);
        }
    }
    return levelFormat.GetFormattedString(1);
}

// ancestorLabel, kept for all the children of p's parent while a cache lives.
QString ancestorLabelOf(const Paragraph& p, const QString& format, long n) {
    auto& paragraphs = colParagraphs();
    // Only where the label depends on the parent alone: a missing parent
    // or one that is p itself takes the walk that reports or stops it.
    if (!t_cache || n < 0 || n > 9 || p.ID() == QLatin1String("P0") ||
        !paragraphs.Exists(p.parentID()))
        return ancestorLabel(p, format, n);
    const Paragraph* parent = paragraphs.Item(p.parentID()).get();
    if (parent == &p) return ancestorLabel(p, format, n);
    std::optional<QString>& known = (*t_cache)[parent].labels[static_cast<std::size_t>(n)];
    if (!known) known = ancestorLabel(p, format, n);
    return *known;
}

} // namespace

QString fnGetParagraphNumber(const Paragraph& p) {
    if (p.Number() == 0) return {};
    if (!oMasterFormats)
        throw Error(errors::ObjectNotSet,
                    QStringLiteral("Object variable or With block variable not set"),
                    QStringLiteral("fnGetParagraphNumber"));
    const QString selected = oMasterFormats->SelectedFormat();
    const long level = fnParagraphLevelValue(p.Level());
    const LevelFormat& own = oMasterFormats->GetLevelFormat(selected, level);
    const QString& format = own.numberFormat();

    QString result;
    result.reserve(format.size() + 8);
    const QStringView pattern(format);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype percent = pattern.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            result += pattern.mid(i);
            break;
        }
        result += pattern.mid(i, percent - i);
        const QChar digit = percent + 1 < pattern.size() ? pattern.at(percent + 1) : QChar();
        const long n = std::max(DigitValue(digit), 0L);
        if (n == level)
            result += own.GetFormattedString(fnGetParagraphIndex(p));
        else
            result += ancestorLabelOf(p, selected, n);
        i = percent + 2;
    }
    result += QLatin1Char(' ');
    return result;
}

ParagraphNumberingCache::ParagraphNumberingCache() : m_previous(t_cache) {
    t_cache = new Cache();
}

ParagraphNumberingCache::~ParagraphNumberingCache() {
    delete t_cache;
    t_cache = static_cast<Cache*>(m_previous);
}

long fnGetParagraphIndex(const Paragraph& p) {
    try {
        if (const Places* cached = cachedPlaces(p)) return cached->shownIndex;
        const auto parent = p.Parent();
        long count = 0;
        for (const auto& child : parent->Children()) {
            if (colParagraphs().Item(child.first)->Selected() != kExcluded) ++count;
            if (child.first == p.ID()) return p.Selected() != kExcluded ? count : 1;
        }
    } catch (const std::exception&) {
    }
    return 1;
}

} // namespace korvel
