/*
 * Checks drawing on a text screen cell by cell: writing text, repainting attributes, saving and
 * restoring a rectangle, and scrolling a window. The screen tests draw through a Screen on a
 * headless console, then read characters and attributes back from its grid, with rows and columns
 * counted from 1. The attribute, field and justification helpers are called directly, without a
 * screen.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "screen/text.h"

namespace kivo {
namespace {

TEST(MakeAttr, CombinesColourNumbersIntoTheAttributeByte) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  };
  // The background fills the high four bits and the foreground the low four, so 14 on 4 gives
  // 0x4E. The foreground's 16 bit ends up in bit 7: 31 is 16 + 15, which on background 0 gives
  // 0x8F.
  for (const Case c : {Case{14, 4, 0x4E}, {0, 7, 0x70}, {1, 14, 0xE1}, {112, 15, 0xF0}, {1, 7, 0x71},
                       {15, 12, 0xCF}, {7, 15, 0xF7}, {31, 0, 0x8F}}) {
    EXPECT_EQ(MakeAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
  }
}

class ScreenTest : public ::testing::Test {
 protected:
  HeadlessConsole console;
  // Declared after console, because members are built in declaration order and the screen is built
  // on the console.
  Screen screen{console, 25};
};

TEST_F(ScreenTest, PrintAtRunsOnIntoTheNextRowAndNeverPastTheLastCell) {
  // A row has 80 cells, so the last two characters land in row 2, columns 1 and 2, and column 3
  // keeps its blank and 0x07.
  screen.PrintAt(std::string(82, 'x'), 1, 1, 0x1F);
  EXPECT_EQ(screen.grid().Text(2, 1, 3), "xx ");
  EXPECT_EQ(screen.grid().at(2, 2).attr, 0x1F);
  EXPECT_EQ(screen.grid().at(2, 3).attr, 0x07);

  screen.PrintAt("abcdef", 25, 78, 0x70);  // only three cells are left
  EXPECT_EQ(screen.grid().Text(25, 78, 3), "abc");

  const CellGrid before = screen.grid();
  screen.PrintAt("", 5, 5, 0x4E);
  EXPECT_EQ(screen.grid().Dump(), before.Dump());
}

TEST_F(ScreenTest, PaintBoxChangesAttributesOnly) {
  screen.PrintAt("hello", 3, 10, 0x1F);
  screen.PaintBox({3, 11, 4, 12}, 0x4E);
  EXPECT_EQ(screen.grid().Text(3, 10, 5), "hello");
  EXPECT_EQ(screen.grid().Attrs(3, 10, 4), (std::vector<uint8_t>{0x1F, 0x4E, 0x4E, 0x1F}));
  EXPECT_EQ(screen.grid().Attrs(4, 11, 2), (std::vector<uint8_t>{0x4E, 0x4E}));
}

TEST_F(ScreenTest, SaveRectAndRestoreRectRoundTrip) {
  for (int r = 1; r <= 25; ++r) screen.PrintAt(std::string(80, static_cast<char>('A' + r)), r, 1, static_cast<uint8_t>(r));
  const auto saved = screen.SaveRect({4, 60, 22, 78});
  // Both ends of a rectangle count: rows 4-22 by columns 60-78 is 19 x 19, one element per cell.
  EXPECT_EQ(saved.size(), 361u);
  const CellGrid before = screen.grid();
  screen.PrintAt(std::string(80 * 25, ' '), 1, 1, 0);
  screen.RestoreRect(saved, {4, 60, 22, 78});
  EXPECT_EQ(screen.grid().Dump({4, 60, 22, 78}), before.Dump({4, 60, 22, 78}));
  EXPECT_EQ(screen.grid().DumpAttrs({4, 60, 22, 78}), before.DumpAttrs({4, 60, 22, 78}));
  EXPECT_EQ(screen.grid().at(3, 60).ch, ' ');
}

TEST_F(ScreenTest, ScrollMovesTheWindowAndFillsWithItsTopLeftAttribute) {
  screen.PrintAt("one", 5, 62, 0x1F);
  screen.PrintAt("two", 6, 62, 0x71);
  screen.PrintAt("three", 7, 62, 0x1F);
  screen.ScrollUp({5, 62, 7, 66}, 1);
  EXPECT_EQ(screen.grid().Dump({5, 62, 7, 66}), "two  \nthree\n     \n");
  EXPECT_EQ(screen.grid().at(7, 62).attr, 0x1F);  // the fill takes the top-left attribute before the move
  EXPECT_EQ(screen.cursor().row, 5);
  EXPECT_EQ(screen.cursor().col, 62);
  screen.ScrollDown({5, 62, 7, 66}, 1);
  EXPECT_EQ(screen.grid().Dump({5, 62, 7, 66}), "     \ntwo  \nthree\n");
  EXPECT_EQ(screen.grid().at(5, 61).ch, ' ');  // outside the window nothing moved
}

TEST(FieldOf, SplitsTheWeekdayList) {
  const std::string_view days = "Sunday ,Monday ,Tuesday ,Wednesday ,Thursday ,Friday ,Saturday ,";
  struct Case {
    int n, start, length;
  };
  // "Sunday " is 7 long with its comma at 8, so field 2 starts at 9. Field 8 follows the final
  // comma and is empty.
  for (const Case c : {Case{1, 1, 7}, {2, 9, 7}, {4, 26, 10}, {7, 55, 9}, {8, 65, 0}, {9, 0, 0}}) {
    const Field f = FieldOf(days, ",", c.n);
    EXPECT_EQ(f.length, c.length) << c.n;
    if (c.length > 0) {
      EXPECT_EQ(f.start, c.start) << c.n;
    }
  }
  EXPECT_EQ(FieldOf(days, "", 1).length, -1);
  EXPECT_EQ(FieldOf("", ",", 1).start, 1);
  EXPECT_EQ(FieldOf("", ",", 1).length, 0);
  EXPECT_EQ(FieldOf("a,b", ",", 2).length, 1);  // the last field ends at the end of the text
}

TEST(RightJustify, PadsOrDropsTheLeadingBlankBeforeCutting) {
  EXPECT_EQ(RightJustify(" 45%", 4), " 45%");
  EXPECT_EQ(RightJustify(" 5%", 4), "  5%");
  EXPECT_EQ(RightJustify(" 100%", 4), "100%");
  EXPECT_EQ(RightJustify(" 1234567890", 10), "1234567890");
  // There is no leading blank to drop here, so the first ten characters are kept.
  EXPECT_EQ(RightJustify("-12345678901", 10), "-123456789");
}

}  // namespace
}  // namespace kivo
