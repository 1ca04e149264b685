/*
 * Keeps the cell grid and the cursor that all drawing goes into; the console sees them only at
 * Refresh. Rows and columns count from 1, and each write is checked against or clipped to the
 * grid, so callers may pass areas that lie partly off the screen.
 */
#include "screen/screen.h"

#include <algorithm>

namespace kivo {

void Screen::SetTextRows(int rows) {
  grid_.Resize(rows);
  cursor_.row = 1;
  cursor_.col = 1;
}

void Screen::Clear() { grid_.Resize(grid_.rows()); }

void Screen::PrintAt(std::string_view text, int row, int col, uint8_t attr) {
  // Cells are numbered row by row, so a column past 80 lands on the next row: "abc" at row 2,
  // column 79 starts at 158 and puts its c at 160, row 3, column 1. Text that starts before the
  // first cell loses only the characters in front of it.
  int i = (row - 1) * kScreenColumns + (col - 1);
  for (char c : text) {
    if (i >= grid_.size()) break;
    if (i >= 0) grid_[i] = Cell{static_cast<uint8_t>(c), attr};
    ++i;
  }
}

void Screen::PaintBox(const Rect& box, uint8_t attr) {
  for (int r = box.top; r <= box.bottom; ++r)
    for (int c = box.left; c <= box.right; ++c)
      if (grid_.Contains(r, c)) grid_.at(r, c).attr = attr;
}

// Cells off the screen are stored as zeros, so the buffer always has the area's full size and
// RestoreRect's running index stays in step.
std::vector<Cell> Screen::SaveRect(const Rect& area) const {
  std::vector<Cell> buffer;
  buffer.reserve(static_cast<size_t>(std::max(0, area.height() * area.width())));
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) buffer.push_back(grid_.Contains(r, c) ? grid_.at(r, c) : Cell{0, 0});
  return buffer;
}

void Screen::RestoreRect(const std::vector<Cell>& buffer, const Rect& area) {
  size_t i = 0;
  for (int r = area.top; r <= area.bottom; ++r) {
    for (int c = area.left; c <= area.right; ++c, ++i) {
      const Cell cell = i < buffer.size() ? buffer[i] : Cell{0, 0};
      if (grid_.Contains(r, c)) grid_.at(r, c) = cell;
    }
  }
}

void Screen::ScrollUp(const Rect& window, int lines) { Scroll(window, lines, true); }

void Screen::ScrollDown(const Rect& window, int lines) { Scroll(window, lines, false); }

void Screen::Scroll(Rect window, int lines, bool up) {
  const int top = std::max(window.top, 1);
  const int left = std::max(window.left, 1);
  const int bottom = std::min(window.bottom, grid_.rows());
  const int right = std::min(window.right, kScreenColumns);
  // The cursor moves even when the clipped window is empty and nothing scrolls.
  cursor_.row = top;
  cursor_.col = left;
  if (top > bottom || left > right) return;
  const Cell blank{' ', grid_.at(top, left).attr};
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // 0 blanks the whole window, as the BIOS does
  // Rows are copied starting at the edge they move towards, so no source row is overwritten before
  // it is read. Scrolling rows 4 to 8 up by 2 fills rows 4 to 6 from 6 to 8 and blanks 7 and 8.
  for (int k = 0; k < height; ++k) {
    const int r = up ? top + k : bottom - k;
    const int from = up ? r + lines : r - lines;
    for (int c = left; c <= right; ++c) {
      grid_.at(r, c) = (from >= top && from <= bottom) ? grid_.at(from, c) : blank;
    }
  }
}

}  // namespace kivo
