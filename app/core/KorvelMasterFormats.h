#pragma once

#include "app/core/KeyedList.h"
#include "app/core/styleformat.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

// The master numbering formats: every style of the locale's master template
// whose name holds the product word, with its nine levels, and the name of the
// format the numbering uses.
class KorvelMasterFormats {
public:
    // Template becomes the master template of the current locale (sLocalePath).
    KorvelMasterFormats();

    // Reads the master formats from Template. Any failure (no template, a
    // package that cannot be read, a master format without a complete list
    // template) shows "KorvelV3 requires Microsoft Word in order to run." and
    // gives false; the formats read before it stay.
    bool InitializeFormats();

    // The level 1 to 9 of the master format named style; an unknown name or
    // another level raises an Error.
    LevelFormat& GetLevelFormat(const QString& style, long level) const;

    void setSelectedFormat(const QString& name) { m_selectedFormat = name; }
    const QString& SelectedFormat() const { return m_selectedFormat; }
    const QString& Template() const { return m_template; }

    // Appends every master format's name, in the template's order.
    void GetStyleFormatListByName(QStringList& list) const;

    const KeyedList<std::shared_ptr<styleformat>>& colStyleFormats() const {
        return m_styleFormats;
    }

private:
    QString m_selectedFormat;
    KeyedList<std::shared_ptr<styleformat>> m_styleFormats;
    QString m_template;
};

// Creates oMasterFormats for the current locale and reads its formats; gives
// InitializeFormats' result.
bool fnCreateMasterFormats();

} // namespace korvel
