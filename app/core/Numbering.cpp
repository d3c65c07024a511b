#include "app/core/Numbering.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"
#include "platform/common/Error.h"

#include <unordered_map>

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
using ParentPlaces = std::unordered_map<QString, Places>;
thread_local std::unordered_map<const Paragraph*, ParentPlaces>* t_cache = nullptr;

const Places* cachedPlaces(const Paragraph& p) {
    if (!t_cache) return nullptr;
    const auto parent = p.Parent();
    auto it = t_cache->find(parent.get());
    if (it == t_cache->end()) {
        ParentPlaces places;
        long count = 0;
        for (const auto& child : parent->Children()) {
            const bool shown = colParagraphs().Item(child.first)->Selected() != kExcluded;
            Places entry;
            entry.place = count + 1;
            if (shown) ++count;
            entry.shownIndex = shown ? count : 1;
            places.emplace(child.first, entry);
        }
        it = t_cache->emplace(parent.get(), std::move(places)).first;
    }
    const auto found = it->second.find(p.ID());
    return found == it->second.end() ? nullptr : &found->second;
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
    qsizetype i = 0;
    while (i < format.size()) {
        const qsizetype percent = format.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            result += format.mid(i);
            break;
        }
        result += format.mid(i, percent - i);
        const QChar digit = percent + 1 < format.size() ? format.at(percent + 1) : QChar();
        const long n = digit.isDigit() && digit.unicode() < 128 ? digit.unicode() - '0' : 0;
        if (n == level)
            result += own.GetFormattedString(fnGetParagraphIndex(p));
        else
            result += ancestorLabel(p, selected, n);
        i = percent + 2;
    }
    return result + QLatin1Char(' ');
}

ParagraphNumberingCache::ParagraphNumberingCache() : m_previous(t_cache) {
    t_cache = new std::unordered_map<const Paragraph*, ParentPlaces>();
}

ParagraphNumberingCache::~ParagraphNumberingCache() {
    delete t_cache;
    t_cache = static_cast<std::unordered_map<const Paragraph*, ParentPlaces>*>(m_previous);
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
