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

// The grid stands this far right of the tree, leaving the vertical splitter
// bar its own strip to be grabbed in.
inline constexpr double kTreeGridGap = 40;
// What the grid's width leaves of the window beside the tree: the gap and the
// bar, with room to spare at the right edge.
inline constexpr double kGridWidthAllowance = 250;
// The caption over the grid stands in from both of the grid's edges by this
// much, so that it lines up with the grid's text rather than its frame.
inline constexpr double kGridCaptionInset = 20;

// The help box under the grid shows a paragraph's help text at this height
// after every layout; a horizontal drag changes it only until the next one.
inline constexpr double kHelpBoxHeight = 855;
// Between the grid and the help box, and between the tree's bottom and the
// grid's when there is no help text: the horizontal splitter bar's strip.
inline constexpr double kGridHelpGap = 100;

// A horizontal drag leaves at least this much of the tree's height under the
// grid, so that the help box cannot be squeezed out of sight by a drag.
inline constexpr double kDraggedRoomUnderGrid = 2450;
// After a horizontal drag the help box takes what is left under the grid less
// this, and shows only when that is at least kDraggedHelpBoxLeast high.
inline constexpr double kDraggedHelpGap = 200;
inline constexpr double kDraggedHelpBoxLeast = 200;

// While a splitter is dragged its preview bar stops this far from the
// window's edges, so that it can always be grabbed back.
inline constexpr double kVerticalDragMargin = 500;
inline constexpr double kHorizontalDragMargin = 200;
// The vertical preview bar ends this much above the bar it previews, so that
// the horizontal bar under it stays visible during the drag.
inline constexpr double kPreviewBarShortening = 20;

} // namespace korvel::editorlayout
