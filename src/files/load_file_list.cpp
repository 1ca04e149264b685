#include "files/load_file_list.h"

#include <algorithm>
#include <limits>
#include <string>

namespace kivo {
namespace {

constexpr size_t kLookEveryEntry = 1024;

// Gives the list rows from first_row down the cells of the blank window
// (slot 4) and leaves the rest as shown.
void BlankRowsFrom(FilesWindow& window, int first_row) {
  MainScreen& main = window.main_screen();
  Screen& screen = main.screen();
  const Rect slot = main.layout().blank_files();
  if (first_row > slot.bottom) return;
  const Rect below{first_row, slot.left, slot.bottom, slot.right};
  const auto shown = screen.SaveRect(slot);
  main.RestoreScreen(MainScreen::kBlankFiles);
  const auto blank = screen.SaveRect(below);
  screen.RestoreRect(shown, slot);
  screen.RestoreRect(blank, below);
}

}  // namespace

bool LoadFileList(FilesWindow& window, const DosFileSystem& fs, std::string_view dir, ListArea area,
                  const std::function<bool()>& key_arrived) {
  if (area == ListArea::kBlankFirst) window.main_screen().RestoreScreen(MainScreen::kBlankFiles);
  FileList& list = window.list;
  list.Clear();

  DosSearch search(fs);
  // Attribute 0: ordinary and read-only files only; no directories, hidden or system files.
  if (dir.empty() || search.First(std::string(dir) + "*.*", 0) != doserr::kOk) {
    list.SetPlaceholder();
  } else {
    // The list holds at most `capacity` files, the first the search returns;
    // the rest are only counted, for the notice.
    const size_t capacity = std::clamp<size_t>(window.capacity(), 1, std::numeric_limits<int>::max() - 1);
    bool more = !list.Add(search.found());
    // A look at the keyboard costs a system call: once per entry for the
    // first thousand, then once per 256 entries, a few microseconds' reading.
    size_t looks = 0;
    while (!more) {
      if (key_arrived && (++looks <= kLookEveryEntry || looks % 256 == 0) && key_arrived()) return false;
      if (search.Next() != doserr::kOk) break;
      more = static_cast<size_t>(list.file_count()) >= capacity || !list.Add(search.found());
    }
    if (more) list.SetLeftOut(1 + search.CountRest());
    list.Sort();
  }

  if (area == ListArea::kDrawOver) BlankRowsFrom(window, ScreenLayout::kListTop + list.file_count());
  window.DrawList();
  return true;
}

}  // namespace kivo
