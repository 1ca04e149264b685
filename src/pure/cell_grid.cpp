/*
 * Reads parts of the grid back as strings or attribute bytes. Text and Attrs stop at the first
 * cell outside the grid, while the two dumps skip such cells and still end each row with a
 * newline.
 */
#include "pure/cell_grid.h"

#include "pure/cp437.h"

namespace kivo {

std::string CellGrid::Text(int row, int col, int len) const {
  std::string out;
  // These are the raw code page 437 bytes; Dump converts to UTF-8.
  for (int i = 0; i < len && Contains(row, col + i); ++i) out += static_cast<char>(at(row, col + i).ch);
  return out;
}

std::vector<uint8_t> CellGrid::Attrs(int row, int col, int len) const {
  std::vector<uint8_t> out;
  for (int i = 0; i < len && Contains(row, col + i); ++i) out.push_back(at(row, col + i).attr);
  return out;
}

std::string CellGrid::Dump(const Rect& area) const {
  std::string out;
  for (int r = area.top; r <= area.bottom; ++r) {
    for (int c = area.left; c <= area.right; ++c) {
      if (Contains(r, c)) AppendUtf8(out, Cp437ToUnicode(at(r, c).ch));
    }
    out += '\n';
  }
  return out;
}

std::string CellGrid::DumpAttrs(const Rect& area) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int r = area.top; r <= area.bottom; ++r) {
    for (int c = area.left; c <= area.right; ++c) {
      if (!Contains(r, c)) continue;
      // High four bits first: attribute 0x1F is written "1F".
      out += kHex[at(r, c).attr >> 4];
      out += kHex[at(r, c).attr & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace kivo
