/*
 * Reads w:abstractNum and w:num elements into two maps keyed by their IDs. It builds list
 * templates on request by resolving an instance to its abstract definition, following numbering
 * style links through the caller's style lookup, and laying the instance's level overrides on top.
 * Nothing is resolved while reading, so the elements may appear in any order.
 */
#include "platform/word/NumberingDefinitions.h"

#include "platform/word/ListNumberStyle.h"
#include "platform/word/XmlPart.h"

namespace korvel::word {

namespace {
// Numbering styles may link to one another; a loop in a damaged file must end.
constexpr int kMaxLinkDepth = 8;
} // namespace

NumberingDefinitions::NumberingDefinitions(const XmlPart& part) {
    if (part.isNull()) return;
    _xmlNode* root = part.root();
    for (auto* a : XmlPart::Children(root, kWordNs, "abstractNum")) {
        const auto id = XmlPart::Attribute(a, kWordNs, "abstractNumId");
        // An abstract definition without an ID is skipped; a repeated ID replaces the earlier one.
        if (!id) continue;
        Abstract def;
        for (auto* lvl : XmlPart::Children(a, kWordNs, "lvl"))
            readLevel(lvl, def.levels);
        def.numStyleLink = XmlPart::ChildVal(a, "numStyleLink");
        m_abstracts.insert(*id, def);
    }
    for (auto* n : XmlPart::Children(root, kWordNs, "num")) {
        const auto id = XmlPart::Attribute(n, kWordNs, "numId");
        const auto abstractId = XmlPart::ChildVal(n, "abstractNumId");
        // An instance lacking its own ID or w:abstractNumId is dropped, so listTemplate finds
        // nothing for it.
        if (!id || !abstractId) continue;
        Instance inst;
        inst.abstractId = *abstractId;
        for (auto* o : XmlPart::Children(n, kWordNs, "lvlOverride")) {
            // An override with only w:startOverride changes where counting
            // starts, not the level's format.
            auto* lvl = XmlPart::Child(o, kWordNs, "lvl");
            if (!lvl) continue;
            // The override's ilvl decides which level is replaced, whatever
            // the w:lvl inside says.
            const auto ilvl = XmlPart::Attribute(o, kWordNs, "ilvl");
            if (!ilvl) continue;
            bool ok = false;
            const int index = ilvl->toInt(&ok);
            if (!ok || index < 0 || index >= ListTemplate::kLevelCount) continue;
            LevelDefinition def;
            def.numFmt = XmlPart::ChildVal(lvl, "numFmt");
            def.lvlText = XmlPart::ChildVal(lvl, "lvlText");
            inst.overrides[static_cast<std::size_t>(index)] = def;
        }
        m_instances.insert(*id, inst);
    }
}

void NumberingDefinitions::readLevel(_xmlNode* lvl, Levels& into) {
    const auto ilvl = XmlPart::Attribute(lvl, kWordNs, "ilvl");
    if (!ilvl) return;
    bool ok = false;
    const int index = ilvl->toInt(&ok);
    // ilvl must be an integer 0 to 8, and ilvl 0 becomes list level 1 in listTemplate. A later
    // w:lvl with the same ilvl replaces an earlier one.
    if (!ok || index < 0 || index >= ListTemplate::kLevelCount) return;
    LevelDefinition def;
    def.numFmt = XmlPart::ChildVal(lvl, "numFmt");
    def.lvlText = XmlPart::ChildVal(lvl, "lvlText");
    into[static_cast<std::size_t>(index)] = def;
}

const NumberingDefinitions::Levels*
NumberingDefinitions::abstractLevels(const QString& abstractId, const StyleNumId& styleNumId,
                                     int depth) const {
    const auto it = m_abstracts.constFind(abstractId);
    if (it == m_abstracts.constEnd()) return nullptr;
    // Its own levels are used when it links nowhere, when the depth limit is reached, or when no
    // style lookup was given.
    if (!it->numStyleLink || depth >= kMaxLinkDepth || !styleNumId) return &it->levels;
    // The definition takes its levels from the numbering style it links to.
    const auto linkedNumId = styleNumId(*it->numStyleLink);
    if (!linkedNumId) return nullptr;
    const auto inst = m_instances.constFind(*linkedNumId);
    if (inst == m_instances.constEnd()) return nullptr;
    // The linked style's instance names this same definition, so this is the style's own
    // definition: its levels are taken rather than followed again.
    if (inst->abstractId == abstractId) return &it->levels;
    return abstractLevels(inst->abstractId, styleNumId, depth + 1);
}

std::shared_ptr<ListTemplate>
NumberingDefinitions::listTemplate(const QString& numId, const StyleNumId& styleNumId) const {
    const auto inst = m_instances.constFind(numId);
    if (inst == m_instances.constEnd()) return nullptr;
    const Levels* levels = abstractLevels(inst->abstractId, styleNumId, 0);
    if (!levels) return nullptr;

    auto result = std::make_shared<ListTemplate>();
    for (std::size_t i = 0; i < levels->size(); ++i) {
        // An override replaces the whole level: an override with w:lvlText but no w:numFmt reads
        // as decimal, not as the abstract level's format.
        const auto& level = inst->overrides[i] ? inst->overrides[i] : (*levels)[i];
        // A level missing from both stays unset, so ListLevels raises for it.
        if (!level) continue;
        result->setLevel(ListLevel(
            static_cast<long>(i) + 1, level->lvlText.value_or(QString()),
            ListNumberStyle::FromNumFmt(level->numFmt.value_or(QStringLiteral("decimal")))));
    }
    return result;
}

} // namespace korvel::word
