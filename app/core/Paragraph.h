#pragma once

#include "app/core/KeyedList.h"
#include "platform/xml/XmlNode.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class TreeNode;

// Forgets that the model was known to read as a reload of the document would
// build it; every change of the model's children or parents calls it.
void fnForgetModelAsBuilt();

// The IDs of a paragraph's children in outline order. A child is known by
// its key alone: the list holds nothing beside it.
struct ParagraphChild {};
using ParagraphChildren = KeyedList<ParagraphChild>;

// One paragraph of the open specification. The map colParagraphs owns every
// paragraph; Children and parentID hold IDs only, so every parent and child
// lookup goes through the map.
class Paragraph {
public:
    // The editor's tree node that shows the paragraph; empty while not shown.
    void setTvNode(std::shared_ptr<TreeNode> node) { m_tvNode = std::move(node); }
    const std::shared_ptr<TreeNode>& tvNode() const { return m_tvNode; }

    ParagraphChildren& Children() { return m_children; }
    const ParagraphChildren& Children() const { return m_children; }

    short Number() const { return m_number; }

    void setLevel(const QString& level) { m_level = level; }
    const QString& Level() const { return m_level; }

    void setEdited(bool edited) { m_edited = edited; }
    bool Edited() const { return m_edited; }

    // Tabs become full stops. A paragraph is marked edited only when it had a
    // text and the new one differs: giving a paragraph its first text is not
    // an edit.
    void setText(const QString& text);
    const QString& Text() const { return m_text; }
    // The text a paragraph keeps (and tree and grid show) for a given one.
    static QString TextAsKept(const QString& text);

    void setSelected(const QString& selected) { m_selected = selected; }
    const QString& Selected() const { return m_selected; }

    // "P" followed by a decimal number of at most 32767; Number becomes that
    // number. Any other ID raises an Error and changes nothing.
    void setID(const QString& id);
    const QString& ID() const { return m_id; }

    void setParentID(const QString& parentID) {
        fnForgetModelAsBuilt();
        m_parentID = parentID;
    }
    const QString& parentID() const { return m_parentID; }

    // The paragraph stored in colParagraphs under parentID; the root gives
    // itself. Raises an Error when the map does not hold it.
    std::shared_ptr<Paragraph> Parent() const;

    void AddChild(const QString& childID);
    // Inserts newID right after existingID among the children; when existingID
    // is no child or newID already is one, shows "Unable to add new paragraph"
    // and changes nothing.
    void AddAfter(const QString& newID, const QString& existingID);
    // Builds the outline below this paragraph from the flat run of paragraph
    // elements that starts at element, adding every paragraph to
    // colParagraphs. On return element is the element where the build
    // stopped (absent when the run was used up). Failures pass to the caller;
    // what was built before stays.
    void AddChildren(xml::Node& element);
    void InsertSibling(const QString& newID);
    // newID becomes the first child.
    void InsertChild(const QString& newID);
    // An ID that is not a child raises an Error.
    void RemoveChild(const QString& childID);
    // Removes the paragraph id and its subtree from this paragraph's subtree:
    // deepest first, each from its parent's children, colParagraphs, the
    // document's body in xmlDoc and the editor. False when this subtree does
    // not hold id; "P0" is never removed (true). Failures pass to the caller.
    bool Remove(const QString& id);

private:
    void removeOne(const std::shared_ptr<Paragraph>& paragraph);
    // The paragraph id when its parent links lead, child by child, to this one.
    std::shared_ptr<Paragraph> linkedBelow(const QString& id) const;

    ParagraphChildren m_children;
    QString m_id;
    QString m_parentID;
    QString m_level;
    QString m_selected;
    QString m_text;
    short m_number = 0;
    bool m_edited = false;
    std::shared_ptr<TreeNode> m_tvNode;
};

// The editor's part of removing a paragraph: taking its tree node and grid
// row away. The editor registers it; Remove calls it for every paragraph it
// removes.
using RemoveParagraphCallback = std::function<void(Paragraph&)>;
void SetRemoveParagraphCallback(RemoveParagraphCallback callback);

