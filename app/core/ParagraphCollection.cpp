/*
 * Keeps the one module-wide paragraph map and registers its reset hook only on the first call, so
 * ResetModuleState empties it.
 */
#include "app/core/ParagraphCollection.h"

#include "app/core/ModuleState.h"
#include "app/core/Paragraph.h"

namespace korvel {

namespace {
void clearParagraphs() {
    colParagraphs().Clear();
}
} // namespace

ParagraphCollection& colParagraphs() {
    static ParagraphCollection paragraphs;
    static const bool registered = [] {
        RegisterStateReset(&clearParagraphs);
        return true;
    }();
    (void)registered;
    return paragraphs;
}

} // namespace korvel
