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
  int output_path = 0;             // 0: none chosen
  bool output_path_locked = false;  // while true, the output path is the current drive and directory
};

struct TreeState {
  DriveList drives;                          // the drives shown, in order
  DirTree tree;                              // every directory of those drives
  int tree_selection = 1;                     // the selected DirTree entry
  int tree_bar_offset = 0;                     // row of the bar below the pane's first row
  OutputPathState output;                    // the output path
  HelpText help;                             // the help lines and bar

  // True when the tree holds an entry, so that a directory is selected.
  bool HasSelection() const { return tree.TreeCount() > 0; }
  // The selected directory ("" when the tree is empty).
  std::string Selected() const { return tree[tree_selection]; }
  // The display line of entry i (1 to TreeCount), formed from its path when
  // asked: a tree of any size costs nothing more to show.
  std::string DisplayLine(int i) const;
};

}  // namespace kivo
