// Where the parts of the main screen sit for a screen of 25, 43 or 50 rows.
// Every position that follows from the row count has its one home here.
#pragma once

#include "pure/cell_grid.h"

namespace kivo {

struct ScreenLayout {
  int rows = 25;

  // Tree pane: inside rows 4 to rows - 10; its text runs over columns 3 to 57.
  static constexpr int kTreeTop = 4, kTreeTextColumn = 3, kPaneTextWidth = 55;
  int tree_bottom() const { return rows - 10; }
  // Steps of a tree page: the pane's rows less one (also the bar's offset on the last pane row).
  int tree_page_steps() const { return rows - 14; }

  // Output path pane: inside rows - 7 to rows - 2; the path line is its first
  // row, the three banner lines end one row above its bottom.
  int output_top() const { return rows - 7; }
  int output_bottom() const { return rows - 2; }
  int path_row() const { return output_top(); }
  int banner_row() const { return rows - 5; }

  // Files pane: inside rows 4 to rows - 2, columns 60 to 79; the list lines
  // run from row 5 to rows - 3.
  static constexpr int kFilesTop = 4, kFilesLeft = 60, kFilesRight = 79;
  static constexpr int kListTop = 5;
  int files_bottom() const { return rows - 2; }
  int list_bottom() const { return rows - 3; }
  // Steps of a Files page: the list's rows less one.
  int list_page_steps() const { return rows - 8; }

  // The help box holds at most this many lines (its inside ends on row lines + 2).
  int help_lines_max() const { return rows - 6; }

  // Everything but the status line, the area the saved main screen covers.
  int main_bottom() const { return rows - 1; }
  int status_row() const { return rows; }
  // The hidden cursor rests on the status row, in the last column.
  int park_row() const { return rows; }
  static constexpr int kParkColumn = kScreenColumns;
};

}  // namespace kivo
