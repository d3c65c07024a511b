#pragma once

#include <QString>
#include <utility>

namespace korvel::word {

// One level of a list template: its number format (the text with the
// placeholders %1 to %9, as w:lvlText holds it), its number style (Word's
// list number style code) and the paragraph style linked to it. A level
// remembers whether it was changed, so a document written from a template
// rewrites only the levels its user set.
class ListLevel {
public:
    ListLevel(long index, QString numberFormat, long numberStyle)
        : m_index(index), m_numberFormat(std::move(numberFormat)), m_numberStyle(numberStyle) {}

    long Index() const { return m_index; }
    const QString& NumberFormat() const { return m_numberFormat; }
    long NumberStyle() const { return m_numberStyle; }
    // The name of the linked paragraph style, as it was set; empty when none
    // was set.
    const QString& LinkedStyle() const { return m_linkedStyle; }

    void setNumberFormat(const QString& format) {
        m_numberFormat = format;
        m_changed = true;
    }
    void setNumberStyle(long style) {
        m_numberStyle = style;
        m_changed = true;
    }
    void setLinkedStyle(const QString& styleName) {
        m_linkedStyle = styleName;
        m_changed = true;
    }
    bool changed() const { return m_changed; }

private:
    long m_index;
    QString m_numberFormat;
    long m_numberStyle;
    QString m_linkedStyle;
    bool m_changed = false;
};

} // namespace korvel::word
