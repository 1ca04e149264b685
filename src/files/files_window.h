// The Files window: the file list drawn in the right pane, its selection bar,
// the moves of the bar and tagging.
//
// List rows 5 to ScreenRows - 3; a list line is 16 characters from column 62
// (the name from column 63, the tag mark in column 77); the lines scroll
// with column 78. Every move parks the hidden cursor first.
#pragma once

#include <functional>

#include "files/file_list.h"
#include "screen/main_screen.h"
#include "screen/scrolling_list.h"

namespace kivo {

class FilesWindow final : public ListRows {
 public:
  explicit FilesWindow(MainScreen& main);

  FileList list;  // the entries of the directory last loaded

  // The selected entry (1 to file_count) and its row below the first list row.
  int selected() const { return bar_.entry; }
  int selection_row() const { return bar_.row; }
  MainScreen& main_screen() { return main_; }

  // Entry 1 on the first row; nothing is drawn.
  void Reset();
  // One line; Up on entry 1 does nothing, Down on the last entry draws the
  // bar again in place. The list scrolls at its edges.
  void StepUp();
  void StepDown();
  // As many single steps as the move takes, ending where they would.
  void Home();      // up to entry 1
  void End();       // down to entry file_count
  void PageUp();    // ScreenRows - 8 steps up, stopping at entry 1
  void PageDown();  // ScreenRows - 8 steps down, stopping at entry file_count
  // Walks the bar to the entry, as single steps would.
  void MoveTo(int entry);

  // Walks the bar from the first tagged entry down to the last entry, a line
  // at a time. At each tagged entry the main screen is saved as it stands,
  // act runs with the entry (it may show a box over the screen) and the main
  // screen comes back. Nothing when no entry is tagged.
  void WalkTagged(const std::function<void(int entry)>& act);

  // SPACE: flips the tag mark of the selected entry (a tagged entry, and the
  // placeholder, become a blank), then moves the bar down a line.
  void TagSelectedFile();

  // Draws the list from entry 1 on the visible rows in normal_text, then the
  // bar on the first row (a single cell when the list is the placeholder).
  // The selection is left as it is.
  void DrawList();

  // ListRows: a row is the entry's list line.
  int Count() const override { return list.file_count(); }
  void DrawRow(int entry, int screen_row, bool bar) override;

 private:
  void ParkCursor();
  void DrawEntry(int entry, int row, uint8_t attr);

  MainScreen& main_;
  ListBar bar_;
  ScrollingList scroller_;
};

}  // namespace kivo
