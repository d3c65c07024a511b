#pragma once

#include <functional>

namespace korvel {

// What the editor asks of the guide, and all it may: the guide's hold on
// paragraphs (its cursor and the Bracket Wizard's box) follows the editor's
// document, and a double click on a paragraph with choices starts the Bracket
// Wizard on it. The guide implements it; the editor includes this header,
// never the guide's own.
class GuideOperations {
public:
    // The loaded guide, or null.
    static GuideOperations* Loaded();

    // The editor replaced its document: the cursor and the wizard's box named
    // paragraphs of the old one.
    static void DocumentReplaced();
    // Runs the editor's removal of paragraphs so that the cursor and the box
    // afterwards name paragraphs that are still there.
    static void RemovingParagraphs(const std::function<void()>& remove);

    // The Bracket Wizard's Next: the next group of choices from the cursor.
    virtual void cmdNext_Click() = 0;

protected:
    GuideOperations() = default;
    ~GuideOperations() = default;
    GuideOperations(const GuideOperations&) = delete;
    GuideOperations& operator=(const GuideOperations&) = delete;
};

} // namespace korvel
