/*
 * Drives the tree window on a headless console and reads back the grid, the selection and the
 * bar's row. Show fills the tree and draws the first screenful; the moves then redraw what they
 * change, so several tests compare the grid after a move with what a fresh drawing or an earlier
 * dump held. At 25 rows the pane has 12 lines, starting at grid row 4, each 55 characters wide
 * from column 3.
 */
#include <gtest/gtest.h>

#include "screen/text.h"
#include "tree_fixture.h"

namespace kivo {
namespace {

using testing::Lines;
using testing::TreeScreen;

TEST(TreeWindow, DisplayLinesIndentUnderTheParent) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\", "C:"},
      {"C:\\DOS\\", "  \\DOS"},
      {"C:\\DOS\\UTILITY\\", "      \\UTILITY"},
      {"C:\\DOS\\UTIL\\", "      \\UTIL"},
      {"D:\\A\\B\\C\\", "      \\C"},
  };
  for (const auto& [path, line] : cases) EXPECT_EQ(TreeDisplayLine(path), line) << path;
}

TEST(TreeWindow, FirstScreenShowsTheTreeWithTheBarOnTheDrive) {
  TreeScreen t;
  // Text left in the pane beforehand must be gone once the tree is shown.
  t.screen.PrintAt("Scanning Drive", 5, 7, t.scheme.normal_text);
  t.Show({"C:\\", "C:\\DOS\\", "C:\\DOS\\UTILITY\\", "C:\\DOS\\UTIL\\", "C:\\GAMES\\"});
  EXPECT_EQ(t.Pane(), Lines({"C:", "  \\DOS", "      \\UTILITY", "      \\UTIL", "  \\GAMES", "", "", "", "", "", "", ""}));
  // On the first screen the bar covers just the two characters of "C:"; it shows the full path
  // with *.* only after a move.
  EXPECT_EQ(t.screen.grid().Attrs(4, 3, 3), (std::vector<uint8_t>{0xE1, 0xE1, 0x1E}));
  EXPECT_EQ(t.PathLine(), std::string("C:\\") + std::string(52, ' '));
}

TEST(TreeWindow, BarShowsTheFullPathAndScrollsAtThePaneEdges) {
  TreeScreen t;  // 25 rows: pane rows 4-15, 12 lines
  t.Show({"C:\\", "C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\D\\", "C:\\E\\", "C:\\F\\", "C:\\G\\", "C:\\H\\", "C:\\I\\",
          "C:\\J\\", "C:\\K\\", "C:\\L\\", "C:\\M\\"});
  t.Down();
  EXPECT_EQ(t.screen.grid().Text(4, 3, 4), "C:  ");
  EXPECT_EQ(t.screen.grid().Text(5, 3, 10), "C:\\A\\*.*  ");
  // The bar is as long as its text: eight cells for C:\A\*.*, and the ninth has the pane's colour
  // again.
  EXPECT_EQ(t.screen.grid().Attrs(5, 3, 9), (std::vector<uint8_t>{0xE1, 0xE1, 0xE1, 0xE1, 0xE1, 0xE1, 0xE1, 0xE1, 0x1F}));
  EXPECT_EQ(t.screen.grid().Attrs(4, 3, 3), (std::vector<uint8_t>{0x1F, 0x1F, 0x1F}));
  for (int i = 0; i < 11; ++i) t.Down();  // onto entry 13: one line scrolled
  EXPECT_EQ(t.state.selection(), 13);
  // Entry 12 already stood on the bottom line, so the step to 13 moves the lines up and leaves the
  // bar on row 11, counted from 0 within the pane.
  EXPECT_EQ(t.state.bar.row, 11);
  EXPECT_EQ(t.Pane(), Lines({"  \\A", "  \\B", "  \\C", "  \\D", "  \\E", "  \\F", "  \\G", "  \\H", "  \\I", "  \\J",
                             "  \\K", "C:\\L\\*.*"}));
  EXPECT_EQ(t.PathLine(), "C:\\L\\" + std::string(50, ' '));
  t.Down();
  t.Down();  // the last entry: nothing more happens
  const std::string at_end = t.screen.grid().Dump();
  t.Down();
  EXPECT_EQ(t.screen.grid().Dump(), at_end);
  EXPECT_EQ(t.state.selection(), 14);
  // The pane begins at entry 3 here. Eleven steps bring the bar to the top line, and the last two
  // scroll.
  for (int i = 0; i < 13; ++i) t.Up();  // back to entry 1: the pane scrolls down again
  EXPECT_EQ(t.state.selection(), 1);
  EXPECT_EQ(t.state.bar.row, 0);
  EXPECT_EQ(t.Pane(), Lines({"C:\\*.*", "  \\A", "  \\B", "  \\C", "  \\D", "  \\E", "  \\F", "  \\G", "  \\H", "  \\I",
                             "  \\J", "  \\K"}));
  const std::string at_top = t.screen.grid().Dump();
  t.Up();
  EXPECT_EQ(t.screen.grid().Dump(), at_top);
}

