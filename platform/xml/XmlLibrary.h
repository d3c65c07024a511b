#pragma once

#include <QHash>
#include <QString>

struct _xmlEntity;
struct _xmlParserCtxt;

namespace korvel::xml {

// Sets libxml2 up once for the whole program: its error reports go to the
// loader that asked (never to stderr), and it never loads an external entity or
// DTD but a document's own DTD file (see LocalDtdScope). Every user of libxml2
// calls this before its first parse.
void EnsureLibraryInitialised();

// While one exists, a parse on this thread may read DTD files that lie in the
// folder given (or below it); every other external entity is still refused.
// Scopes nest; the innermost one counts. An empty folder allows nothing.
class LocalDtdScope {
public:
    explicit LocalDtdScope(const QString& folder);
    ~LocalDtdScope();
    LocalDtdScope(const LocalDtdScope&) = delete;
    LocalDtdScope& operator=(const LocalDtdScope&) = delete;

private:
    QString m_previous;
};

// Bounds the text that internal entities stand for in one parse. libxml2's own
// guard stops only gigabyte shapes: a few KB of nested entities can still make
// a hundred million characters. While one exists, every reference that the
// parse of the context meets in content or in an attribute value counts the
// whole text the entity expands to, worked out from the declarations before it
// is expanded; once the total passes kMaxSubstitutedText the parse stops with a
// fatal error for the collector. The context must be a budgeted one's for its
// whole parse. No data file of the program declares general
// entities, so the bound leaves room for a document that uses a few.
class EntityBudget {
public:
    static constexpr qint64 kMaxSubstitutedText = 1 << 20;

    explicit EntityBudget(_xmlParserCtxt* ctxt);
    ~EntityBudget();
    EntityBudget(const EntityBudget&) = delete;
    EntityBudget& operator=(const EntityBudget&) = delete;

    bool exceeded() const { return m_used > kMaxSubstitutedText; }
    // Why the parse stopped, once it did; also handed to the collector.
    const QString& reason() const { return m_reason; }
    int line() const { return m_line; }

    // Counts one reference to the entity; false once the budget is spent.
    bool spend(_xmlParserCtxt* ctxt, _xmlEntity* entity);

private:
    qint64 expandedLength(_xmlParserCtxt* ctxt, _xmlEntity* entity, int nesting);

    EntityBudget* m_previous;
    qint64 m_used = 0;
    QString m_reason;
    int m_line = 0;
    // The expanded length of each entity met; -1 while it is being worked out.
    QHash<const _xmlEntity*, qint64> m_lengths;
};

} // namespace korvel::xml
