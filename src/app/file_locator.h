// The file locator (F): finds the next directory of the tree that holds a
// file of a given name and opens the Files window on it with the bar on the
// file. It joins both panes, so it belongs to the program.
#pragma once

#include "files/files_window.h"
#include "files/name_prompt.h"
#include "host/dos_fs.h"
#include "screen/modal.h"
#include "tree/tree_state.h"
#include "tree/tree_window.h"

namespace kivo {

enum class LocateResult {
  kCancelled,  // Esc or a blank name: the main screen is back as it was
  kNotFound,   // the notice was shown and a key taken
  kFound,      // the Files window lists the directory and has the focus mark and the bar on the file
};

// Asks for the name (pre-filled with the last name, else the field as the
// last prompt left it), searches the tree (FindFileEntry) and, when a
// directory holds the file, walks the tree bar to it, gives the Files window
// the focus mark, reads its list and walks its bar to the file (to the last
// entry when the file is not listed), then saves the main screen. On kFound
// the caller makes the Files window the active pane and notes it as loaded.
LocateResult LocateFile(MainScreen& main, TreeState& tree, TreeWindow& tree_window, FilesWindow& files,
                        const DosFileSystem& fs, ModalLoop& loop, NamePrompt& prompt);

}  // namespace kivo