TEST(TreeWindow, DeepLinesDropLeadingBlanksSoTheirNameEndsInThePane) {
  TreeScreen t;
  const std::string deep = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\";  // 57 characters
  const std::string long_name = "C:\\" + std::string(60, 'L') + "\\";
  // The entries from the second on stand on grid rows 5 to 8, which the rows helper reads.
  t.Show({"C:\\", "C:\\X\\", deep, deep + "GGGGGGGG\\", long_name});
  const std::vector<std::string> fitted = {
      "  \\X",                               // fits: whole
      std::string(46, ' ') + "\\FFFFFFFF",   // 56 wide: one blank less
      std::string(46, ' ') + "\\GGGGGGGG",   // 65 wide: ten blanks less
      "\\" + std::string(54, 'L'),           // a name wider than the pane: its first 54 characters
  };
  const auto rows = [&] {
    std::vector<std::string> out;
    for (int row = 5; row <= 8; ++row) out.push_back(t.screen.grid().Text(row, 3, 55));
    return out;
  };
  std::vector<std::string> expected;
  for (const std::string& line : fitted) expected.push_back(PadRight(line, 55));
  EXPECT_EQ(rows(), expected);  // as the first screenful writes them
  for (int i = 0; i < 4; ++i) t.Down();
  // The 56th cell is the pane's frame, which a path of 64 characters must not overwrite.
  EXPECT_EQ(t.screen.grid().Text(8, 3, 56), long_name.substr(0, 55) + "\xBA");  // the bar: the path cut, the frame stays
  EXPECT_EQ(t.PathLine(), long_name.substr(0, 55));
  // The bar has to leave these rows before they can be compared, since it shows full paths instead
  // of indented names.
  for (int i = 0; i < 4; ++i) t.Up();
  EXPECT_EQ(rows(), expected);  // as the moves write them
}

