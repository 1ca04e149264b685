// The text screen as a grid of cells: 80 columns by a number of rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivo {

inline constexpr int kScreenColumns = 80;

// A rectangle of cells, 1-based and inclusive: rows top to bottom, columns
// left to right. Framed areas are given by the rectangle inside the frame.
struct Rect {
  int top = 1, left = 1, bottom = 0, right = 0;
  int height() const { return bottom - top + 1; }
  int width() const { return right - left + 1; }
  bool operator==(const Rect&) const = default;
};

// One screen cell: a code page 437 character and an attribute byte
// (bits 0-3 foreground, 4-6 background, 7 bright background).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Rows and columns are 1-based, (1,1) top-left; cells lie in row-major order.
class CellGrid {
 public:
  explicit CellGrid(int rows = 25) { Resize(rows); }

  // Sets the row count; every cell becomes a blank in attribute 07h.
  void Resize(int rows) {
    rows_ = rows;
    cells_.assign(static_cast<size_t>(rows) * kScreenColumns, Cell{});
  }
  int rows() const { return rows_; }
  int size() const { return static_cast<int>(cells_.size()); }
  bool Contains(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= kScreenColumns; }

  // Pre: Contains(row, col).
  Cell& at(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[Index(row, col)]; }
  // Cell by 0-based row-major index. Pre: 0 <= i < size().
  Cell& operator[](int i) { return cells_[static_cast<size_t>(i)]; }
  const Cell& operator[](int i) const { return cells_[static_cast<size_t>(i)]; }

  // Returns the characters of len cells from (row, col) as code page 437 bytes.
  std::string Text(int row, int col, int len) const;
  // Returns the attribute bytes of len cells from (row, col).
  std::vector<uint8_t> Attrs(int row, int col, int len) const;

  // Returns the rows of the area as UTF-8 lines, each ended by '\n'.
  std::string Dump(const Rect& area) const;
  std::string Dump() const { return Dump({1, 1, rows_, kScreenColumns}); }
  // Returns the attributes of the area, two hex digits per cell, a line per row.
  std::string DumpAttrs(const Rect& area) const;

 private:
  size_t Index(int row, int col) const { return static_cast<size_t>((row - 1) * kScreenColumns + (col - 1)); }

  int rows_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace kivo
