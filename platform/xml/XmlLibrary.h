#pragma once

#include <QString>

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

} // namespace korvel::xml
