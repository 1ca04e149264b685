// Everything the tree subsystem keeps for the whole run, owned by the program
// and handed to the tree operations.
#pragma once

#include <string>
#include <vector>

#include "screen/scrolling_list.h"
#include "tree/dir_tree.h"
#include "tree/drive_list.h"

namespace kivo {

// The output directory as a DirTree index, and whether it is locked.
struct OutputPathState {
  int output_path = 0;              // 0: none chosen
  bool output_path_locked = false;  // while true, the output path is the current drive and directory
};

struct TreeState {
  DriveList drives;                        // the drives shown, in order
  DirTree dirs;                            // every directory of those drives
  ListBar bar;                             // the selected entry and the row of the bar in the pane
  OutputPathState output;                  // the output path

  // True when the tree holds an entry, so that a directory is selected.
  bool HasSelection() const { return dirs.count() > 0; }
  // The selected DirTree entry (1 while the tree is empty).
  int selection() const { return bar.entry; }
  // The selected directory ("" when the tree is empty).
  std::string Selected() const { return dirs[bar.entry]; }
  // The display line of entry i (1 to count), formed from its path when
  // asked: a tree of any size costs nothing more to show.
  std::string DisplayLine(int i) const;
};

}  // namespace kivo
