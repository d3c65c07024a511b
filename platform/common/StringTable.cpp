/*
 * Keeps one process-wide table from number to text, created on first use inside Table() and shared
 * by every static member. Register checks a whole batch against the table and against itself
 * before changing anything. LoadResString reads a text back or throws kResourceNotFound, and Clear
 * empties the table.
 */
#include "platform/common/StringTable.h"

#include "platform/common/Error.h"

#include <QHash>

namespace korvel {

namespace {

constexpr long kResourceNotFound = 326;

// A function-local static is built on its first call, so registering from another file's static
// initializer finds the table ready.
QHash<long, QString>& Table() {
    static QHash<long, QString> table;
    return table;
}

} // namespace

void StringTable::Register(std::initializer_list<Entry> entries) {
    auto& table = Table();
    // Entries go into a staging table first, so a conflict found partway through throws before
    // anything reaches the table. Repeats inside one batch are checked against the batch's earlier
    // entries.
    QHash<long, QString> staged;
    for (const auto& [id, text] : entries) {
        const QString* known = nullptr;
        if (auto it = staged.constFind(id); it != staged.constEnd())
            known = &*it;
        else if (auto old = table.constFind(id); old != table.constEnd())
            known = &*old;
        if (known && *known != text)
            throw Error(errors::KeyNotUnique,
                        QStringLiteral("String table text %1 is already \"%2\", not \"%3\"")
                            .arg(id)
                            .arg(*known, text),
                        QStringLiteral("StringTable"));
        staged.insert(id, text);
    }
    table.insert(staged);
}

void StringTable::Register(long id, const QString& text) {
    Register({Entry{id, text}});
}

bool StringTable::Contains(long id) {
    return Table().contains(id);
}

QString StringTable::LoadResString(long id) {
    const auto& table = Table();
    const auto found = table.constFind(id);
    if (found == table.constEnd())
        throw Error(kResourceNotFound,
                    QStringLiteral("Resource with identifier '%1' not found").arg(id),
                    QStringLiteral("LoadResString"));
    return *found;
}

void StringTable::Clear() {
    Table().clear();
}

} // namespace korvel
