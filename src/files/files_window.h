// The Files window: the file list drawn in the right pane, its selection bar,
// the moves of the bar and tagging.
//
// List rows kListTop (5) to ScreenRows - 3; a list line is 16 characters from
// column 62 (the name from column 63, the tag mark in column 77). The entry
// on the first list row is selected_entry - selection_row.
#pragma once

#include "files/file_list.h"
#include "screen/main_screen.h"

namespace kivo {

class FilesWindow {
 public:
  static constexpr int kListTop = ScreenLayout::kListTop;
  static constexpr int kLeft = 62;   // first column of a list line
  static constexpr int kRight = 78;  // last column of the list area (scrolled with the lines)

  explicit FilesWindow(MainScreen& main) : main_(main) {}

  FileList list;          // the entries of the directory last loaded
  int selected_entry = 1;  // 1..file_count
  int selection_row = 0;   // offset of the selected entry's row from kListTop, 0..screen_rows - 8

  MainScreen& main_screen() { return main_; }
  int ListBottom() const { return main_.layout().list_bottom(); }
  int PageSteps() const { return main_.layout().list_page_steps(); }

  // Moves the bar: -1 up one line, -2 down one line (scrolling the list at the
  // edges), 0 back to entry 1 on the first row without drawing.
  void MoveFileSelection(int code);

  // The movement keys; each step is one MoveFileSelection, drawn on its own.
  void StepUp() { MoveFileSelection(kUp); }
  void StepDown() { MoveFileSelection(kDown); }
  void Home();      // up to entry 1
  void End();       // down to entry file_count
  void PageUp();    // PageSteps() steps up, stopping at entry 1
  void PageDown();  // PageSteps() steps down, stopping at entry file_count

  // SPACE: flips the tag mark of the selected entry (a tagged entry, and the
  // placeholder, become a blank), then moves the bar down a line.
  void TagSelectedFile();

  // Draws the list from entry 1 on the visible rows in normal_text, then the
  // bar on the first row (a single cell when the list is the placeholder).
  void DrawList();

  static constexpr int kUp = -1, kDown = -2, kReset = 0;

 private:
  void ParkCursor();
  void DrawEntry(int entry, int row, uint8_t attr);

  MainScreen& main_;
};

}  // namespace kivo
