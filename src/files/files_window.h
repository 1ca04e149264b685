// The Files window: the file list drawn in the right pane, its selection bar,
// the moves of the bar and tagging.
//
// List rows 5 to ScreenRows - 3; a list line is 16 characters from column 62
// (the name from column 63, the tag mark in column 77); the lines scroll
// with column 78. Every move parks the hidden cursor first.
//
// When the directory holds more files than the list takes, the pane says so
// where the list is read, costing no box: the row above the list counts the
// files shown of those there are ("1,023 of 5,000 files") and the pane's
// bottom frame names the option that shows them all ("[--files=all]").
#pragma once

#include <functional>

#include "files/file_list.h"
#include "screen/main_screen.h"
#include "screen/scrolling_list.h"

namespace kivo {

class FilesWindow final : public ListRows {
 public:
  explicit FilesWindow(MainScreen& main, size_t capacity = FileList::kDefaultCapacity);

  FileList list;  // the entries of the directory last loaded

  // The most files a load lists.
  size_t capacity() const { return capacity_; }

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
  // screen comes back. Nothing when no entry is tagged. stop, when given, is
  // asked after each act: true ends the walk there, the bar one line on.
  void WalkTagged(const std::function<void(int entry)>& act, const std::function<bool()>& stop = {});

  // SPACE: flips the tag mark of the selected entry (a tagged entry, and the
  // placeholder, become a blank), then moves the bar down a line.
  void TagSelectedFile();

  // Draws the list from entry 1 on the visible rows in normal_text, then the
  // bar on the first row (a single cell when the list is the placeholder),
  // and the notice of files left out, or the plain pane where it stands.
  // The selection is left as it is.
  void DrawList();

  // The notice of files left out: the count above the list (at most the 20
  // columns of the pane's inside) and the caption on the bottom frame; empty
  // texts when no file is left out.
  static std::string LeftOutCount(size_t shown, size_t left_out);
  static constexpr std::string_view kLeftOutCaption = "--files=all";

  // ListRows: a row is the entry's list line.
  int Count() const override { return list.file_count(); }
  void DrawRow(int entry, int screen_row, bool bar) override;

 private:
  void ParkCursor();
  void DrawEntry(int entry, int row, uint8_t attr);
  void DrawLeftOutNotice();

  MainScreen& main_;
  size_t capacity_;
  ListBar bar_;
  ScrollingList scroller_;
};

}  // namespace kivo
