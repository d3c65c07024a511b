#pragma once

#include <QString>

namespace korvel {

// Inclusion of paragraphs, spread over the outline. Both walk the flat list of
// paragraph elements of DocumentBody in xmlDoc by their levels, and both end
// quietly on any failure, keeping what they set before it.

// Toggles the paragraph's inclusion ("1" becomes "0", anything else "1") and
// gives its subtree the same state; including also includes its ancestors. The
// document and colParagraphs change together.
void ToggleParagraphSelection(const QString& id);

// Sets the paragraph and its subtree to value, in xmlDoc only.
void SetSubtreeSelected(const QString& id, long value);

} // namespace korvel
