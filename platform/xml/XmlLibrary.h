#pragma once

namespace korvel::xml {

// Sets libxml2 up once for the whole program: its error reports go to the
// loader that asked (never to stderr), and it never loads an external entity or
// DTD. Every user of libxml2 calls this before its first parse.
void EnsureLibraryInitialised();

} // namespace korvel::xml
