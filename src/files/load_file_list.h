// Reading a directory into the Files window.
#pragma once

#include <functional>
#include <string_view>

#include "files/files_window.h"
#include "host/dos_fs.h"

namespace kivo {

// What becomes of the list rows shown before the new list is drawn.
enum class ListArea {
  kBlankFirst,  // the list area becomes the blank window (slot 4) first
  kDrawOver,    // the new lines are written over the old, the rows below the new list blanked
};

// Reads the ordinary files of dir (a DOS path ending in a backslash, such as
// C:\DOS\; empty when there is no directory) into window.list, sorts them and
// draws the window; the selection is left as it is. At most the window's
// capacity of files, the first the search returns; the files beyond it are
// counted (FileList::left_out) and the window says so. An empty or
// unreadable directory lists the placeholder.
//
// key_arrived is polled once per directory entry for the first 1,024
// entries, then once per 256 entries; when it returns true the
// load is abandoned: nothing is sorted or drawn and the result is false.
// The caller decides what a key means (it keeps the key and abandons only
// while the tree has the keys). Returns true when the list was drawn.
bool LoadFileList(FilesWindow& window, const DosFileSystem& fs, std::string_view dir, ListArea area,
                  const std::function<bool()>& key_arrived = {});

}  // namespace kivo
