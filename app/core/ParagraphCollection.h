#pragma once

#include "app/core/KeyedList.h"

#include <memory>

namespace korvel {

class Paragraph;

// Every Paragraph of the open document by ID, the root "P0" included, in the
// order they were added.
class ParagraphCollection : public KeyedList<std::shared_ptr<Paragraph>> {};

// The module-wide map; created empty on first use and emptied by
// ResetModuleState.
ParagraphCollection& colParagraphs();

} // namespace korvel
