#pragma once

#include "platform/word/ListTemplate.h"

#include <QString>
#include <memory>

namespace korvel::word {

// One style of a document's style sheet.
class Style {
public:
    Style(QString styleId, QString nameLocal, std::shared_ptr<word::ListTemplate> listTemplate)
        : m_styleId(std::move(styleId)), m_nameLocal(std::move(nameLocal)),
          m_listTemplate(std::move(listTemplate)) {}

    // The style's name as the template stores it.
    const QString& NameLocal() const { return m_nameLocal; }
    // The list formatting linked to the style, its own or inherited through the
    // styles it is based on; empty (Nothing) for a style without numbering.
    std::shared_ptr<const word::ListTemplate> ListTemplate() const { return m_listTemplate; }
    // The same, for setting its levels in a document being written. Styles
    // that share a numbering instance share one list template, as in Word.
    const std::shared_ptr<word::ListTemplate>& ListTemplate() { return m_listTemplate; }

    // The identifier the package uses for the style (w:styleId), which output
    // documents must refer to.
    const QString& styleId() const { return m_styleId; }

private:
    QString m_styleId;
    QString m_nameLocal;
    std::shared_ptr<word::ListTemplate> m_listTemplate;
};

} // namespace korvel::word
