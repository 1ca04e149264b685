#include "files/files_window.h"

namespace kivo {

void FilesWindow::ParkCursor() {
  Screen& screen = main_.screen();
  screen.SetCursor(main_.layout().park_row(), ScreenLayout::kParkColumn);
  screen.HideCursor();
}

void FilesWindow::DrawEntry(int entry, int row, uint8_t attr) {
  if (entry < 0 || entry > list.file_count()) return;  // nothing loaded yet
  main_.screen().PrintAt(list.Line(entry), row, kLeft, attr);
}

void FilesWindow::MoveFileSelection(int code) {
  ParkCursor();
  if (code == kUp && selected_entry <= 1) return;
  const bool at_end = code == kDown && selected_entry >= list.file_count();
  if (!at_end) {
    if (selected_entry == 0) selected_entry = 1;
    if (code == kReset) {
      selected_entry = 1;
      selection_row = 0;
      return;
    }
    DrawEntry(selected_entry, kListTop + selection_row, main_.scheme().normal_text);
    const int step = code == kDown ? 1 : -1;
    selected_entry += step;
    selection_row += step;
    Screen& screen = main_.screen();
    if (kListTop + selection_row > ListBottom()) {
      screen.ScrollUp(kListTop, kLeft, ListBottom(), kRight, 1);
      ParkCursor();
      selection_row = PageSteps();
    } else if (selection_row < 0) {
      screen.ScrollDown(kListTop, kLeft, ListBottom(), kRight, 1);
      ParkCursor();
      selection_row = 0;
    }
  }
  DrawEntry(selected_entry, kListTop + selection_row, main_.scheme().selection_bar);
}

void FilesWindow::Home() {
  while (selected_entry > 1) MoveFileSelection(kUp);
}

void FilesWindow::End() {
  while (selected_entry < list.file_count()) MoveFileSelection(kDown);
}

void FilesWindow::PageUp() {
  for (int i = 0; i < PageSteps() && selected_entry > 1; ++i) MoveFileSelection(kUp);
}

void FilesWindow::PageDown() {
  for (int i = 0; i < PageSteps() && selected_entry < list.file_count(); ++i) MoveFileSelection(kDown);
}

void FilesWindow::TagSelectedFile() {
  if (selected_entry < 1 || selected_entry > list.file_count()) return;
  list.ToggleTag(selected_entry);
  MoveFileSelection(kDown);
}

void FilesWindow::DrawList() {
  if (list.file_count() == 0) return;
  const uint8_t normal = main_.scheme().normal_text;
  for (int i = 1; i <= list.file_count() && i + kListTop - 1 <= ListBottom(); ++i) DrawEntry(i, i + kListTop - 1, normal);
  // An empty directory highlights the empty entry 0: one blank, so the placeholder keeps the normal colour.
  DrawEntry(list.IsPlaceholder() ? 0 : 1, kListTop, main_.scheme().selection_bar);
}

}  // namespace kivo
