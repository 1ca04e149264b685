// Loading the drive list and the DirTree: each drive from its tree file, or
// scanned (writing a new tree file) when it has none.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"
#include "screen/main_screen.h"
#include "screen/refresh_pace.h"
#include "tree/tree_state.h"

namespace kivo {

// A drive that could not be loaded as it should, for the caller to show.
struct TreeProblem {
  enum Kind {
    kNoDrive,          // not a mapped drive, or its directory cannot be read: no entries
    kTreeFileUnread,   // its tree file exists but cannot be read: no entries
    kTreeFileUnsaved,  // scanned into memory, but the tree file could not be written
    kTreeFileNotRegular,  // the tree file is a link, FIFO, device or directory: scanned into memory, left alone
    kSameDirectory,       // the drive's directory is that of an earlier drive of the list (other): no entries
    kTreeFull,            // the tree was full before the drive's turn: no entries, its tree file untouched
  };
  std::string drive;  // the drive list entry, such as "Q:"
  Kind kind;
  std::string other{};  // kSameDirectory: the earlier drive, such as "C:"
  bool operator==(const TreeProblem&) const = default;
};

// Returns the two message box lines of a problem (first and second text line).
std::array<std::string, 2> TreeProblemText(const TreeProblem& problem);

struct TreeLoad {
  bool trees_only = false;  // a rescan: keep the start-up drive list when the tail names none
  std::string rescan;       // a drive scanned even when its tree file is still there ("" for none)
  // Asked while drives are scanned; once true (a request to quit) the load
  // ends at once, leaving no tree file of the drive being scanned behind.
  std::function<bool()> should_stop{};
};

// Builds the drive list from the command tail and fills the DirTree drive
// by drive, refreshing the terminal at the pace while drives are scanned. A tree file is read and
// written only as a regular file in the drive's root, never through a link;
// a new one replaces the old only once wholly written. Returns the problems met,
// one per drive and kind.
std::vector<TreeProblem> LoadDriveTrees(MainScreen& main, DosFileSystem& fs, RefreshPace& pace, TreeState& state,
                                        std::string_view tail, const TreeLoad& how = {});

}  // namespace kivo
