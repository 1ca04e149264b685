#include "files/file_locator.h"

#include <string>

#include "files/load_file_list.h"
#include "screen/text.h"
#include "tree/tree_window.h"

namespace kivo {

int FindFileEntry(const DirTree& tree, int selection, std::string_view spec, bool repeated,
                  const std::function<bool(std::string_view path)>& file_exists) {
  const int count = tree.TreeCount();
  if (count == 0 || selection < 1 || selection > count) return 0;
  const auto holds = [&](int d) {
    std::string path(TrimTrailingBlanks(tree[d]));
    if (path.empty() || path.back() != '\\') path += '\\';
    path += spec;
    return file_exists(path);
  };
  // The selected entry is tested even for a repeated search, whose result
  // then does not count: one open per directory, as in every search.
  if (holds(selection) && !repeated) return selection;
  for (int d = selection + 1; d <= count; ++d)
    if (holds(d)) return d;
  for (int d = 1; d <= selection; ++d)
    if (holds(d)) return d;
  return 0;
}

LocateResult LocateFile(MainScreen& main, TreeState& tree, FilesWindow& files, const DosFileSystem& fs,
                        ModalLoop& loop, NamePrompt& prompt) {
  Screen& screen = main.screen();
  main.SaveMainScreen();
  main.DrawDialogBox();
  screen.PrintAt("Enter the search filespec. ", 10, kDialogColumn, main.scheme().dialog_text);
  screen.PrintAt("  Name :               ", 13, kDialogColumn, main.scheme().dialog_text);

  // The last name entered comes back; without one, whatever the last prompt
  // left in the field, all of it counted as typed.
  const bool have_spec = !prompt.last_spec.empty();
  const std::string field = have_spec ? prompt.last_spec : prompt.field;
  const int length = have_spec ? static_cast<int>(prompt.last_spec.size()) : prompt.asked ? NamePrompt::kFieldWidth : 0;
  if (!ReadName(prompt, main, loop, field, length)) return LocateResult::kCancelled;

  // The name is looked for as typed: by its 8.3 name or by its host name.
  const std::string& spec = prompt.last_spec;
  const int found = FindFileEntry(tree.tree, tree.tree_selection, prompt.last_typed, spec == prompt.last_found_spec,
                                  [&fs](std::string_view path) { return fs.FileExists(path); });
  if (found == 0) {
    ShowNotice(main, loop, {" Requested file not found. ", "", kStrikeAKey});
    return LocateResult::kNotFound;
  }

  main.RestoreMainScreen();
  while (tree.tree_selection < found) MoveTreeSelection(main, tree, kMoveDown, 0);
  while (tree.tree_selection > found) MoveTreeSelection(main, tree, kMoveUp, 0);
  if (!main.FocusOnFiles()) main.ShowPaneFocus();
  files.MoveFileSelection(FilesWindow::kReset);
  LoadFileList(files, fs, tree.Selected(), true, nullptr);
  // The bar goes to the name the file is listed under.
  std::string dir = tree.Selected();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  const std::string listed = fs.ListedName(dir + prompt.last_typed).value_or(spec);
  const FileList& list = files.list;
  while (TrimBlanks(list.Name(files.selected_entry)) != listed && files.selected_entry < list.file_count())
    files.MoveFileSelection(FilesWindow::kDown);
  prompt.last_found_spec = spec;
  ParkHiddenCursor(screen);
  main.SaveMainScreen();
  return LocateResult::kFound;
}

}  // namespace kivo
