#include "screen/main_screen.h"

#include "screen/window.h"

namespace kivo {

const std::array<std::string, 3> kBannerLines = {
    "   kivo  -  keyboard file manager and archive browser  ",
    "   Trees, files, ZIP and ARC archives on one screen.   ",
    "   Press F1 for the keys, F10 to leave.  Mossglade.    ",
};

void MainScreen::DrawTreePane() {
  screen_.PrintAt(title_rows_[0], 1, 1, scheme_.title_row1);
  screen_.PrintAt(title_rows_[1], 2, 1, scheme_.title_row2);
  const ScreenLayout at = layout();
  DrawWindow(screen_, ScreenLayout::kTreeTop, 2, at.tree_bottom(), 57, frame::kDouble, scheme_.pane_frame.fg, scheme_.pane_frame.bg, scheme_.pane_title,
             "Directory Structure");
}

void MainScreen::DrawOutputPane() {
  const ScreenLayout at = layout();
  DrawWindow(screen_, at.output_top(), 2, at.output_bottom(), 57, frame::kDouble, scheme_.pane_frame.fg,
             scheme_.pane_frame.bg, scheme_.pane_title, "Output Path Specification");
  for (int i = 0; i < 3; ++i) {
    screen_.PrintAt(kBannerLines[static_cast<size_t>(i)], at.banner_row() + i, ScreenLayout::kTreeTextColumn,
                    scheme_.normal_text);
  }
}

void MainScreen::DrawFilesPane() {
  DrawWindow(screen_, ScreenLayout::kFilesTop, ScreenLayout::kFilesLeft, layout().files_bottom(),
             ScreenLayout::kFilesRight, frame::kDouble, scheme_.pane_frame.fg, scheme_.pane_frame.bg, scheme_.pane_title,
             "Dir Files");
}

void MainScreen::ShowPaneFocus() {
  focus_on_files_ = !focus_on_files_;
  screen_.PrintAt("Directory Structure", 3, 3, focus_on_files_ ? scheme_.normal_text : scheme_.active_title);
  screen_.PrintAt("Dir Files", 3, 61, focus_on_files_ ? scheme_.active_title : scheme_.normal_text);
  SaveMainScreen();
  screen_.SetCursor(layout().park_row(), 79);
}

void MainScreen::DrawDialogBox() {
  screen_.PaintBox(8, 23, 14, 25, scheme_.shadow);
  screen_.PaintBox(15, 23, 15, 55, scheme_.shadow);
  DrawWindow(screen_, 8, 25, 13, 56, frame::kDoubleHorizontal, scheme_.dialog_frame.fg, scheme_.dialog_frame.bg, scheme_.dialog_title, "");
}

void MainScreen::DrawHelpBox(int left, int right, int lines) {
  screen_.PaintBox(4, left - 2, lines + 4, left + 1, scheme_.shadow);
  screen_.PaintBox(lines + 4, left - 2, lines + 4, right - 1, scheme_.shadow);
  DrawWindow(screen_, 4, left, lines + 2, right, frame::kDoubleHorizontal, scheme_.dialog_frame.fg, scheme_.dialog_frame.bg,
             scheme_.dialog_title, "");
}

MainScreen::Area MainScreen::AreaOf(Slot slot) const {
  if (slot == kBlankFiles) return {ScreenLayout::kFilesTop, ScreenLayout::kFilesLeft, layout().list_bottom(), 78};
  return {1, 1, layout().main_bottom(), kScreenColumns};
}

std::vector<Cell>& MainScreen::StorageOf(Slot slot) {
  switch (slot) {
    case kMain: return main_slot_;
    case kSecond: return second_slot_;
    case kBlankFiles: break;
  }
  return blank_files_slot_;
}

void MainScreen::SaveScreen(Slot slot) {
  const Area a = AreaOf(slot);
  StorageOf(slot) = screen_.SaveRect(a.top, a.left, a.bottom, a.right);
}

void MainScreen::RestoreScreen(Slot slot) {
  const Area a = AreaOf(slot);
  // A slot never saved restores as cells of character 0 in attribute 0.
  screen_.RestoreRect(StorageOf(slot), a.top, a.left, a.bottom, a.right);
}

}  // namespace kivo
