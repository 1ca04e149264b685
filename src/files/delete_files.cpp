#include "files/delete_files.h"

#include <string>

#include "files/load_file_list.h"
#include "pure/fixed_text.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr int kDialogColumn = ScreenLayout::kDialogColumn;
constexpr ModalOptions kClockStill{.clock_runs = false, .flush_first = false};

struct DeleteContext {
  FilesWindow& window;
  DosFileSystem& fs;
  std::string_view dir;
  ModalLoop& loop;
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
  ctx.lines.line3 = list.NameField(i);
  ShowAndPresent(ctx, ctx.lines);

  // The host identity makes sure the file listed goes, under whatever alias
  // it has now (an earlier deletion may have renumbered the aliases), and
  // never another file that took over its name.
  const std::string path = std::string(TrimBlanks(ctx.dir)) + std::string(list.Name(i));
  const Result<void> removed = ctx.fs.RemoveFile(path, list.Host(i));
  // Deleted, or gone since the list was read (or its name now another file's): nothing to say.
  // A directory that took its name is a refusal with its reason, like a read-only file.
  if (removed || removed.failure().code() == std::errc::no_such_file_or_directory) return;

  MessageLines refused{"File Deletion",
                       PadRight("Cannot delete " + std::string(list.Name(i)) + ": " + removed.failure().why(),
                                MessageLines::kLine2Width),
                       PadRight("Press any key to go on.", MessageLines::kLine3Width)};
  ShowAndPresent(ctx, refused);
  ctx.loop.WaitKey(kClockStill);
}

}  // namespace

void DeleteFiles(FilesWindow& window, DosFileSystem& fs, std::string_view dir, ModalLoop& loop) {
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

  const int tagged = list.TaggedCount();
  const bool tagged_mode = tagged > 0;
  const int count = tagged_mode ? tagged : 1;
  screen.PrintAt(NumberText(count) + " of " + NumberText(list.file_count()) + " files.", 9, kDialogColumn, text);

  screen.ParkCursor(ScreenLayout::kDeleteQuestion);
  // The dialog is on the terminal before the keys typed ahead of it are dropped.
  // ESC aborts, and so does an answer of "no": the dialog reads like a question.
  const Key answer = loop.WaitKey({.clock_runs = false, .flush_first = true});
  if (answer == Key::Char(keych::kEsc) || answer == Key::Char('N') || answer == Key::Char('n')) {
    main.RestoreMainScreen();
    return;
  }
  main.RestoreMainScreen();

  DeleteContext ctx{window, fs, dir, loop, {"File Deletion", "Using DOS delete to remove the following file ", ""}};
  if (tagged_mode) {
    window.WalkTagged([&ctx](int i) { DeleteEntry(ctx, i); });
  } else {
    DeleteEntry(ctx, window.selected());
    list.Untag(window.selected());
    main.RestoreMainScreen();
  }

  LoadFileList(window, fs, dir, ListArea::kBlankFirst);
  window.Reset();
  // The panes changed: the saved main screen must show the new list, not the deleted names.
  main.SaveMainScreen();
}

}  // namespace kivo
