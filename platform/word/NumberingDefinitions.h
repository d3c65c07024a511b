#pragma once

#include "platform/word/ListTemplate.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

struct _xmlNode;

namespace korvel::word {

class XmlPart;

// The numbering part of a package: abstract list definitions (w:abstractNum)
// and the numbering instances (w:num) that paragraphs and styles refer to,
// each naming an abstract definition and possibly overriding some of its
// levels.
class NumberingDefinitions {
public:
    NumberingDefinitions() = default;
    // An absent part (isNull) gives definitions without any list.
    explicit NumberingDefinitions(const XmlPart& part);

    // The numbering instance numId of a style, by style ID: used to follow an
    // abstract definition that only links to a numbering style.
    using StyleNumId = std::function<std::optional<QString>(const QString& styleId)>;

    // The list template of instance numId: the levels of its abstract
    // definition, each replaced by the instance's override where it has one.
    // Empty when numId names no instance or its abstract definition is missing.
    std::shared_ptr<ListTemplate> listTemplate(const QString& numId,
                                               const StyleNumId& styleNumId) const;

private:
    struct LevelDefinition {
        std::optional<QString> numFmt;
        std::optional<QString> lvlText;
    };
    using Levels = std::array<std::optional<LevelDefinition>, ListTemplate::kLevelCount>;
    struct Abstract {
        Levels levels;
        std::optional<QString> numStyleLink;
    };
    struct Instance {
        QString abstractId;
        Levels overrides;
    };

    static void readLevel(_xmlNode* lvl, Levels& into);
    const Levels* abstractLevels(const QString& abstractId, const StyleNumId& styleNumId,
                                 int depth) const;

    QHash<QString, Abstract> m_abstracts;
    QHash<QString, Instance> m_instances;
};

} // namespace korvel::word
