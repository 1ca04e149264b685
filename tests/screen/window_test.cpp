/*
 * Checks framed windows and the message box by drawing them on a headless screen and reading the
 * cells back. DrawWindow is given the inner area, and its frame takes the cells just outside: rows
 * 4-6 and columns 60-79 put the top border on row 3, columns 59-80. Dump shows the borders as
 * UTF-8, while Text gives the raw code page bytes, such as 0xD5 for a corner.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  HeadlessConsole console;
  Screen screen{console, 25};
  ColourScheme scheme = MakeColourScheme(true, 1);
};

TEST_F(WindowTest, TitleFitsWhenFiveCellsShorterThanTheFrame) {
  // Inner width 20: a frame row of 22 holds a title of up to 17 characters.
  DrawWindow(screen, {4, 60, 6, 79}, {2, {14, 1}, 10}, std::string(17, 'T'));
  EXPECT_EQ(screen.grid().Dump({3, 59, 3, 80}), "╔[TTTTTTTTTTTTTTTTT]═╗\n");
  // One character more and the whole title is left out, not cut short.
  DrawWindow(screen, {4, 60, 6, 79}, {2, {14, 1}, 10}, std::string(18, 'T'));
  EXPECT_EQ(screen.grid().Dump({3, 59, 3, 80}), "╔════════════════════╗\n");
}

TEST_F(WindowTest, FramesInEveryStyle) {
  struct Case {
    int style;
    const char* dump;
  };
  for (const Case c : {Case{1, "┌──┐\n│  │\n└──┘\n"}, {2, "╔══╗\n║  ║\n╚══╝\n"}, {3, "╓──╖\n║  ║\n╙──╜\n"},
                       {4, "╒══╕\n│  │\n╘══╛\n"}, {5, "    \n    \n    \n"}, {0, "    \n    \n    \n"}}) {
    // Refilled for each style, so the blanks expected for styles 5 and 0 must come from the window
    // itself, not from an earlier pass.
    screen.PrintAt(std::string(80 * 25, 'x'), 1, 1, 0x07);
    DrawWindow(screen, {3, 3, 3, 4}, {c.style, {0, 3}, 1}, "");
    EXPECT_EQ(screen.grid().Dump({2, 2, 4, 5}), c.dump) << c.style;
    EXPECT_EQ(screen.grid().DumpAttrs({2, 2, 2, 5}), "30303030\n");
  }
}

TEST_F(WindowTest, MessageBoxWithShadowAndLongTitleDropped) {
  screen.PrintAt(std::string(80 * 25, '.'), 1, 1, 0x1F);
  MessageLines lines{"File Deletion", "Using DOS delete to remove the following file ", " README.TXT   "};
  ShowMessageBox(screen, scheme, lines);
  // Has to refer to the live grid, since the checks after the later boxes read through it too.
  const auto& g = screen.grid();
  EXPECT_EQ(g.Text(9, 13, 16), "\xD5[File Deletion]");
  EXPECT_EQ(g.Attrs(9, 15, 1)[0], 0x24);  // title colour on the frame's background
  EXPECT_EQ(g.Text(10, 17, 46), "Using DOS delete to remove the following file ");
  EXPECT_EQ(g.Text(12, 37, 14), " README.TXT   ");
  EXPECT_EQ(g.Attrs(10, 17, 1)[0], 0x21);
  // Shadow: column 12 on rows 10-13 and row 14 from column 12 to 68, characters kept.
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(g.at(r, 12).attr, 0x07) << r;
  // The shadow starts one row below the top of the frame, so this cell keeps the fill's attribute.
  EXPECT_EQ(g.at(9, 12).attr, 0x1F);
  EXPECT_EQ(g.at(14, 68).attr, 0x07);
  EXPECT_EQ(g.at(14, 69).attr, 0x1F);
  EXPECT_EQ(g.at(14, 40).ch, '.');

  lines.title = std::string(54, 'T');
  ShowMessageBox(screen, scheme, lines);
  EXPECT_EQ(g.Text(9, 13, 3), "\xD5\xCD\xCD");
  lines.title = std::string(53, 'T');
  ShowMessageBox(screen, scheme, lines);
  EXPECT_EQ(g.Text(9, 13, 3), "\xD5[T");
}

}  // namespace
}  // namespace kivo