// The Edited flag as the documents hold it. The reader takes a decimal number
// (0 false, any other true) or True/False in any letter case and raises an
// Error for anything else, an empty text too; the writer writes "True" or
// "False".
bool fnEditedFromText(const QString& text);
QString fnEditedToText(bool edited);
// The same text as UTF-8 bytes, for the byte writes of the document.
const char* fnEditedToBytes(bool edited);

// True when the model in colParagraphs is what the root's AddChildren builds
// from the run that starts at first: the same paragraphs, each under the same
// parent, the children in document order. Outlines that skip levels read
// differently once paragraphs come or go around the skip; the editor builds
// its model again when this gives false. A run the build would fail on gives
// true: a build would change nothing for the better.
bool fnModelReadsAsBuilt(const xml::Node& first);

// What is known of the model between edits: that a whole walk over the run
// from first said yes, ending at the end of the body or at the element stop
// the build stops at; for the document doc and the model of root with count
// paragraphs.
struct ModelKnownAsBuilt {
    bool known = false;
    const void* doc = nullptr;
    const Paragraph* root = nullptr;
    long count = 0;
    const _xmlNode* first = nullptr;
    const _xmlNode* stop = nullptr;
    // Every element of the run has a Level of plain digits that give 1 or
    // more, which every reader of levels reads as the same number.
    bool levelsFromOne = false;
};
// What an add or a delete knows of the model just before it changes it:
// whether the model then read as built, and where in the body the change
// goes. Taken right before the change and handed back right after it, so that
// fnModelReadsAsBuiltAfterEdit needs to read only the changed place.
struct ModelEditNote : ModelKnownAsBuilt {
    // A removal: the element before the removed run (none when the run
    // started the walk) and the element right after it.
    bool atStart = false;
    const _xmlNode* before = nullptr;
    const _xmlNode* after = nullptr;
    long removed = 0;
};
// Before removing the paragraph id with its subtree.
ModelEditNote fnNoteBeforeRemoving(const QString& id);
// Before adding one paragraph.
ModelEditNote fnNoteBeforeAdding();
// After the removal the note was taken for completed.
void fnNoteRemoved(const ModelEditNote& note);
// After the add the note was taken for completed: element is the new
// paragraph's element, in the body, and newID its paragraph.
void fnNoteAdded(const ModelEditNote& note, const xml::Node& element, const QString& newID);

// fnModelReadsAsBuilt's answer for the run that starts at first, right after
// the add or delete last noted; it reads the body and model only around the
// changed place when the model read as built before the change, and walks
// the whole run otherwise.
bool fnModelReadsAsBuiltAfterEdit(const xml::Node& first);
// Where the model is known to read as built from a run whose Levels are all
// plain digits that give 1 or more: the paragraph built from element, which
// is one of the run's elements, and the run's first element. None where the
// model is not known so, or element is no element of the run.
struct ModelRunPlace {
    const Paragraph* paragraph;
    const _xmlNode* first;
};
std::optional<ModelRunPlace> fnPlaceInRunAsBuilt(const _xmlNode* element);

// Called, when set, by every fnModelReadsAsBuiltAfterEdit with its answer,
// whether that was read around the change, the whole walk's answer for the
// same body and model, and whether both leave the same known for the next
// edit. What is known stays as the check left it.
struct ModelAsBuiltAudit {
    bool answer;
    bool aroundChange;
    bool whole;
    bool sameKnown;
};
void SetModelAsBuiltAudit(std::function<void(const ModelAsBuiltAudit&)> audit);

// Gives every element a build read without Edited (AddChildren) the attribute
// Edited="False", as the last of its attributes; the save calls it before it
// writes the model's flags, so that the elements no paragraph of the model
// stands for any longer (after a build that stopped, or a build again that
// stopped earlier) are written with it as well.
void fnWriteEditedOfReadElements(xml::Document& doc);

// A level or other whole number as the paragraph model reads it; anything but
// a decimal whole number raises an Error.
long fnParagraphLevelValue(const QString& level);

} // namespace korvel
