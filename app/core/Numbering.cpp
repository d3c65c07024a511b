#include "app/core/Numbering.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Digits.h"
#include "platform/common/Error.h"

#include <QVarLengthArray>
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
    // Where the last child was found: children are mostly asked for in
    // their order, and made in it, so the next one usually lies next.
    std::size_t lastFound = 0;
    // By level, for the few levels the children's formats name.
    std::vector<std::pair<long, QString>> labels;
};
// A number format read as text and placeholders: the text from `from` of
// length `length`, then the placeholder of level `level` (none when below 0).
struct PatternPiece {
    qsizetype from = 0;
    qsizetype length = 0;
    long level = -1;
};
using PatternPieces = std::vector<PatternPiece>;

// "%" and the digit after it stand for that level's label; a "%" that is not
// followed by a digit stands for level 0, and takes the character after it.
PatternPieces piecesOf(QStringView pattern) {
    PatternPieces pieces;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype percent = pattern.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            pieces.push_back({i, pattern.size() - i, -1});
            break;
        }
        const QChar digit = percent + 1 < pattern.size() ? pattern.at(percent + 1) : QChar();
        pieces.push_back({i, percent - i, std::max(DigitValue(digit), 0L)});
        i = percent + 2;
    }
    return pieces;
}

// Labels of one level of the selected format by index, made once each, and
// its number format read once (the text held here, so that it stays).
struct LevelLabels {
    const LevelFormat* format = nullptr;
    std::vector<std::optional<QString>> byIndex;
    QString pattern;
    std::optional<PatternPieces> pieces;
};
// Indexes up to this have their labels kept; longer lists are counted
// afresh beyond it.
constexpr long kLabelsKept = 4096;
// Distinct level texts are few (the model shares them): each is read once.
constexpr std::size_t kLevelTextsKept = 16;

struct Cache {
    std::unordered_map<const Paragraph*, ParentEntry> parents;
    // The paragraphs of colParagraphs by the number of their key, for every
    // key that is "P" and a number without sign or leading zero: such an ID
    // finds here what the collection holds under it, as the collection
    // stays as it is while the cache lives. Made once the lookups by ID
    // reach an eighth of the collection's length, so that a stretch that
    // numbers a few rows does not pay for the whole table.
    bool byNumberMade = false;
    std::size_t lookups = 0;
    std::vector<const std::shared_ptr<Paragraph>*> byNumber;
    // The parents last looked up by ID. Rows come in outline order, so the
    // next paragraph's parent is mostly one of the few above it; the lookup
    // by ID they save gives the same paragraph while the cache's stretch
    // lasts.
    struct RecentParent {
        QString id;
        std::shared_ptr<Paragraph> paragraph;
        ParentEntry* entry = nullptr;
    };
    std::array<RecentParent, 8> recentParents;
    // Where the next parent looked up by ID is kept, taking the place of the
    // one kept longest.
    std::size_t nextRecent = 0;
    // The paragraph last asked for and what was found for it: its number
    // asks for its index and for the labels above it in turn.
    const Paragraph* lastAsked = nullptr;
    std::pair<const Paragraph*, ParentEntry*> lastFound{nullptr, nullptr};
    // The levels of the format last asked for, of the master formats held
    // here (so that their address is not taken by another while it lives).
    std::shared_ptr<KorvelMasterFormats> formats;
    QString formatName;
    std::array<LevelLabels, 10> levels;
    std::vector<std::pair<QString, long>> levelTexts;
};
thread_local Cache* t_cache = nullptr;

// Keys of numbers up to this are kept in the cache's table by number.
constexpr long kNumbersKept = 1L << 22;

void makeByNumber(Cache& cache) {
    cache.byNumberMade = true;
    auto& table = cache.byNumber;
    for (const auto& item : colParagraphs()) {
        const long number = NumberOfParagraphID(item.first);
        if (number < 0 || number >= kNumbersKept) continue;
        const auto at = static_cast<std::size_t>(number);
        if (at >= table.size()) table.resize(std::max(at + 1, 2 * table.size()), nullptr);
        table[at] = &item.second;
    }
}

// What colParagraphs holds under the ID of the number (number >= 0, written
// without leading zero), or null where it holds none; id is that ID, or
// null to have it written here where it is needed.
const std::shared_ptr<Paragraph>* paragraphOfNumber(long number, const QString* id) {
    Cache* cache = t_cache;
    if (cache && number < kNumbersKept) {
        if (!cache->byNumberMade && ++cache->lookups * 8 > std::size_t(colParagraphs().Count()))
            makeByNumber(*cache);
        if (cache->byNumberMade) {
            const auto at = static_cast<std::size_t>(number);
            return at < cache->byNumber.size() ? cache->byNumber[at] : nullptr;
        }
    }
    if (id) return colParagraphs().Find(*id);
    return colParagraphs().Find(QLatin1Char('P') + QString::number(number));
}

