// The tree pane: one indented line per directory and a bar on the selected
// one. Pane rows 4 to ScreenRows - 10, columns 3 to 57.
#pragma once

#include <string>
#include <string_view>

#include "screen/main_screen.h"
#include "tree/tree_state.h"

namespace kivo {

// Returns the display line of a path: a root (C:\) as its drive (C:), any
// other directory as blanks up to its parent's last character and then a
// backslash and its own name (C:\DOS\UTIL\ gives 6 blanks and \UTIL).
std::string TreeDisplayLine(std::string_view path);

// Returns a display line as the pane shows it: whole when it fits the 55
// columns; else with as many of its leading blanks dropped as make its name
// end in the last column, and a name longer than the pane as its backslash
// and first 54 characters.
std::string FitTreeLine(std::string_view line);

// Draws the first screenful of the pane over the scan message (the display
// lines are formed from the DirTree as they are drawn).
void BuildTreeDisplay(MainScreen& main, TreeState& state);

// entry 1: select entry 1 with the bar on the first row, drawing only the
// output path line (the caller paints the bar). entry -1: only the output
// path line. entry 0: move the bar one line in direction kMoveUp or
// kMoveDown, scrolling the pane at its edges; nothing at the ends of the tree.
void MoveTreeSelection(MainScreen& main, TreeState& state, int direction, int entry);

// Paints entry 1's display line as the bar on the pane's first row.
void PaintFirstEntryBar(MainScreen& main, const TreeState& state);

// Multi-line moves, made of single moves drawn one by one. The caller
// reloads the Files window afterwards; the bool ones return false when they
// did nothing (and the caller then does nothing either).
// Up to ScreenRows - 14 steps, stopping at either end of the tree.
void TreePage(MainScreen& main, TreeState& state, int direction);
// To entry 1 / the last entry; the Files list area is blanked first.
bool TreeHome(MainScreen& main, TreeState& state);
bool TreeEnd(MainScreen& main, TreeState& state);
// To the last entry of the drive before the selected one (entry 1 on the
// first drive) / to the root of the next drive (the last entry on the last).
bool SelectPreviousDrive(MainScreen& main, TreeState& state);
bool SelectNextDrive(MainScreen& main, TreeState& state);

}  // namespace kivo
