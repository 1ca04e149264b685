// Everything the tree subsystem keeps for the whole run, owned by the program
// and handed to the tree operations.
#pragma once

#include <string>
#include <vector>

#include "tree/dir_tree.h"
#include "tree/drive_list.h"
#include "tree/help.h"

namespace kivo {

// Move codes of the selection bars.
inline constexpr int kMoveUp = -1, kMoveDown = -2;

// The output directory as a DirTree index, and whether it is locked.
struct OutputPathState {
  int OutputPath = 0;             // 0: none chosen
  bool OutputPathLocked = false;  // while true, the output path is the current drive and directory
};

struct TreeState {
  DriveList drives;                          // the drives shown, in order
  DirTree tree;                              // every directory of those drives
  std::vector<std::string> TreeDisplay{1};   // display line of each DirTree entry; [0] unused
  int TreeSelection = 1;                     // the selected DirTree entry
  int TreeBarOffset = 0;                     // row of the bar below the pane's first row
  OutputPathState output;                    // the output path
  HelpText help;                             // the help lines and bar

  // True when the tree holds an entry, so that a directory is selected.
  bool HasSelection() const { return tree.TreeCount() > 0; }
  // The selected directory ("" when the tree is empty).
  const std::string& Selected() const { return tree[TreeSelection]; }
};

}  // namespace kivo
