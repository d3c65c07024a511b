#pragma once

// The editor's fixed sizes, in twips. Each is set in more than one place or
// read by another rule, so it is named once here.
namespace korvel::editorlayout {

// Each outline level stands this far right of its parent in the tree, in the
// window's first tree and in every one a rebuild makes.
inline constexpr double kTreeIndentation = 200;

// The grid's first column carries only the mark of the paragraph chosen in
// the tree.
inline constexpr int kMarkColumnWidth = 250;
// The number column: a label indented for its level must fit on one line in
// it, or the indent gives way (see labelIndent).
inline constexpr int kNumberColumnWidth = 2500;
// Kept free right of the text column so that the vertical scroll bar never
// hides the end of a line.
inline constexpr int kScrollBarRoom = 350;

// Neither the tree nor the grid is left narrower than this, so that a pane
// can never be dragged out of reach; a tree asked to be narrower goes back to
// kTreeWidthReset.
inline constexpr double kMinPaneWidth = 1500;
inline constexpr double kTreeWidthReset = 5400;

} // namespace korvel::editorlayout
