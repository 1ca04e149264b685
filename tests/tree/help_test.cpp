/*
 * Loading the help fits a fixed text to the number of screen rows, showing it draws a box with a
 * bar over the main screen, and the Up and Down keys move that bar. The tests call these steps in
 * this order on one shared help state, since drawing and moving depend on the loaded line count
 * and the bar's line. Line n of the loaded text stands on screen row n + 3.
 */
#include <gtest/gtest.h>

#include "pure/keys.h"
#include "tree/help.h"
#include "tree_fixture.h"

namespace kivo {
namespace {

using testing::TreeScreen;

TEST(Help, TextLinesAreFiftyNineCharactersBeforeTheEndMark) {
  // Comparing i + 1 with the size leaves out the last element, the end mark.
  for (size_t i = 0; i + 1 < kHelpText.size(); ++i) EXPECT_EQ(std::string(kHelpText[i]).size(), 59u) << i;
  EXPECT_STREQ(kHelpText.back(), "-1");
}

TEST(Help, LoadFitsTheTextToTheScreen) {
  struct Case {
    int rows, count, separator;
  };
  // The taller screens have one more line ahead of the separator, which moves it from 13 to 14 and
  // raises the count from 20 to 21.
  for (const Case c : {Case{25, 20, 13}, Case{43, 21, 14}, Case{50, 21, 14}}) {
    HelpText help;
    LoadHelpText(help, c.rows);
    EXPECT_EQ(help.help_line_count, c.count) << c.rows;
    // The cast is needed where char is signed: 0xC4 would otherwise compare as -60.
    EXPECT_EQ(static_cast<unsigned char>(help.Line(c.separator)[0]), 0xC4) << c.rows;
    EXPECT_EQ(help.Line(c.count - 1), kHelpText[19]) << c.rows;
    EXPECT_EQ(help.Line(c.count), "") << c.rows;
  }
  HelpText small;
  LoadHelpText(small, 20);  // never more than rows - 6 lines
  // The count is one more than the lines shown, which start at 1: 20 - 6 = 14 lines give 15.
  EXPECT_EQ(small.help_line_count, 15);
}

TEST(Help, BoxAt25RowsWithTheBarOnTheSecondLine) {
  TreeScreen t;
  LoadHelpText(t.state.help, 25);
  ShowHelp(t.main, t.state.help, false);
  const CellGrid& g = t.screen.grid();
  EXPECT_EQ(g.Text(3, 15, 63), "\xD5" + std::string(61, '\xCD') + "\xB8");
  EXPECT_EQ(g.Text(4, 16, 61), " " + std::string(kHelpText[0]) + " ");
  EXPECT_EQ(g.Text(16, 17, 59), kHelpText[13]);  // the separator right after SPACE
  EXPECT_EQ(g.Text(22, 17, 59), kHelpText[19]);
  EXPECT_EQ(g.Text(23, 15, 63), "\xD4" + std::string(61, '\xCD') + "\xBE");
  EXPECT_EQ(g.at(5, 17).attr, 0xCF);
  EXPECT_EQ(g.at(5, 75).attr, 0xCF);
  EXPECT_EQ(g.at(6, 17).attr, 0x30);
  EXPECT_EQ(g.at(24, 14).attr, 0x07);  // the shadow reaches row help_line_count + 4
  // A fresh box has index 1 while the bar colour is on row 5. From there Down gives 3 and Up the
  // last line, as the table of the next test shows.
  EXPECT_EQ(t.state.help.help_bar_line, 1);
}

// Up and Down from a fresh box, and the line the bar lands on after each key.
TEST(Help, BarSkipsTheBlankAndSeparatorLinesAndWraps) {
  struct Case {
    int rows;
    std::string keys;  // U or D
    std::vector<int> lines;
  };
  const Case cases[] = {
      {25, "D", {3}},
      {25, "U", {19}},
      {25, "UD", {19, 2}},
      {25, "DDDDDDDDDDD", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}},
      {25, "DDDDDDDDDDDU", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 12}},
      {43, "DDDDDDDDDDD", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}},
      {43, "DDDDDDDDDDDU", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 12}},
      {43, "U", {20}},
      {50, "UD", {20, 2}},
  };
  for (const Case& c : cases) {
    TreeScreen t(c.rows);
    LoadHelpText(t.state.help, c.rows);
    ShowHelp(t.main, t.state.help, false);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      MoveHelpBar(t.main, t.state.help, c.keys[i] == 'U' ? scan::kUp : scan::kDown);
      const int line = c.lines[i];
      ASSERT_EQ(t.state.help.help_bar_line, line) << c.rows << " " << c.keys.substr(0, i + 1);
    }
    // Exactly one line is in the bar colour: the one the bar is on.
    const int line = c.lines.back();
    for (int r = 1; r < t.state.help.help_line_count; ++r)
      EXPECT_EQ(t.screen.grid().at(r + 3, 40).attr, r == line ? 0xCF : 0x30) << c.rows << " " << c.keys << " " << r;
  }
}

TEST(Help, OtherKeysChangeNothingAndShowingAgainStartsFromTheTop) {
  TreeScreen t;
  LoadHelpText(t.state.help, 25);
  const std::string main_screen = t.screen.grid().Dump();
  ShowHelp(t.main, t.state.help, false);
  // Dump has the characters and DumpAttrs the colours. Both are needed, as moving the bar changes
  // colours.
  const std::string fresh = t.screen.grid().Dump() + t.screen.grid().DumpAttrs(1, 1, 24, 80);
  MoveHelpBar(t.main, t.state.help, scan::kDown);
  MoveHelpBar(t.main, t.state.help, scan::kDown);
  const std::string moved = t.screen.grid().DumpAttrs(1, 1, 24, 80);
  for (uint8_t key : {scan::kLeft, scan::kRight, scan::kPgDn, scan::kF9}) MoveHelpBar(t.main, t.state.help, key);
  EXPECT_EQ(t.screen.grid().DumpAttrs(1, 1, 24, 80), moved);
  ShowHelp(t.main, t.state.help, true);
  EXPECT_EQ(t.screen.grid().Dump() + t.screen.grid().DumpAttrs(1, 1, 24, 80), fresh);
  t.main.RestoreMainScreen();
  EXPECT_EQ(t.screen.grid().Dump(), main_screen);
}

}  // namespace
}  // namespace kivo
