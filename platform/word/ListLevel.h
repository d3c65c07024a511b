#pragma once

#include <QString>
#include <utility>

namespace korvel::word {

// One level of a list template: its number format (the text with the
// placeholders %1 to %9, as w:lvlText holds it) and its number style (Word's
// list number style code).
class ListLevel {
public:
    ListLevel(long index, QString numberFormat, long numberStyle)
        : m_index(index), m_numberFormat(std::move(numberFormat)), m_numberStyle(numberStyle) {}

    long Index() const { return m_index; }
    const QString& NumberFormat() const { return m_numberFormat; }
    long NumberStyle() const { return m_numberStyle; }

private:
    long m_index;
    QString m_numberFormat;
    long m_numberStyle;
};

} // namespace korvel::word
