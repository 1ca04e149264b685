/*
 * Checks the help box from its text table to the screen: the lines loaded for a given screen
 * height, the frame and colours drawn, and the path of the bar. The tests call Load, then Show,
 * then MoveBar. Line r stands in row r + 3, which ties the line numbers to the rows looked at.
 */
#include <gtest/gtest.h>

#include "app/help_box.h"
#include "pure/keys.h"
#include "tree/tree_fixture.h"

namespace kivo {
namespace {

using testing::TreeScreen;

TEST(Help, TextLinesAreFiftyNineCharactersBeforeTheEndMark) {
  // 59 characters and a space on each side fill the 61 columns between the borders. The last entry
  // is the end mark and is left out.
  for (size_t i = 0; i + 1 < kHelpText.size(); ++i) EXPECT_EQ(std::string(kHelpText[i]).size(), 59u) << i;
  EXPECT_STREQ(kHelpText.back(), "-1");
}

TEST(Help, LoadFitsTheTextToTheScreen) {
  struct Case {
    int rows, count, separator;
  };
  // The taller screens get one line more ahead of the separator, which moves it from 13 to 14 and
  // the last text line from 19 to 20.
  for (const Case c : {Case{25, 20, 13}, Case{43, 21, 14}, Case{50, 21, 14}}) {
    TreeScreen t(c.rows);
    HelpBox help(t.main);
    help.Load();
    EXPECT_EQ(help.line_count(), c.count) << c.rows;
    EXPECT_EQ(static_cast<unsigned char>(help.Line(c.separator)[0]), 0xC4) << c.rows;
    EXPECT_EQ(help.Line(c.count - 1), kHelpText[19]) << c.rows;
    EXPECT_EQ(help.Line(c.count), "") << c.rows;
  }
  TreeScreen twenty(20);
  HelpBox small(twenty.main);
  small.Load();  // never more than rows - 6 lines
  EXPECT_EQ(small.line_count(), 15);
}

TEST(Help, BoxAt25RowsWithTheBarOnTheSecondLine) {
  TreeScreen t;
  HelpBox help(t.main);
  help.Load();
  help.Show(false);
  const CellGrid& g = t.screen.grid();
  EXPECT_EQ(g.Text(3, 15, 63), "\xD5" + std::string(61, '\xCD') + "\xB8");
  EXPECT_EQ(g.Text(4, 16, 61), " " + std::string(kHelpText[0]) + " ");
  EXPECT_EQ(g.Text(16, 17, 59), kHelpText[13]);  // the separator right after SPACE
  EXPECT_EQ(g.Text(22, 17, 59), kHelpText[19]);
  EXPECT_EQ(g.Text(23, 15, 63), "\xD4" + std::string(61, '\xCD') + "\xBE");
  EXPECT_EQ(g.at(5, 17).attr, 0xCF);
  EXPECT_EQ(g.at(5, 75).attr, 0xCF);
  EXPECT_EQ(g.at(6, 17).attr, 0x30);
  EXPECT_EQ(g.at(24, 14).attr, 0x07);  // the shadow reaches row line_count + 4
  EXPECT_EQ(help.bar_line(), 2);
}

// Up and Down from a fresh box, and the line the bar lands on after each key.
TEST(Help, BarSkipsTheBlankAndSeparatorLinesAndWraps) {
  struct Case {
    int rows;
    std::string keys;  // U or D
    // One entry for each key; a shorter list would be read past its end.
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
    HelpBox help(t.main);
    help.Load();
    help.Show(false);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      help.MoveBar(Key::Extended(c.keys[i] == 'U' ? scan::kUp : scan::kDown));
      const int line = c.lines[i];
      ASSERT_EQ(help.bar_line(), line) << c.rows << " " << c.keys.substr(0, i + 1);
    }
    // Exactly one line is in the bar colour: the one the bar is on.
    const int line = c.lines.back();
    for (int r = 1; r < help.line_count(); ++r)
      EXPECT_EQ(t.screen.grid().at(r + 3, 40).attr, r == line ? 0xCF : 0x30) << c.rows << " " << c.keys << " " << r;
  }
}

TEST(Help, OtherKeysChangeNothingAndShowingAgainStartsFromTheTop) {
  TreeScreen t;
  HelpBox help(t.main);
  help.Load();
  const std::string main_screen = t.screen.grid().Dump();
  help.Show(false);
  const std::string fresh = t.screen.grid().Dump() + t.screen.grid().DumpAttrs({1, 1, 24, 80});
  help.MoveBar(Key::Extended(scan::kDown));
  help.MoveBar(Key::Extended(scan::kDown));
  const std::string moved = t.screen.grid().DumpAttrs({1, 1, 24, 80});
  for (uint8_t key : {scan::kLeft, scan::kRight, scan::kPgDn, scan::kF9}) help.MoveBar(Key::Extended(key));
  EXPECT_EQ(t.screen.grid().DumpAttrs({1, 1, 24, 80}), moved);
  help.Show(true);
  EXPECT_EQ(t.screen.grid().Dump() + t.screen.grid().DumpAttrs({1, 1, 24, 80}), fresh);
  t.main.RestoreMainScreen();
  EXPECT_EQ(t.screen.grid().Dump(), main_screen);
}

}  // namespace
}  // namespace kivo
