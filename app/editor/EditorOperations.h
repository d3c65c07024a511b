#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

class FlexGrid;
class Form;
class RichTextBox;
class TreeView;
struct FileStamp;
namespace xml {
class Document;
} // namespace xml

// What the other windows ask of the editor, and all they may: the start
// window hands documents over and takes the editor's hand-back, the guide
// saves, goes back and writes the Word document, the Bracket Wizard works on
// the paragraphs in the editor's grid, and the Word writer plugs in. The
// editor implements it; the other windows include this header, never the
// editor's own.
class EditorOperations {
public:
    // The loaded editor, or null.
    static EditorOperations* Loaded();
    // Loads the editor when it is not yet loaded; null when it cannot be.
    static EditorOperations* Load();

    // 6 Yes (saved), 7 No or nothing to ask, 2 Cancel. Never loads the editor.
    static int askSave();
    // For the other windows' changes to the open document (project fields,
    // header and footer): the loaded editor then asks before it closes.
    static void MarkUnsaved();
    // The document read from path into opened becomes the open one, its own
    // original; stamp is the file's state when it was read.
    static void TakeOpenedDocument(const xml::Document& opened, const QString& path,
                                   const FileStamp& stamp);
    // How the editor hands back to the start window: to its panel table
    // (true) or to the question screen last shown (false).
    static void SetReturnToStartWindow(std::function<void(bool panelTable)> handler);
    // The Word document writer: writes the saved specification at the path;
    // false when nothing could be written.
    static void SetWordWriter(std::function<std::optional<QString>(const QString& xmlFile)> writer);

    // The editor's window, which the guide follows and the start window shows.
    virtual Form& EditorForm() = 0;
    // Builds tree and grid from the open document.
    virtual void LoadMainForm() = 0;

    // The guide's steps. Both give false when the editor stays as it was
    // (a cancelled question, a failed save).
    virtual bool Back_Click() = 0;
    virtual bool mnuFileSave_Click() = 0;
    virtual void ExportToWord() = 0;

    // The Bracket Wizard's work on the grid: the paragraph rows, the in-place
    // box it closes, the tree it stands beside.
    virtual FlexGrid* fgFlexGrid() const = 0;
    virtual RichTextBox* txBox() const = 0;
    virtual TreeView* tvTreeView() const = 0;
    virtual void fgflexgrid_LeaveCell() = 0;
    virtual void fnSelectTreeNode(const QString& key) = 0;
    // A paragraph's new text (in the in-place box) into grid, document and
    // tree, and the pictures that text changes.
    virtual void UpdateTextinFlexGrid(const QString& ParagraphID) = 0;
    virtual void fnUpdateXMLDomText(const QString& id) = 0;
    virtual void fnUpdateTreeText(const QString& id) = 0;
    virtual void RefreshTreeNodeCheckBoxes(const QStringList& ids) = 0;
    virtual bool fnIsBarcketwizardFinished() = 0;
    // Act on the grid's current row.
    virtual void fnRestoreParagraphtoDefault() = 0;
    virtual void DeleteParagraph_Click() = 0;

protected:
    EditorOperations() = default;
    ~EditorOperations() = default;
    EditorOperations(const EditorOperations&) = delete;
    EditorOperations& operator=(const EditorOperations&) = delete;
};

} // namespace korvel