// What colParagraphs holds under id, or null where it holds none.
const std::shared_ptr<Paragraph>* paragraphByID(const QString& id) {
    const long number = t_cache ? NumberOfParagraphID(id) : -1;
    return number >= 0 ? paragraphOfNumber(number, &id) : colParagraphs().Find(id);
}

// The paragraph stored under p's parent ID with the cache's entry for it;
// a null parent where the map holds none (the caller takes the long way,
// which reports it).
std::pair<const Paragraph*, ParentEntry*> parentEntryOf(const Paragraph& p) {
    Cache& cache = *t_cache;
    if (cache.lastAsked == &p) return cache.lastFound;
    auto& recent = cache.recentParents;
    const QString& id = p.parentID();
    // Siblings share their parent ID's storage, which is how they are found
    // here; an ID held in a copy of its own is looked up afresh.
    std::size_t at = 0;
    while (at < recent.size() && !(recent[at].entry && recent[at].id.isSharedWith(id)))
        ++at;
    if (at == recent.size()) {
        const std::shared_ptr<Paragraph>* parent = paragraphByID(id);
        if (!parent) return {nullptr, nullptr};
        ParentEntry* entry = &cache.parents[parent->get()];
        at = cache.nextRecent;
        cache.nextRecent = (cache.nextRecent + 1) % recent.size();
        recent[at] = {id, *parent, entry};
    }
    cache.lastAsked = &p;
    cache.lastFound = {recent[at].paragraph.get(), recent[at].entry};
    return cache.lastFound;
}

