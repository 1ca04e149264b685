// Deleting the selected file or the tagged files of the Files window.
#pragma once

#include <string_view>

#include "files/files_window.h"
#include "host/dos_fs.h"
#include "screen/modal.h"

namespace kivo {

// Asks in the dialog box how many files will go and waits through the loop
// for one key, the keys typed before the dialog was on the terminal dropped
// (they answer nothing): ESC, N or n puts the screen back and changes
// nothing, any other key confirms. Then deletes every tagged file, or the selected one when none is
// tagged, each under a message box, with the bar walking the list; the list
// is read again from dir (the DOS path it was loaded from, ending in a
// backslash) and entry 1 selected, and the main screen saved.
//
// Each file is deleted by its DOS path and the host identity it was listed
// with, so only the files listed go; one gone since the list was read is
// skipped without a word. A file the host refuses to delete (read-only,
// directory not writable) gets a message box naming it and the reason, and
// waits for any key; the other files still go. The placeholder of an empty
// directory deletes nothing. The status line's clock stands still meanwhile.
void DeleteFiles(FilesWindow& window, DosFileSystem& fs, std::string_view dir, ModalLoop& loop);

}  // namespace kivo
