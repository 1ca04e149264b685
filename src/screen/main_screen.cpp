/*
 * Draws the main screen's panes, dialog box and help box into the cells of the shared Screen, and
 * keeps copies of areas so that an overlay can be undone. Pane positions are worked out from the
 * current row count at each call. A slot holds cells alone, so restoring one brings back neither
 * the cursor nor the focus state. Nothing here refreshes the terminal; the drawing shows at the
 * next Screen::Refresh.
 */
#include "screen/main_screen.h"

#include "screen/window.h"

namespace kivo {

const std::array<std::string, 3> kBannerLines = {
    "   kivo  -  keyboard file manager and archive browser  ",
    "   Trees, files, ZIP, ARC, tar, 7z, RAR on one screen. ",
    "   Press F1 for the keys, F10 to leave.  Mossglade.    ",
};

void MainScreen::DrawTreePane() {
  screen_.PrintAt(title_rows_[0], 1, 1, scheme_.title_row1);
  screen_.PrintAt(title_rows_[1], 2, 1, scheme_.title_row2);
  DrawWindow(screen_, layout().tree_pane(), PaneLook(), "Directory Structure");
}

void MainScreen::DrawOutputPane() {
  const ScreenLayout at = layout();
  DrawWindow(screen_, at.output_pane(), PaneLook(), "Output Path Specification");
  for (int i = 0; i < 3; ++i) {
    screen_.PrintAt(kBannerLines[static_cast<size_t>(i)], at.banner_row() + i, ScreenLayout::kTreeTextColumn,
                    scheme_.normal_text);
  }
}

void MainScreen::DrawFilesPane() {
  DrawWindow(screen_, layout().files_pane(), PaneLook(), "Dir Files");
}

// Reprints both titles over the cells where DrawWindow put them: the Files pane's inside starts at
// column 60, so its title starts at 61. The save comes after the reprint so that a later restore
// shows the new mark.
void MainScreen::ShowPaneFocus() {
  focus_on_files_ = !focus_on_files_;
  screen_.PrintAt("Directory Structure", 3, 3, focus_on_files_ ? scheme_.normal_text : scheme_.active_title);
  screen_.PrintAt("Dir Files", 3, 61, focus_on_files_ ? scheme_.active_title : scheme_.normal_text);
  SaveMainScreen();
  screen_.SetCursor(layout().after_setup());
}

FrameLook MainScreen::PaneLook() const { return {frame::kDouble, scheme_.pane_frame, scheme_.pane_title}; }

FrameLook MainScreen::BoxLook() const { return {frame::kDoubleHorizontal, scheme_.dialog_frame, scheme_.dialog_title}; }

void MainScreen::DrawDialogBox() {
  // PaintBox changes attributes only, so the text beneath shows through the shadow. The frame
  // covers columns 24 to 57 and is drawn last, which leaves column 23 and row 15 as the visible
  // shadow.
  screen_.PaintBox({8, 23, 14, 25}, scheme_.shadow);
  screen_.PaintBox({15, 23, 15, 55}, scheme_.shadow);
  DrawWindow(screen_, ScreenLayout::kDialogBox, BoxLook(), "");
}

void MainScreen::DrawHelpBox(int lines) {
  constexpr int left = ScreenLayout::kHelpLeft, right = ScreenLayout::kHelpRight;
  // With lines = 10 the frame takes rows 3 to 13, and the shadow shows in column 14 and on row 14.
  screen_.PaintBox({4, left - 2, lines + 4, left + 1}, scheme_.shadow);
  screen_.PaintBox({lines + 4, left - 2, lines + 4, right - 1}, scheme_.shadow);
  DrawWindow(screen_, {4, left, lines + 2, right}, BoxLook(), "");
}

// kMain and kSecond cover the same area but have separate storage, so saving one leaves the
// other's copy intact.
Rect MainScreen::AreaOf(Slot slot) const {
  return slot == kBlankFiles ? layout().blank_files() : layout().main_area();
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
  StorageOf(slot) = screen_.SaveRect(AreaOf(slot));
}

void MainScreen::RestoreScreen(Slot slot) {
  // A slot never saved restores as cells of character 0 in attribute 0.
  screen_.RestoreRect(StorageOf(slot), AreaOf(slot));
}

}  // namespace kivo
