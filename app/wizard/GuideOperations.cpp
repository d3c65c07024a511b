/*
 * Each static forwards to frmWiz's static of the same name, so the editor's includes stay free of
 * the guide's form.
 */
#include "app/wizard/GuideOperations.h"

#include "app/wizard/frmWiz.h"

namespace korvel {

GuideOperations* GuideOperations::Loaded() {
    return frmWiz::Loaded();
}

void GuideOperations::DocumentReplaced() {
    frmWiz::DocumentReplaced();
}

void GuideOperations::RemovingParagraphs(const std::function<void()>& remove) {
    frmWiz::RemovingParagraphs(remove);
}

} // namespace korvel
