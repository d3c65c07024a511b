/*
 * Reads the style sheet part into Style objects and attaches to each the list template of its
 * numbering. The constructor first collects each w:style's id, name, basedOn and own numId,
 * indexing the first occurrence of each id. effectiveNumId then walks basedOn links to find
 * inherited numbering, and styleNumId exposes that walk by style id to NumberingDefinitions.
 * Styles that resolve to the same numId get one shared ListTemplate.
 */
#include "platform/word/Styles.h"

#include "platform/common/Error.h"
#include "platform/word/NumberingDefinitions.h"
#include "platform/word/WordErrors.h"
#include "platform/word/XmlPart.h"

#include <QHash>
#include <QSet>
#include <utility>

namespace korvel::word {

namespace {

struct StyleEntry {
    QString id;
    QString name;
    std::optional<QString> basedOn;
    std::optional<QString> numId; // the style's own w:numPr/w:numId, "0" switching numbering off
};

[[noreturn]] void raiseMissing() {
    throw Error(errors::MemberNotFound,
                QStringLiteral("The requested member of the collection does not exist."),
                QStringLiteral("Styles"));
}

} // namespace

Styles::Styles(const XmlPart& stylesPart, const NumberingDefinitions& numbering) {
    std::vector<StyleEntry> entries;
    QHash<QString, std::size_t> byId;
    for (auto* s : XmlPart::Children(stylesPart.root(), kWordNs, "style")) {
        StyleEntry e;
        e.id = XmlPart::Attribute(s, kWordNs, "styleId").value_or(QString());
        // A style without w:name is known by its id.
        e.name = XmlPart::ChildVal(s, "name").value_or(e.id);
        e.basedOn = XmlPart::ChildVal(s, "basedOn");
        auto* numPr = XmlPart::Child(XmlPart::Child(s, kWordNs, "pPr"), kWordNs, "numPr");
        if (numPr) e.numId = XmlPart::ChildVal(numPr, "numId");
        // For a duplicate id, basedOn lookups find the first entry, but every entry still becomes
        // a style.
        if (!e.id.isEmpty() && !byId.contains(e.id)) byId.insert(e.id, entries.size());
        entries.push_back(std::move(e));
    }

    // A style without numbering of its own takes that of the style it is based on.
    const auto effectiveNumId = [&](std::size_t index) -> std::optional<QString> {
        // seen stops cycles in basedOn chains. Example: A is based on B, B on A, and neither is
        // numbered; the walk visits A, then B, then meets A again and gives nullopt.
        QSet<QString> seen;
        const StyleEntry* e = &entries[index];
        while (true) {
            // An own numId, "0" included, ends the walk, so "0" blocks numbering inherited from a
            // base style.
            if (e->numId) return e->numId;
            if (!e->basedOn || seen.contains(e->id)) return std::nullopt;
            seen.insert(e->id);
            const auto it = byId.constFind(*e->basedOn);
            if (it == byId.constEnd()) return std::nullopt;
            e = &entries[*it];
        }
    };
    const NumberingDefinitions::StyleNumId styleNumId =
        [&](const QString& styleId) -> std::optional<QString> {
        const auto it = byId.constFind(styleId);
        if (it == byId.constEnd()) return std::nullopt;
        return effectiveNumId(*it);
    };

    m_styles.reserve(entries.size());
    QHash<QString, std::shared_ptr<ListTemplate>> byNumId;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::shared_ptr<ListTemplate> list;
        const auto numId = effectiveNumId(i);
        // numId "0" means no numbering, so such styles get no list template.
        if (numId && *numId != QLatin1String("0")) {
            if (const auto known = byNumId.constFind(*numId); known != byNumId.constEnd()) {
                list = *known;
            } else {
                list = numbering.listTemplate(*numId, styleNumId);
                if (list) list->setNumId(*numId);
                // A null template is cached as well, so numbering is asked once per numId.
                byNumId.insert(*numId, list);
            }
        }
        m_styles.emplace_back(entries[i].id, entries[i].name, std::move(list));
    }
}

const Style& Styles::Item(long index) const {
    if (index < 1 || index > Count()) raiseMissing();
    return m_styles[static_cast<std::size_t>(index - 1)];
}

Style& Styles::Item(long index) {
    // The non-const overloads reuse the const lookup and cast const away, which is valid because
    // the object is not const in these calls.
    return const_cast<Style&>(std::as_const(*this).Item(index));
}

Style& Styles::Item(const QString& nameLocal) {
    return const_cast<Style&>(std::as_const(*this).Item(nameLocal));
}

// The first style with the name wins, and the comparison is case-sensitive.
const Style& Styles::Item(const QString& nameLocal) const {
    for (const auto& s : m_styles)
        if (s.NameLocal() == nameLocal) return s;
    raiseMissing();
}

} // namespace korvel::word
