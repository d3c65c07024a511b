#pragma once

#include "platform/word/Style.h"

#include <vector>

namespace korvel::word {

class XmlPart;
class NumberingDefinitions;

// The styles of a document in the order of its style sheet.
class Styles {
public:
    Styles() = default;
    Styles(const XmlPart& stylesPart, const NumberingDefinitions& numbering);

    long Count() const { return static_cast<long>(m_styles.size()); }
    // Index 1 to Count; outside raises an Error.
    const Style& Item(long index) const;
    // By NameLocal, exactly as stored; a missing name raises an Error.
    const Style& Item(const QString& nameLocal) const;
    Style& Item(long index);
    Style& Item(const QString& nameLocal);

    auto begin() const { return m_styles.begin(); }
    auto end() const { return m_styles.end(); }
    auto begin() { return m_styles.begin(); }
    auto end() { return m_styles.end(); }

private:
    std::vector<Style> m_styles;
};

} // namespace korvel::word
