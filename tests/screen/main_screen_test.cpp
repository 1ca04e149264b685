/*
 * Checks the main screen's fixed layout: title rows, three framed panes, the focus mark, the saved
 * slots and the boxes drawn over them. The fixture draws the panes on a headless console, saves
 * the blank Files pane and then shows the focus, so each test starts with the mark on the tree
 * pane. The tests read text and attributes back from the grid, with rows and columns counted from
 * 1. One of them repeats its checks at 25, 43 and 50 rows, because the lower frames are placed
 * from the bottom.
 */
#include "screen/main_screen.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

std::array<std::string, 2> Titles() {
  std::string r1 = std::string(25, ' ') + "MOSSGLADE SOFTWARE" + std::string(15, ' ') + "            V1.02 ";
  // The pieces add up to 76 characters here and 75 in the second row; resize pads both with blanks
  // to the full 80 columns.
  r1.resize(80, ' ');
  std::string r2 = std::string(59, ' ') + "F1-Help F10-Exit";
  r2.resize(80, ' ');
  return {r1, r2};
}

struct Fixture {
  // Members are initialised in the order they are declared, so console, screen and scheme must
  // stay above main.
  explicit Fixture(int rows, bool colour = true, int ega = 1)
      : screen(console, rows), scheme(MakeColourScheme(colour, ega)), main(screen, scheme, Titles()) {
    main.DrawTreePane();
    main.DrawOutputPane();
    main.DrawFilesPane();
    // This must run while the Files pane is still empty, because restoring the slot is what later
    // wipes names from the pane.
    main.SaveScreen(MainScreen::kBlankFiles);
    // The first call puts the mark on the tree pane; each later call moves it to the other pane.
    main.ShowPaneFocus();
  }
  HeadlessConsole console;
  Screen screen;
  ColourScheme scheme;
  MainScreen main;
};

TEST(MainScreen, LayoutAt25Rows) {
  Fixture f(25);
  // The rectangle stops at row 24, since row 25 is the status row.
  EXPECT_EQ(f.screen.grid().Dump({1, 1, 24, 80}),
            R"(                         MOSSGLADE SOFTWARE                           V1.02     
                                                           F1-Help F10-Exit     
╔[Directory Structure]═══════════════════════════════════╗╔[Dir Files]═════════╗
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
╚════════════════════════════════════════════════════════╝║                    ║
╔[Output Path Specification]═════════════════════════════╗║                    ║
║                                                        ║║                    ║
║                                                        ║║                    ║
║    kivo  -  keyboard file manager and archive browser  ║║                    ║
║    Trees, files, ZIP, ARC, tar, 7z, RAR on one screen. ║║                    ║
║    Press F1 for the keys, F10 to leave.  Mossglade.    ║║                    ║
║                                                        ║║                    ║
╚════════════════════════════════════════════════════════╝╚════════════════════╝
)");
}

TEST(MainScreen, FramesFollowTheRowCount) {
  // At 25 rows the tree frame ends on row 16 and the output frame starts on 17; at 50 rows these
  // are 41 and 42.
  for (int rows : {25, 43, 50}) {
    Fixture f(rows);
    const CellGrid& g = f.screen.grid();
    // Text gives code page 437 bytes, not UTF-8: \xC8 is ╚, \xC9 is ╔ and \xBA is ║.
    EXPECT_EQ(g.Text(rows - 9, 1, 1), "\xC8") << rows;   // tree frame bottom at SR - 9
    EXPECT_EQ(g.Text(rows - 8, 1, 2), "\xC9[") << rows;  // output frame top at SR - 8
    EXPECT_EQ(g.Text(rows - 1, 1, 1), "\xC8") << rows;
    EXPECT_EQ(g.Text(rows - 1, 59, 1), "\xC8") << rows;  // Files frame to SR - 1
    EXPECT_EQ(g.Text(rows - 2, 59, 1), "\xBA") << rows;
    EXPECT_EQ(g.Text(rows - 5, 3, 7), "   kivo") << rows;  // banner on SR - 5 .. SR - 3
    EXPECT_EQ(g.Text(rows - 3, 3, 8), "   Press") << rows;
    EXPECT_EQ(g.Text(rows, 1, 80), std::string(80, ' ')) << rows;  // the status row is not drawn here
  }
}

