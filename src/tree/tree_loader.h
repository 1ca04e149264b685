// Loading the drive list and the DirTree: each drive from its tree file, or
// scanned (writing a new tree file) when it has none.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"
#include "host/user_cache.h"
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
    kTreeCut,             // the tree filled up during the drive: its further directories are left out
    kTooDeep,             // directories whose paths are too long for the host are left out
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
  // Asked while drives are scanned or read; once true (a request to quit)
  // the load ends at once, leaving no tree file of the drive being scanned behind.
  std::function<bool()> should_stop{};
  // Where the tree file of a drive whose root cannot be written is kept
  // instead (nullptr: nowhere, and such a drive is scanned at every start).
  const UserCache* cache = nullptr;
  // Every drive's tree file is kept in the cache: nothing is written into
  // the drives (a tree file found in a root is still read when the cache has none).
  bool cache_trees = false;
};

// Builds the drive list from the command tail and fills the DirTree drive
// by drive, up to its capacity, refreshing the terminal at the pace while
// drives are scanned. A tree file is read and written only as a regular file in the drive's root
// (or in the cache), never through a link; a new one replaces the old only
// once wholly written. A drive whose root (or whose tree file there) cannot
// be written keeps its tree file in the cache, silently, until a scan can
// write the root again; while the cache holds a drive's tree file, that one
// is read. Returns the problems met, one per drive and kind.
std::vector<TreeProblem> LoadDriveTrees(MainScreen& main, DosFileSystem& fs, RefreshPace& pace, TreeState& state,
                                        std::string_view tail, const TreeLoad& how = {});

// The name of a drive's tree file in the cache: its root's canonical host
// path as UserCache::FileNameFor writes it, then ".lst".
std::string CachedTreeFileName(std::string_view canonical_root);

}  // namespace kivo
