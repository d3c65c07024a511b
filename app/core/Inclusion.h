#pragma once

#include "platform/xml/XmlNode.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

namespace korvel {

class Paragraph;

// Inclusion of paragraphs, spread over the outline. Both walk the flat list of
// paragraph elements of DocumentBody in xmlDoc by their levels, and both end
// quietly on any failure, keeping what they set before it.

// Toggles the paragraph's inclusion ("1" becomes "0", anything else "1") and
// gives its subtree the same state; including also includes its ancestors. The
// document and colParagraphs change together.
// With a report given, it tells what the toggle set, so that a caller can
// repaint only what changed.
struct InclusionChange {
    // Held by colParagraphs, and by the document.
    Paragraph* paragraph;
    xml::Node element;
    // The state the element had.
    QString before;
    // The paragraph number of the element's ID where that is "P" and the
    // number as the model writes it; -1 for any other ID.
    long number;
};
struct InclusionReport {
    // Every paragraph the toggle set, in the order it set them: the toggled
    // one, its subtree in document order, then (including) the paragraphs
    // above it, the nearest first.
    std::vector<InclusionChange> changes;
    // How many of the changes are the toggled paragraph and its subtree.
    std::size_t subtree = 0;
    // The IDs of the paragraphs it sits under, the nearest first, as
    // DocumentAncestors would give them; including sets them too.
    QStringList ancestors;
    // The toggle walked all of its way back, so that ancestors holds every
    // one of them.
    bool walked = false;
    // With walked: every node before the toggled element is an element with
    // a Level of plain digits, which every reader of levels reads alike.
    bool plainBefore = false;
    // The toggled element, its subtree and the element after it stand side
    // by side with no other node between them, each with a Level of plain
    // digits, and every paragraph set has the ID "P" and its number as the
    // model writes it: every reader of levels ends the subtree where the
    // toggle ended it, and each changed paragraph's ID follows from its number.
    bool plain = false;
};
// True when the toggle ran to its end.
bool ToggleParagraphSelection(const QString& id, InclusionReport* report = nullptr);

// The IDs of the elements whose subtree holds the paragraph's element, the
// nearest first, found backwards through DocumentBody as the toggle finds
// them; empty on any failure.
QStringList DocumentAncestors(const QString& id);

// Sets the paragraph and its subtree to value, in xmlDoc only.
void SetSubtreeSelected(const QString& id, long value);

} // namespace korvel