TEST(MainScreen, AttributesOfEachDisplayKind) {
  struct Case {
    bool colour;
    int ega;
    // The high four bits hold the background and the low four the text colour, so 0x1E is yellow
    // on blue.
    uint8_t title1, title2, frame, pane_title, active, normal;
  };
  // The panes look the same with and without bright backgrounds; the values
  // that differ (bar, input field) are checked where they show (KeyLoop tests).
  for (const Case c : {Case{true, 1, 0x4E, 0x70, 0x1E, 0x1A, 0x4E, 0x1F}, {false, 1, 0x70, 0xF0, 0x07, 0x0F, 0x0F, 0x07}}) {
    Fixture f(25, c.colour, c.ega);
    const CellGrid& g = f.screen.grid();
    EXPECT_EQ(g.at(1, 1).attr, c.title1);
    EXPECT_EQ(g.at(2, 60).attr, c.title2);
    EXPECT_EQ(g.at(3, 1).attr, c.frame);
    EXPECT_EQ(g.at(3, 2).attr, c.frame);       // brackets keep the frame attribute
    EXPECT_EQ(g.at(17, 3).attr, c.pane_title);  // Output Path Specification keeps its title colour
    EXPECT_EQ(g.at(3, 3).attr, c.active);       // the focus mark is on the tree pane
    EXPECT_EQ(g.at(3, 61).attr, c.normal);
    EXPECT_EQ(g.at(20, 5).attr, c.normal);  // banner
  }
}

TEST(MainScreen, FocusMarkTogglesAndSlotOneFollows) {
  Fixture f(25);
  f.main.ShowPaneFocus();
  EXPECT_TRUE(f.main.FocusOnFiles());
  EXPECT_EQ(f.screen.grid().at(3, 3).attr, 0x1F);
  EXPECT_EQ(f.screen.grid().at(3, 61).attr, 0x4E);
  f.main.ShowPaneFocus();
  EXPECT_EQ(f.screen.grid().at(3, 3).attr, 0x4E);
  // A copy and not a reference, because it has to keep the picture from before the overlay is
  // printed.
  const CellGrid shown = f.screen.grid();
  f.screen.PrintAt("overlay", 10, 10, 0x30);
  f.screen.PrintAt("status", 25, 1, 0x2F);
  // The test never saves slot 1 itself, so the match shows that the slot already held the panes
  // with their focus mark.
  f.main.RestoreMainScreen();
  EXPECT_EQ(f.screen.grid().Dump({1, 1, 24, 80}), shown.Dump({1, 1, 24, 80}));
  EXPECT_EQ(f.screen.grid().Text(25, 1, 6), "status");  // the status row lies outside slot 1
}

TEST(MainScreen, BlankFilesSlotAt50Rows) {
  Fixture f(50);
  // Rows 47 and 48 lie on either side of the slot's end, 50 - 3 = 47, so the first print is wiped
  // and the second stays.
  f.screen.PrintAt("README.TXT", 47, 63, 0x71);
  f.screen.PrintAt("X", 48, 63, 0x71);
  f.main.RestoreScreen(MainScreen::kBlankFiles);
  EXPECT_EQ(f.screen.grid().Text(47, 63, 10), std::string(10, ' '));
  EXPECT_EQ(f.screen.grid().at(47, 63).attr, 0x1E);  // the pane inside carries the frame attribute
  EXPECT_EQ(f.screen.grid().Text(48, 63, 1), "X");  // slot 4 ends at row SR - 3
}

TEST(MainScreen, DialogBoxShadowIsTransparent) {
  Fixture f(25);
  // Starting at column 15, the last letter lands in column 23, just left of the box, where the
  // shadow falls.
  f.screen.PrintAt("tree text", 10, 15, 0x1F);
  f.main.DrawDialogBox();
  const CellGrid& g = f.screen.grid();
  EXPECT_EQ(g.Text(7, 24, 2), "\xD5\xCD");
  EXPECT_EQ(g.Text(14, 57, 1), "\xBE");
  EXPECT_EQ(g.Text(10, 23, 1), "t");  // the second word of "tree text" stays visible under the shadow
  // The box spans rows 7 to 14 and columns 24 to 57. Its shadow lies one column to the left and
  // one row down, on rows 8 to 15, and along row 15 it ends at column 55; the cells just beyond
  // keep 0x1E.
  for (int r = 8; r <= 15; ++r) EXPECT_EQ(g.at(r, 23).attr, 0x07) << r;
  EXPECT_EQ(g.at(15, 55).attr, 0x07);
  EXPECT_EQ(g.at(15, 56).attr, 0x1E);
  EXPECT_EQ(g.at(7, 23).attr, 0x1E);
}

TEST(MainScreen, HelpBoxOfEighteenLines) {
  Fixture f(25);
  f.main.DrawHelpBox(18);
  const CellGrid& g = f.screen.grid();
  EXPECT_EQ(g.Text(3, 15, 1), "\xD5");
  EXPECT_EQ(g.Text(21, 77, 1), "\xBE");
  // With 18 lines the borders are on rows 3 and 21, so the shadow's bottom row is 22. It runs from
  // column 14 to 75, two short of the right border, as with the dialog box.
  EXPECT_EQ(g.at(22, 14).attr, 0x07);
  EXPECT_EQ(g.at(22, 75).attr, 0x07);
  EXPECT_EQ(g.at(22, 76).attr, 0x1E);
  EXPECT_EQ(g.at(23, 14).attr, 0x1E);
}

}  // namespace
}  // namespace kivo
