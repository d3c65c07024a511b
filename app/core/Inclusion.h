#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace korvel {

// Inclusion of paragraphs, spread over the outline. Both walk the flat list of
// paragraph elements of DocumentBody in xmlDoc by their levels, and both end
// quietly on any failure, keeping what they set before it.

// Toggles the paragraph's inclusion ("1" becomes "0", anything else "1") and
// gives its subtree the same state; including also includes its ancestors. The
// document and colParagraphs change together.
// With changes given, every paragraph the toggle set is added to it with the
// state it had before, so that a caller can repaint only what changed.
struct InclusionChange {
    QString id;
    QString before;
};
// With ancestors given, the IDs of the paragraphs it sits under are added to it,
// the nearest first, as DocumentAncestors would give them; the result tells
// whether the toggle included the paragraph and walked all of its way back, so
// that ancestors holds every one of them.
bool ToggleParagraphSelection(const QString& id, std::vector<InclusionChange>* changes = nullptr,
                              QStringList* ancestors = nullptr);

// The IDs of the elements whose subtree holds the paragraph's element, the
// nearest first, found backwards through DocumentBody as the toggle finds
// them; empty on any failure.
QStringList DocumentAncestors(const QString& id);

// The elements whose subtree ends at the paragraph's element or holds it: the
// element before it and that element's DocumentAncestors. Taking the element
// away or putting one there changes the subtrees of these and no others.
QStringList DocumentHoldersOfPlace(const QString& id);

// Sets the paragraph and its subtree to value, in xmlDoc only.
void SetSubtreeSelected(const QString& id, long value);

} // namespace korvel
