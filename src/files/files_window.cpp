#include "files/files_window.h"

namespace kivo {

void FilesWindow::ParkCursor() {
  Screen& screen = main_.screen();
  screen.SetCursor(screen.rows(), kScreenColumns);
  screen.HideCursor();
}

void FilesWindow::DrawEntry(int entry, int row, uint8_t attr) {
  if (entry < 0 || entry > List.FileCount) return;  // nothing loaded yet
  main_.screen().PrintAt(List.Line(entry), row, kLeft, attr);
}

void FilesWindow::MoveFileSelection(int code) {
  ParkCursor();
  if (code == kUp && SelectedEntry <= 1) return;
  const bool at_end = code == kDown && SelectedEntry >= List.FileCount;
  if (!at_end) {
    if (SelectedEntry == 0) SelectedEntry = 1;
    if (code == kReset) {
      SelectedEntry = 1;
      SelectionRow = 0;
      return;
    }
    DrawEntry(SelectedEntry, ListTop + SelectionRow, main_.scheme().NormalText);
    const int step = code == kDown ? 1 : -1;
    SelectedEntry += step;
    SelectionRow += step;
    Screen& screen = main_.screen();
    if (ListTop + SelectionRow > ListBottom()) {
      screen.ScrollUp(ListTop, kLeft, ListBottom(), kRight, 1);
      ParkCursor();
      SelectionRow = PageSteps();
    } else if (SelectionRow < 0) {
      screen.ScrollDown(ListTop, kLeft, ListBottom(), kRight, 1);
      ParkCursor();
      SelectionRow = 0;
    }
  }
  DrawEntry(SelectedEntry, ListTop + SelectionRow, main_.scheme().SelectionBar);
}

void FilesWindow::Home() {
  while (SelectedEntry > 1) MoveFileSelection(kUp);
}

void FilesWindow::End() {
  while (SelectedEntry < List.FileCount) MoveFileSelection(kDown);
}

void FilesWindow::PageUp() {
  for (int i = 0; i < PageSteps() && SelectedEntry > 1; ++i) MoveFileSelection(kUp);
}

void FilesWindow::PageDown() {
  for (int i = 0; i < PageSteps() && SelectedEntry < List.FileCount; ++i) MoveFileSelection(kDown);
}

void FilesWindow::TagSelectedFile() {
  if (SelectedEntry < 1 || SelectedEntry > List.FileCount) return;
  std::string& mark = List.TagMark[static_cast<size_t>(SelectedEntry)];
  mark = mark == " " ? std::string(1, FileList::kTagged) : " ";
  MoveFileSelection(kDown);
}

void FilesWindow::DrawList() {
  if (List.FileCount == 0) return;
  const uint8_t normal = main_.scheme().NormalText;
  for (int i = 1; i <= List.FileCount && i + ListTop - 1 <= ListBottom(); ++i) DrawEntry(i, i + ListTop - 1, normal);
  // An empty directory highlights the empty entry 0: one blank, so the placeholder keeps the normal colour.
  DrawEntry(List.IsPlaceholder() ? 0 : 1, ListTop, main_.scheme().SelectionBar);
}

}  // namespace kivo
