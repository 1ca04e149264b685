// The file locator's walk over the tree: which directory holds a file.
#pragma once

#include <functional>
#include <string_view>

#include "tree/dir_tree.h"

namespace kivo {

// Returns the DirTree entry whose directory holds a file named spec, 0 when
// none does: the selected entry first, then the entries after it, then
// entries 1 up to the selected one. A repeated search (the name last found)
// does not take the selected entry at first, so it comes back to it last.
// file_exists is asked once per directory tested, with the directory's path
// (a backslash added when it lacks one) followed by spec; nothing is
// expanded, so a wildcard name matches only a file of that very name.
int FindFileEntry(const DirTree& tree, int selection, std::string_view spec, bool repeated,
                  const std::function<bool(std::string_view path)>& file_exists);

}  // namespace kivo