const Places* cachedPlaces(const Paragraph& p) {
    if (!t_cache) return nullptr;
    const auto [parent, found] = parentEntryOf(p);
    // No parent: the long way raises what Parent() raises.
    if (!parent) return nullptr;
    ParentEntry& entry = *found;
    if (!entry.placesKnown) {
        auto& places = entry.places;
        places.reserve(static_cast<std::size_t>(parent->Children().Count()));
        long count = 0;
        for (const auto& child : parent->Children()) {
            const std::shared_ptr<Paragraph>* held = paragraphByID(child.first);
            // A child the collection does not hold fails as the long way fails.
            const Paragraph* c = held ? held->get() : colParagraphs().Item(child.first).get();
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
    auto& places = entry.places;
    for (const std::size_t at : {entry.lastFound, entry.lastFound + 1})
        if (at < places.size() && places[at].first == &p) {
            entry.lastFound = at;
            return &places[at].second;
        }
    const auto it =
        std::lower_bound(places.begin(), places.end(), &p,
                         [](const auto& item, const Paragraph* key) { return item.first < key; });
    if (it == places.end() || it->first != &p) return nullptr;
    entry.lastFound = static_cast<std::size_t>(it - places.begin());
    return &it->second;
}

// fnParagraphLevelValue, each distinct text read once while a cache lives.
long levelValue(const QString& level) {
    if (!t_cache) return fnParagraphLevelValue(level);
    auto& known = t_cache->levelTexts;
    // The model shares its level texts: most are found by their storage.
    for (const auto& [text, value] : known)
        if (text.isSharedWith(level)) return value;
    for (const auto& [text, value] : known)
        if (text == level) return value;
    const long value = fnParagraphLevelValue(level);
    if (known.size() < kLevelTextsKept) known.emplace_back(level, value);
    return value;
}

// The master format's level; while a cache lives, the selected format's
// levels are looked up once. Failures are those of GetLevelFormat.
const LevelFormat& levelFormat(const QString& format, long level) {
    if (!t_cache || level < 1 || level > 9) return oMasterFormats->GetLevelFormat(format, level);
    Cache& cache = *t_cache;
    if (cache.formats != oMasterFormats ||
        !(cache.formatName.isSharedWith(format) || cache.formatName == format)) {
        cache.formats = oMasterFormats;
        cache.formatName = format;
        cache.levels = {};
        // The labels kept for the levels above each parent's children are
        // those of the format they were made in.
        for (auto& parent : cache.parents)
            parent.second.labels.clear();
    }
    LevelLabels& known = cache.levels[static_cast<std::size_t>(level)];
    if (!known.format) known.format = &oMasterFormats->GetLevelFormat(format, level);
    return *known.format;
}

// The label for index n of the format's level; while a cache lives, the
// labels of the selected format's levels are made once for each index.
QString levelLabel(const LevelFormat& format, long level, long n) {
    if (t_cache && level >= 1 && level <= 9 && n >= 1 && n <= kLabelsKept) {
        LevelLabels& known = t_cache->levels[static_cast<std::size_t>(level)];
        if (known.format == &format) {
            auto& labels = known.byIndex;
            const auto at = static_cast<std::size_t>(n - 1);
            if (labels.size() <= at) labels.resize(at + 1);
            if (!labels[at]) labels[at] = format.GetFormattedString(n);
            return *labels[at];
        }
    }
    return format.GetFormattedString(n);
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

// ancestorLabel, kept for all the children of p's parent while a cache
// lives.
QString cachedAncestorLabel(const Paragraph& p, const QString& format, long n) {
    // Only where the label depends on the parent alone: a missing parent
    // or one that is p itself takes the walk that reports or stops it.
    if (!t_cache || n < 0 || n > 9 || p.ID() == QLatin1String("P0"))
        return ancestorLabel(p, format, n);
    const auto [parent, entry] = parentEntryOf(p);
    if (!parent || parent == &p) return ancestorLabel(p, format, n);
    auto& labels = entry->labels;
    auto known = std::find_if(labels.begin(), labels.end(),
                              [n](const auto& label) { return label.first == n; });
    if (known == labels.end()) {
        QString label = ancestorLabel(p, format, n);
        known = labels.emplace(labels.end(), n, std::move(label));
    }
    return known->second;
}

} // namespace

QString fnGetParagraphNumber(const Paragraph& p) {
    if (p.Number() == 0) return {};
    if (!oMasterFormats)
        throw Error(errors::ObjectNotSet,
                    QStringLiteral("Object variable or With block variable not set"),
                    QStringLiteral("fnGetParagraphNumber"));
    const QString selected = oMasterFormats->SelectedFormat();
    const long level = levelValue(p.Level());
    const LevelFormat& own = levelFormat(selected, level);
    // The format read into pieces, once per level while a cache lives.
    QStringView pattern(own.numberFormat());
    PatternPieces local;
    const PatternPieces* pieces = &local;
    LevelLabels* known = t_cache && level >= 1 && level <= 9
                             ? &t_cache->levels[static_cast<std::size_t>(level)]
                             : nullptr;
    if (known && known->format == &own) {
        if (!known->pieces) {
            known->pattern = own.numberFormat();
            known->pieces = piecesOf(known->pattern);
        }
        pattern = known->pattern;
        pieces = &*known->pieces;
    } else {
        local = piecesOf(pattern);
    }

    // The labels in the pieces' order, then the pieces' texts and labels
    // and the blank written into one text of their joint length.
    QVarLengthArray<QString, 10> labels;
    qsizetype length = 1;
    for (const PatternPiece& piece : *pieces) {
        length += piece.length;
        if (piece.level < 0) continue;
        labels.push_back(piece.level == level ? levelLabel(own, level, fnGetParagraphIndex(p))
                                              : cachedAncestorLabel(p, selected, piece.level));
        length += labels.back().size();
    }
    QString result(length, Qt::Uninitialized);
    QChar* out = result.data();
    const QString* label = labels.cbegin();
    for (const PatternPiece& piece : *pieces) {
        out = std::copy_n(pattern.data() + piece.from, piece.length, out);
        if (piece.level < 0) continue;
        out = std::copy_n(label->constData(), label->size(), out);
        ++label;
    }
    *out = QLatin1Char(' ');
    return result;
}

ParagraphNumberingCache::ParagraphNumberingCache() : m_previous(t_cache) {
    t_cache = new Cache();
}

ParagraphNumberingCache::~ParagraphNumberingCache() {
    delete t_cache;
    t_cache = static_cast<Cache*>(m_previous);
}

long NumberingLevelValue(const QString& level) {
    return levelValue(level);
}

long NumberOfParagraphID(QStringView id) {
    const qsizetype n = id.size();
    if (n < 2 || n > 10 || id.at(0) != QLatin1Char('P')) return -1;
    if (id.at(1) == QLatin1Char('0') && n > 2) return -1;
    long number = 0;
    for (qsizetype i = 1; i < n; ++i) {
        const char16_t c = id.at(i).unicode();
        if (c < u'0' || c > u'9') return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

std::shared_ptr<Paragraph> FindNumberedParagraph(long number) {
    const std::shared_ptr<Paragraph>* found =
        number >= 0 ? paragraphOfNumber(number, nullptr)
                    : colParagraphs().Find(QLatin1Char('P') + QString::number(number));
    return found ? *found : nullptr;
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
