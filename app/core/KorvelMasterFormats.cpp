/*
 * Builds the master numbering formats by opening the locale's master template in a hidden Word
 * instance. Every style whose name holds "korvel" in any case is kept as a styleformat under its
 * local name, and the style named "korveldefault" becomes the selected format.
 */
#include "app/core/KorvelMasterFormats.h"

#include "app/core/ModuleState.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/word/Application.h"

namespace korvel {

KorvelMasterFormats::KorvelMasterFormats()
    : m_template(sLocalePath + QStringLiteral("/korvelMASTERFormats.dot")) {}

bool KorvelMasterFormats::InitializeFormats() {
    try {
        word::Application word;
        word.setVisible(false);
        const auto doc = word.Documents().Add(m_template, true);
        for (const auto& style : doc->Styles()) {
            const QString name = style.NameLocal();
            const QString lower = name.toLower();
            // The test is on the lower-cased name, so "Korvel" and "KORVEL" match alike.
            if (lower.contains(QLatin1String("korvel"))) {
                auto format = std::make_shared<styleformat>();
                format->SetStyle(style);
                m_styleFormats.Add(name, std::move(format));
            }
            // This is outside the "korvel" test, but such a name passes it anyway, so the default
            // style is both stored and selected; if several styles match, the last one wins.
            if (lower == QLatin1String("korveldefault")) m_selectedFormat = name;
        }
        doc->Close();
        return true;
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("KorvelV3 requires Microsoft Word in order to run."), vbOKOnly);
        return false;
    }
}

LevelFormat& KorvelMasterFormats::GetLevelFormat(const QString& style, long level) const {
    return m_styleFormats.Item(style)->LevelFormat(level);
}

void KorvelMasterFormats::GetStyleFormatListByName(QStringList& list) const {
    for (const auto& entry : m_styleFormats)
        list.append(entry.first);
}

bool fnCreateMasterFormats() {
    // Assigned before reading, so the global holds the new object even when InitializeFormats
    // fails and keeps only part of the formats.
    oMasterFormats = std::make_shared<KorvelMasterFormats>();
    return oMasterFormats->InitializeFormats();
}

} // namespace korvel
