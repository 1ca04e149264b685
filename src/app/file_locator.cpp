#include "app/file_locator.h"

#include <string>

#include "files/load_file_list.h"
#include "pure/fixed_text.h"
#include "tree/tree_search.h"

namespace kivo {

LocateResult LocateFile(MainScreen& main, TreeState& tree, TreeWindow& tree_window, FilesWindow& files,
                        const DosFileSystem& fs, ModalLoop& loop, NamePrompt& prompt) {
  Screen& screen = main.screen();
  main.SaveMainScreen();
  main.DrawDialogBox();
  screen.PrintAt("Enter the search filespec. ", 10, ScreenLayout::kDialogColumn, main.scheme().dialog_text);
  screen.PrintAt("  Name :               ", 13, ScreenLayout::kDialogColumn, main.scheme().dialog_text);

  // The last name entered comes back; without one, whatever the last prompt
  // left in the field, all of it counted as typed.
  const bool have_spec = !prompt.last_spec.empty();
  const std::string field = have_spec ? prompt.last_spec : prompt.field;
  const int length = have_spec ? static_cast<int>(prompt.last_spec.size()) : prompt.asked ? NamePrompt::kFieldWidth : 0;
  if (!ReadName(prompt, main, loop, field, length)) return LocateResult::kCancelled;

  // The name is looked for as typed: by its 8.3 name or by its host name.
  const std::string& spec = prompt.last_spec;
  const int found = FindFileEntry(tree.dirs, tree.selection(), prompt.last_typed, spec == prompt.last_found_spec,
                                  [&fs](std::string_view path) { return fs.FileExists(path); });
  if (found == 0) {
    ShowNotice(main, loop, {" Requested file not found. ", "", kStrikeAKey});
    return LocateResult::kNotFound;
  }

  main.RestoreMainScreen();
  tree_window.MoveTo(found);
  if (!main.FocusOnFiles()) main.ShowPaneFocus();
  files.Reset();
  LoadFileList(files, fs, tree.Selected(), ListArea::kBlankFirst);
  // The bar goes to the name the file is listed under.
  std::string dir = tree.Selected();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  const std::string listed = fs.ListedName(dir + prompt.last_typed).value_or(spec);
  const FileList& list = files.list;
  int at = 1;
  while (TrimBlanks(list.Name(at)) != listed && at < list.file_count()) ++at;
  files.MoveTo(at);
  prompt.last_found_spec = spec;
  screen.ParkCursor(main.layout().park());
  main.SaveMainScreen();
  return LocateResult::kFound;
}

}  // namespace kivo
