#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

namespace korvel {

// The one numbered table of captions and tooltips. Each window registers the
// texts it uses (a number may be registered again with the same text, so two
// windows may share one), and reads them back by number.
class StringTable {
public:
    using Entry = std::pair<long, QString>;

    // Throws Error 457 when a number is already registered with another text;
    // the table is then left as it was.
    static void Register(std::initializer_list<Entry> entries);
    static void Register(long id, const QString& text);

    static bool Contains(long id);
    // Throws Error 326 when no text has that number.
    static QString LoadResString(long id);

    // Empties the table (tests start from nothing).
    static void Clear();
};

} // namespace korvel