TEST(TreeWindow, PagingTakesPaneHeightMinusOneStepsAt25_43_50Rows) {
  for (int rows : {25, 43, 50}) {
    TreeScreen t(rows);
    t.state.dirs.Append("C:\\");
    for (int i = 0; i < 100; ++i) t.state.dirs.Append("C:\\D" + std::to_string(i) + "\\");
    t.state.drives = DriveList::FromTail("", 'C');
    t.window.ShowNewTree();
    t.window.PageDown();
    // A page is one line less than the pane: 11 steps at 25 rows, which takes the bar from entry 1
    // to 12, on the bottom line, without scrolling.
    EXPECT_EQ(t.state.selection(), 1 + rows - 14) << rows;
    EXPECT_EQ(t.state.bar.row, rows - 14) << rows;
    t.window.PageDown();
    EXPECT_EQ(t.state.selection(), 1 + 2 * (rows - 14)) << rows;
    // Entry n is directory D(n - 2): at 25 rows the second page ends on entry 23, which is D21.
    EXPECT_EQ(t.screen.grid().Text(rows - 10, 3, 10), ("C:\\D" + std::to_string(2 * (rows - 14) - 1) + "\\*.*").substr(0, 10)) << rows;
    t.window.PageUp();
    EXPECT_EQ(t.state.selection(), 1 + rows - 14) << rows;
    // Going back by a page from the bottom line takes the bar just to the top line, so the pane
    // does not scroll.
    EXPECT_EQ(t.state.bar.row, 0) << rows;
    EXPECT_TRUE(t.window.End());
    EXPECT_EQ(t.state.selection(), 101);
    // A move that changes nothing returns false.
    EXPECT_FALSE(t.window.End());
    EXPECT_TRUE(t.window.Home());
    EXPECT_EQ(t.state.selection(), 1);
    EXPECT_FALSE(t.window.Home());
  }
}

TEST(TreeWindow, PageDownStopsOnTheLastEntry) {
  TreeScreen t;
  t.Show({"C:\\", "C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\D\\"});
  t.window.PageDown();
  EXPECT_EQ(t.state.selection(), 5);
  t.window.PageUp();
  EXPECT_EQ(t.state.selection(), 1);
}

TEST(TreeWindow, DriveJumpsEndOnTheNeighbouringDrive) {
  TreeScreen t;
  t.Show({"C:\\", "C:\\A\\", "C:\\A\\B\\", "D:\\", "D:\\X\\", "E:\\"});
  EXPECT_TRUE(t.window.NextDrive());
  EXPECT_EQ(t.state.Selected(), "D:\\");
  EXPECT_TRUE(t.window.NextDrive());
  EXPECT_EQ(t.state.Selected(), "E:\\");
  EXPECT_FALSE(t.window.NextDrive());  // the last entry
  EXPECT_TRUE(t.window.PreviousDrive());
  EXPECT_EQ(t.state.Selected(), "D:\\X\\");
  EXPECT_TRUE(t.window.PreviousDrive());
  EXPECT_EQ(t.state.Selected(), "C:\\A\\B\\");
  EXPECT_TRUE(t.window.PreviousDrive());
  // With no drive before C:, the jump goes to the first entry and still counts as a move.
  EXPECT_EQ(t.state.selection(), 1);
  EXPECT_FALSE(t.window.PreviousDrive());
  EXPECT_EQ(t.screen.grid().Text(4, 3, 8), "C:\\*.*  ");
}

TEST(TreeWindow, OneDriveOrAnEmptyTreeMakesEveryMoveANoOp) {
  TreeScreen one;
  one.Show({"C:\\", "C:\\A\\"});
  // With the bar on entry 2 there is an entry above, yet PreviousDrive must stay put, as the list
  // holds one drive.
  one.Down();
  const std::string before = one.screen.grid().Dump();
  EXPECT_FALSE(one.window.PreviousDrive());
  EXPECT_FALSE(one.window.NextDrive());
  EXPECT_EQ(one.screen.grid().Dump(), before);

  TreeScreen empty;
  empty.Show({});
  // Show leaves just C: in the list when it gets no paths. Two drives are set so that the drive
  // jumps are stopped by the empty tree and not by a single drive.
  empty.state.drives = DriveList::FromTail("+CD", 'C');
  const std::string blank = empty.screen.grid().Dump();
  empty.Down();
  empty.Up();
  empty.window.PageDown();
  EXPECT_FALSE(empty.window.Home());
  EXPECT_FALSE(empty.window.End());
  EXPECT_FALSE(empty.window.NextDrive());
  EXPECT_FALSE(empty.window.PreviousDrive());
  EXPECT_EQ(empty.screen.grid().Dump(), blank);
}

}  // namespace
}  // namespace kivo
