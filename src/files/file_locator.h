// The file locator: finds the next directory of the tree that holds a file
// of a given name and opens the Files window on it with the bar on the file.
#pragma once

#include <functional>
#include <string_view>

#include "files/files_window.h"
#include "files/name_prompt.h"
#include "host/dos_fs.h"
#include "screen/modal.h"
#include "tree/tree_state.h"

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

enum class LocateResult {
  kCancelled,  // Esc or a blank name: the main screen is back as it was
  kNotFound,   // the notice was shown and a key taken
  kFound,      // the Files window lists the directory and has the focus mark and the bar on the file
};

// F: asks for the name (pre-filled with the last name, else the field as the
// last prompt left it), searches the tree and, when a directory holds the
// file, walks the tree selection to it line by line, gives the Files window
// the focus mark, reads its list and walks its bar to the file (to the last
// entry when the file is not listed), then saves the main screen. On kFound
// the caller makes the Files window the active pane and notes it as loaded.
LocateResult LocateFile(MainScreen& main, TreeState& tree, FilesWindow& files, const DosFileSystem& fs,
                        ModalLoop& loop, NamePrompt& prompt);

}  // namespace kivo
