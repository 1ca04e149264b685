// Loading the drive list and the DirTree: each drive from its tree file, or
// scanned (writing a new tree file) when it has none.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pure/clock.h"
#include "host/dos_fs.h"
#include "screen/main_screen.h"
#include "tree/tree_state.h"

namespace kivo {

// A drive that could not be loaded as it should, for the caller to show.
struct TreeProblem {
  enum Kind {
    kNoDrive,          // not a mapped drive, or its directory cannot be read: no entries
    kTreeFileUnread,   // its tree file exists but cannot be read: no entries
    kTreeFileUnsaved,  // scanned into memory, but the tree file could not be written
  };
  std::string drive;  // the drive list entry, such as "Q:"
  Kind kind;
  bool operator==(const TreeProblem&) const = default;
};

// Returns the two message box lines of a problem (first and second text line).
std::array<std::string, 2> TreeProblemText(const TreeProblem& problem);

struct TreeLoad {
  bool trees_only = false;  // a rescan: keep the start-up drive list when the tail names none, skip the help
  std::string rescan;       // a drive scanned even when its tree file is still there ("" for none)
};

// Builds the drive list from the command tail and fills the DirTree drive
// by drive; at start-up also loads the help text. Returns the problems met,
// one per drive and kind.
std::vector<TreeProblem> LoadDriveTrees(MainScreen& main, DosFileSystem& fs, const Clock& clock, TreeState& state,
                                        std::string_view tail, const TreeLoad& how = {});

}  // namespace kivo
