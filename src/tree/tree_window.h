// The tree pane: one indented line per directory and a bar on the selected
// one. Pane rows 4 to ScreenRows - 10, columns 3 to 57.
#pragma once

#include <string>
#include <string_view>

#include "screen/main_screen.h"
#include "screen/scrolling_list.h"
#include "tree/tree_state.h"

namespace kivo {

// Returns the display line of a path: a root (C:\) as its drive (C:), any
// other directory as blanks up to its parent's last character and then a
// backslash and its own name (C:\DOS\UTIL\ gives 6 blanks and \UTIL).
std::string TreeDisplayLine(std::string_view path);

// Returns a display line as the pane shows it: whole when it fits the 55
// columns; else with as many of its leading blanks dropped as make its name
// end in the last column, and a name longer than the pane as its backslash
// and first 54 characters.
std::string FitTreeLine(std::string_view line);

// The pane over the tree state. Each move of the bar scrolls the pane at its
// edges and shows the selected directory on the output path line; a move
// that cannot go further draws nothing.
class TreeWindow final : public ListRows {
 public:
  TreeWindow(MainScreen& main, TreeState& state);

  // After the DirTree was loaded: draws the first screenful of the pane
  // over the scan message (the display lines are formed as they are drawn)
  // and selects entry 1, its bar showing the display line (the moves show
  // the full path).
  void ShowNewTree();
  // Entry 1 with the bar on the first row; draws only the output path line.
  void SelectFirst();

  // One line up or down; false at that end of the tree.
  bool StepUp();
  bool StepDown();
  // Up to ScreenRows - 14 lines, stopping at either end of the tree.
  void PageUp();
  void PageDown();
  // To entry 1 / the last entry with the Files list area blanked first;
  // false (and nothing done) when already there.
  bool Home();
  bool End();
  // To the last entry of the drive before the selected one (entry 1 on the
  // first drive) / to the root of the next drive (the last entry on the
  // last); false (and nothing done) with one drive or at that end.
  bool PreviousDrive();
  bool NextDrive();
  // Walks the bar to the entry (kept within the tree) as single steps would;
  // the output path line follows when it moved.
  void MoveTo(int entry);

  // ListRows: a plain row is the display line; the bar is the full path and "*.*".
  int Count() const override { return state_.dirs.count(); }
  void DrawRow(int entry, int screen_row, bool bar) override;

 private:
  MainScreen& main_;
  TreeState& state_;
  ScrollingList list_;
};

}  // namespace kivo
