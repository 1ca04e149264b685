#include "files/create_archive.h"

#include <algorithm>
#include <vector>

#include "files/load_file_list.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr size_t kMessageLine2Width = 53;  // columns 17 to 69 of the message box
constexpr size_t kMessageLine3Width = 33;  // columns 37 to 69

}  // namespace

Command AddToArchiveCommand(ArchiveKind kind, std::string_view archive, std::string_view dir,
                            std::string_view name_entry) {
  // The name entry loses its leading blank and keeps its trailing ones.
  std::string file(dir);
  file += name_entry.substr(name_entry.empty() ? 0 : 1);
  return Command{kind == ArchiveKind::kZip ? Program::kZipAdd : Program::kArcAdd,
                 {std::string(archive), std::move(file)},
                 Redirect::kNullFile};
}

std::string_view ArchiveNameProblem(std::string_view name) {
  // A slash or NUL cannot stand in a host name; a colon or backslash would
  // make the name a path to somewhere else.
  if (name.find_first_of(std::string_view("/:\\\0", 4)) != std::string_view::npos) return "a / : or \\ is in it";
  if (name.find_first_not_of('.') == std::string_view::npos) return "it is dots only";
  return "";
}

bool CreateArchive(ArchiveKind kind, MainScreen& main, const TreeState& tree, FilesWindow& files,
                   const DosFileSystem& fs, ModalLoop& loop, CommandRunner& runner, NamePrompt& prompt) {
  Screen& screen = main.screen();
  const uint8_t text = main.scheme().dialog_text;
  main.SaveMainScreen();
  main.DrawDialogBox();
  screen.PrintAt(std::string(27, ' '), 8, kDialogColumn, text);
  screen.PrintAt("Please supply the filename ", 9, kDialogColumn, text);
  screen.PrintAt("to be created.  Extension  ", 10, kDialogColumn, text);
  screen.PrintAt("will be assumed.           ", 11, kDialogColumn, text);
  screen.PrintAt("  Name :               ", 13, kDialogColumn, text);

  const std::string spec_before = prompt.last_spec;
  if (!ReadName(prompt, main, loop, "", 0)) return false;
  const std::string_view problem = ArchiveNameProblem(prompt.last_spec);
  if (!problem.empty()) {
    prompt.last_spec = spec_before;  // a name refused is not remembered
    std::string reason(1, ' ');
    reason.append(problem).push_back('.');
    reason = PadRight(reason, 27);
    ShowNotice(main, loop, {"Not a usable file name:    ", reason, kStrikeAKey});
    return false;
  }

  FileList& list = files.list;
  int first_tagged = 0;
  for (int i = 1; i <= list.file_count() && first_tagged == 0; ++i)
    if (list.Tagged(i)) first_tagged = i;
  if (first_tagged == 0) {
    ShowNotice(main, loop, {"I see no work to accomplish.", "", kStrikeAKey});
    return false;
  }

  main.RestoreMainScreen();
  while (files.selected_entry > first_tagged) files.MoveFileSelection(FilesWindow::kUp);
  while (files.selected_entry < first_tagged) files.MoveFileSelection(FilesWindow::kDown);

  const int target = tree.output.output_path_locked ? tree.output.output_path : tree.tree_selection;
  const std::string archive = tree.tree[target] + prompt.last_spec;
  const std::string& dir = tree.Selected();
  MessageLines progress{archive, "Adding :", ""};
  std::vector<HostIdentity> not_added;  // the files the packer did not take, kept tagged
  std::string first_name, first_reason;
  // The packer's output goes to the null device: no file "null" is ever
  // made in the current directory, so none is deleted afterwards either.
  for (int i = files.selected_entry; i <= list.file_count(); ++i) {
    main.SaveMainScreen();
    if (list.Tagged(i)) {
      progress.line3 = list.NameColumn(i);
      ShowMessageBox(screen, main.scheme(), progress);
      screen.Refresh();
      const CommandResult result = runner.Run(AddToArchiveCommand(kind, archive, dir, list.NameColumn(i)));
      FileEntry& done = list.entry(i);
      if (result.ok()) {
        done.tagged = false;
        done.mark_shown = true;
      } else {
        if (not_added.empty()) {
          first_name = done.name;
          first_reason = result.error;
        }
        not_added.push_back(done.host);
      }
    }
    main.RestoreMainScreen();
    files.MoveFileSelection(FilesWindow::kDown);
  }
  for (int n = list.file_count(); n > 0; --n) files.MoveFileSelection(FilesWindow::kUp);
  LoadFileList(files, fs, dir, true, nullptr);
  if (!not_added.empty()) {
    // Whatever was not packed keeps its tag, so no one takes it for packed.
    bool kept = false;
    for (int i = 1; i <= list.file_count(); ++i) {
      FileEntry& entry = list.entry(i);
      if (std::find(not_added.begin(), not_added.end(), entry.host) == not_added.end()) continue;
      entry.tagged = true;
      entry.mark_shown = true;
      kept = true;
    }
    if (kept) files.DrawList();
  }
  ParkHiddenCursor(screen);
  main.SaveMainScreen();
  if (!not_added.empty()) {
    std::string which = first_name;
    if (not_added.size() > 1) {
      which += " and " + std::to_string(not_added.size() - 1) + " more file" + (not_added.size() == 2 ? "" : "s");
    }
    ShowMessageBox(screen, main.scheme(),
                   {"Not added:", PadRight(which, kMessageLine2Width), PadRight(first_reason, kMessageLine3Width)});
    loop.WaitKey(ModalOptions{.clock_runs = false});
    main.RestoreMainScreen();
  }
  return true;
}

}  // namespace kivo
