// Where the parts of the main screen sit for a screen of 25, 43 or 50 rows.
// Every position that follows from the row count, and every resting place
// of the cursor, has its one home here.
#pragma once

#include "pure/cell_grid.h"
#include "screen/screen.h"

namespace kivo {

struct ScreenLayout {
  int rows = 25;

  // Tree pane: inside rows 4 to rows - 10; its text runs over columns 3 to 57.
  static constexpr int kTreeTop = 4, kTreeTextColumn = 3, kPaneTextWidth = 55;
  int tree_bottom() const { return rows - 10; }
  // The pane's inside (its frame lies one cell outside) and the text area its lines scroll in.
  Rect tree_pane() const { return {kTreeTop, 2, tree_bottom(), 57}; }
  Rect tree_text() const { return {kTreeTop, kTreeTextColumn, tree_bottom(), kTreeTextColumn + kPaneTextWidth - 1}; }
  // Steps of a tree page: the pane's rows less one (also the bar's offset on the last pane row).
  int tree_page_steps() const { return rows - 14; }

  // Output path pane: inside rows - 7 to rows - 2; the path line is its first
  // row, the three banner lines end one row above its bottom.
  int output_top() const { return rows - 7; }
  int output_bottom() const { return rows - 2; }
  Rect output_pane() const { return {output_top(), 2, output_bottom(), 57}; }
  int path_row() const { return output_top(); }
  int banner_row() const { return rows - 5; }

  // Files pane: inside rows 4 to rows - 2, columns 60 to 79; the list lines
  // run from row 5 to rows - 3, 16 characters from column 62, and scroll
  // with column 78.
  static constexpr int kFilesTop = 4, kFilesLeft = 60, kFilesRight = 79;
  static constexpr int kListTop = 5, kListLeft = 62, kListRight = 78;
  int files_bottom() const { return rows - 2; }
  Rect files_pane() const { return {kFilesTop, kFilesLeft, files_bottom(), kFilesRight}; }
  int list_bottom() const { return rows - 3; }
  Rect file_list() const { return {kListTop, kListLeft, list_bottom(), kListRight}; }
  // The blank inside of the Files list area, as saved at start-up.
  Rect blank_files() const { return {kFilesTop, kFilesLeft, list_bottom(), kListRight}; }
  // Steps of a Files page: the list's rows less one.
  int list_page_steps() const { return rows - 8; }

  // The dialog box of prompts and confirmations: inside rows 8-13, columns
  // 25-56; its text lines are written from column 28.
  static constexpr Rect kDialogBox{8, 25, 13, 56};
  static constexpr int kDialogColumn = 28;
  // The message box: inside rows 10-12, columns 14-69.
  static constexpr Rect kMessageBox{10, 14, 12, 69};

  // The help box: inside rows 4 to lines + 2, columns 16 to 76; its lines
  // are written from column 17, line r on row r + 3. It holds at most
  // help_lines_max() lines.
  static constexpr int kHelpLeft = 16, kHelpRight = 76, kHelpTextColumn = 17;
  int help_lines_max() const { return rows - 6; }

  // Everything but the status line, the area the saved main screen covers.
  int main_bottom() const { return rows - 1; }
  Rect main_area() const { return {1, 1, main_bottom(), kScreenColumns}; }
  int status_row() const { return rows; }

  // Resting places of the hidden cursor.
  // After a move or a prompt: the last cell of the status row.
  CursorAt park() const { return {rows, kScreenColumns}; }
  // Once the screen is set up again (start-up, the focus mark, after the shell).
  CursorAt after_setup() const { return {rows, kScreenColumns - 1}; }
  // After an archive member was viewed.
  CursorAt after_viewer() const { return {rows, 25}; }
  // Under the deletion dialog's question.
  static constexpr CursorAt kDeleteQuestion{12, 55};
  // Where a program started from kivo writes first.
  static constexpr CursorAt kProgramStart{1, 1};
};

}  // namespace kivo
