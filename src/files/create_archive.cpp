#include "files/create_archive.h"

#include "files/load_file_list.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {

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

  const std::string spec_before = prompt.last_spec, typed_before = prompt.last_typed;
  if (!ReadName(prompt, main, loop, "", 0)) return false;
  const std::string_view problem = ArchiveNameProblem(prompt.last_spec);
  if (!problem.empty()) {
    prompt.last_spec = spec_before;  // a name refused is not remembered
    prompt.last_typed = typed_before;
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
  // The box shows the DOS name; the packer gets the name in the case it was
  // typed in, which a new archive keeps on the host.
  const std::string archive = tree.tree[target] + prompt.last_spec;
  const std::string host_archive = tree.tree[target] + prompt.last_typed;
  const std::string& dir = tree.Selected();
  MessageLines progress{archive, "Adding :", ""};
  // The packer's output goes to the null device: no file "null" is ever
  // made in the current directory, so none is deleted afterwards either.
  for (int i = files.selected_entry; i <= list.file_count(); ++i) {
    main.SaveMainScreen();
    if (list.Tagged(i)) {
      progress.line3 = list.NameColumn(i);
      ShowMessageBox(screen, main.scheme(), progress);
      screen.Refresh();
      runner.Run(AddToArchiveCommand(kind, host_archive, dir, list.NameColumn(i)));
      FileEntry& done = list.entry(i);
      done.tagged = false;
      done.mark_shown = true;
    }
    main.RestoreMainScreen();
    files.MoveFileSelection(FilesWindow::kDown);
  }
  for (int n = list.file_count(); n > 0; --n) files.MoveFileSelection(FilesWindow::kUp);
  LoadFileList(files, fs, dir, true, nullptr);
  ParkHiddenCursor(screen);
  main.SaveMainScreen();
  return true;
}

}  // namespace kivo
