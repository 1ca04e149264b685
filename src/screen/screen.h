// The screen services: text and attributes written straight into cells,
// saved and restored rectangles, scrolled windows, the cursor.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pure/cell_grid.h"
#include "pure/console.h"

namespace kivo {

// A cell position of the cursor.
struct CursorAt {
  int row = 1, col = 1;
};

// Returns the attribute byte for a foreground (0-31) and background (0-15)
// colour number: numbers 16-31 and backgrounds 8-15 set bit 7.
constexpr uint8_t MakeAttr(int fg, int bg) {
  return static_cast<uint8_t>(((fg & 16) * 8) | ((bg & 15) * 16) | (fg & 15));
}

// The 80 x rows cell buffer everything on the screen is drawn into, shown
// through a Console. Attribute bit 7 is always a bright background.
// Nothing is ever written outside the screen's cells.
class Screen {
 public:
  Screen(Console& console, int rows) : console_(&console), grid_(rows) {}

  int rows() const { return grid_.rows(); }
  const CellGrid& grid() const { return grid_; }
  Console& console() { return *console_; }

  // Sets the console to 80 x rows; the screen is cleared and the cursor homed.
  void SetTextRows(int rows);
  // Clears every cell to a blank in attribute 07h.
  void Clear();

  // Writes text into the cells from (row, col) on, running on into the next row.
  void PrintAt(std::string_view text, int row, int col, uint8_t attr);
  // Sets the attribute of every cell of the rectangle; characters stay.
  void PaintBox(const Rect& box, uint8_t attr);
  // Copies the rectangle's cells, row by row.
  std::vector<Cell> SaveRect(const Rect& area) const;
  // Copies saved cells back into the rectangle.
  void RestoreRect(const std::vector<Cell>& buffer, const Rect& area);
  // Scroll the window's contents by lines rows (0, or more than it has,
  // blanks it all), filling with blanks in the attribute of its top-left
  // cell; the cursor is left at its top-left corner.
  void ScrollUp(const Rect& window, int lines);
  void ScrollDown(const Rect& window, int lines);

  void SetCursor(int row, int col) {
    cursor_.row = row;
    cursor_.col = col;
  }
  void SetCursor(CursorAt at) { SetCursor(at.row, at.col); }
  void HideCursor() { cursor_.visible = false; }
  // Puts the hidden cursor at a resting place (layout.h names them).
  void ParkCursor(CursorAt at) {
    SetCursor(at);
    HideCursor();
  }
  // Shows the cursor as a full block (insert) or the lower half (overwrite).
  void ShowCursor(bool block) {
    cursor_.visible = true;
    cursor_.block = block;
  }
  const CursorState& cursor() const { return cursor_; }

  // Shows the cells on the console (the console sends only what changed).
  void Refresh() { console_->Present(grid_, cursor_); }

 private:
  void Scroll(Rect window, int lines, bool up);

  Console* console_;
  CellGrid grid_;
  CursorState cursor_;
};

}  // namespace kivo
