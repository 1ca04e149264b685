#include "files/delete_files.h"

#include <string>

#include "files/load_file_list.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr int kDialogColumn = 28;
constexpr size_t kMessageLine2Width = 53;  // columns 17 to 69 of the message box
constexpr size_t kMessageLine3Width = 33;  // columns 37 to 69

struct DeleteContext {
  FilesWindow& window;
  DosFileSystem& fs;
  std::string_view dir;
  const std::function<Key()>& wait_key;
  MessageLines lines;
};

void ShowAndPresent(DeleteContext& ctx, const MessageLines& lines) {
  MainScreen& main = ctx.window.main_screen();
  ShowMessageBox(main.screen(), main.scheme(), lines);
  main.screen().Refresh();
}

// Shows the message box for entry i and deletes its file.
void DeleteEntry(DeleteContext& ctx, int i) {
  const FileList& list = ctx.window.list;
  ctx.lines.line3 = list.NameColumn(i);
  ShowAndPresent(ctx, ctx.lines);

  // The host identity makes sure the file listed goes, under whatever alias
  // it has now (an earlier deletion may have renumbered the aliases), and
  // never another file that took over its name.
  const std::string path = std::string(TrimBlanks(ctx.dir)) + std::string(list.Name(i));
  const std::error_code error = ctx.fs.RemoveFile(path, list.entry(i).host);
  // Deleted, or gone since the list was read (or its name now another file's): nothing to say.
  // A directory that took its name is a refusal with its reason, like a read-only file.
  if (!error || error == std::errc::no_such_file_or_directory) return;

  MessageLines refused{"File Deletion",
                       PadRight("Cannot delete " + std::string(list.Name(i)) + ": " + error.message(),
                                kMessageLine2Width),
                       PadRight("Press any key to go on.", kMessageLine3Width)};
  ShowAndPresent(ctx, refused);
  ctx.wait_key();
}

}  // namespace

void DeleteFiles(FilesWindow& window, DosFileSystem& fs, std::string_view dir, const std::function<Key()>& wait_key,
                 const std::function<void()>& drop_typed_keys) {
  MainScreen& main = window.main_screen();
  Screen& screen = main.screen();
  const uint8_t text = main.scheme().dialog_text;
  FileList& list = window.list;

  main.SaveMainScreen();
  main.DrawDialogBox();
  screen.PrintAt("You are requesting to erase", 8, kDialogColumn, text);
  screen.PrintAt(" Press ESC to abort -or-   ", 11, kDialogColumn, text);
  screen.PrintAt(" another key to continue.  ", 12, kDialogColumn, text);
  screen.PrintAt(std::string(27, ' '), 13, kDialogColumn, text);

  int tagged = 0, first_tagged = 0;
  for (int i = 1; i <= list.file_count(); ++i) {
    if (!list.Tagged(i)) continue;
    if (tagged++ == 0) first_tagged = i;
  }
  const bool tagged_mode = tagged > 0;
  const int count = tagged_mode ? tagged : 1;
  screen.PrintAt(NumberText(count) + " of " + NumberText(list.file_count()) + " files.", 9, kDialogColumn, text);

  screen.SetCursor(12, 55);
  screen.HideCursor();
  screen.Refresh();
  if (drop_typed_keys) drop_typed_keys();
  // ESC aborts, and so does an answer of "no": the dialog reads like a question.
  const Key answer = wait_key();
  if (answer == Key::Char(keych::kEsc) || answer == Key::Char('N') || answer == Key::Char('n')) {
    main.RestoreMainScreen();
    return;
  }
  main.RestoreMainScreen();

  DeleteContext ctx{window, fs, dir, wait_key, {"File Deletion", "Using DOS delete to remove the following file ", ""}};
  if (tagged_mode) {
    while (window.selected_entry > first_tagged) window.MoveFileSelection(FilesWindow::kUp);
    while (window.selected_entry < first_tagged) window.MoveFileSelection(FilesWindow::kDown);
    for (int i = window.selected_entry; i <= list.file_count(); ++i) {
      main.SaveMainScreen();
      if (list.Tagged(i)) DeleteEntry(ctx, i);
      main.RestoreMainScreen();
      window.MoveFileSelection(FilesWindow::kDown);
    }
  } else {
    DeleteEntry(ctx, window.selected_entry);
    FileEntry& done = list.entry(window.selected_entry);
    done.tagged = false;
    done.mark_shown = true;
    main.RestoreMainScreen();
  }

  LoadFileList(window, fs, dir, true, nullptr);
  window.MoveFileSelection(FilesWindow::kReset);
  // The panes changed: the saved main screen must show the new list, not the deleted names.
  main.SaveMainScreen();
}

}  // namespace kivo
