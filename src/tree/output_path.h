// The output path: the directory that receives extracted members and new
// archives, shown on the first line of the output path pane.
#pragma once

#include "host/dos_fs.h"
#include "screen/main_screen.h"
#include "tree/tree_state.h"

namespace kivo {

// Writes the path line (row ScreenRows - 7 from column 3): the locked output
// path, else the selected directory, padded or cut to the pane's 55 columns.
void ShowOutputPathLine(MainScreen& main, const TreeState& state);

// ENTER in the tree: unlocks when the selected directory is the locked one,
// else locks the selected directory and makes it the current drive and
// directory (a directory that cannot be entered leaves it unlocked).
// Nothing when the tree is empty.
void LockOutputPath(MainScreen& main, TreeState& state, DosFileSystem& fs);

// The directory new archives go to: the locked output path, else the selected directory.
std::string OutputDir(const TreeState& state);

// Makes the selected directory the current drive and directory and points
// the output path at it, leaving it unlocked. Nothing when the tree is empty.
void MakeSelectedDirCurrent(MainScreen& main, TreeState& state, DosFileSystem& fs);

}  // namespace kivo
