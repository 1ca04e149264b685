/*
 * Drives the file search prompt over a small made-up drive and checks which tree entry and which
 * listed file end up selected. Keys are queued first, LocateFile then reads them, and the screens
 * and cursors recorded on the way are examined afterwards. The prompt state lives on between calls
 * in one fixture, so a second search depends on the name the first one left.
 */
#include "app/file_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "files/prompt_fixture.h"

namespace kivo::testing {
namespace {

class LocateFileTest : public ::testing::Test {
 protected:
  LocateFileTest() {
    // TARGET.TXT stands on both sides of the selected entry 5, in B (entry 3) and G (entry 8), so
    // repeated searches have to wrap round the end of the tree to reach both.
    f.Files({"B/TARGET.TXT", "G/AAA.TXT", "G/TARGET.TXT", "G/ZZZ.TXT", "G/ZZZZ.TXT", "D/OTHER.TXT"});
    f.Tree({"A", "B", "C", "D", "E", "F", "G"}, 5);  // entries 1..8; C:\D\ selected
  }
  LocateResult Locate() { return LocateFile(f.main, f.tree, f.tree_window, f.files, f.fs, f.loop, f.prompt); }
  // The name comes as a fixed 14-character field: a space, the name padded to 12, a space.
  std::string Selected() const { return f.files.list.NameField(f.files.selected()); }

  PromptFixture f;
};

TEST_F(LocateFileTest, FindsInTreeOrderAndWalksOnWhenAskedAgain) {
  f.Type("target.txt");
  EXPECT_EQ(Locate(), LocateResult::kFound);
  EXPECT_EQ(f.DialogAt(0),
            "╒════════════════════════════════╕\n"
            "│                                │\n"
            "│                                │\n"
            "│   Enter the search filespec.   │\n"
            "│                                │\n"
            "│                                │\n"
            "│     Name :____________         │\n"
            "╘════════════════════════════════╛\n");
  EXPECT_EQ(f.tree.selection(), 8);
  EXPECT_EQ(f.prompt.last_spec, "TARGET.TXT");
  EXPECT_EQ(f.prompt.last_found_spec, "TARGET.TXT");
  EXPECT_EQ(Selected(), " TARGET.TXT   ");
  EXPECT_EQ(f.files.selected(), 2);
  EXPECT_EQ(f.screen.grid().at(5 + f.files.selection_row(), 70).attr, f.scheme.selection_bar);
  // The tree bar travelled there, and the output path line follows it.
  EXPECT_EQ(f.screen.grid().Text(f.screen.rows() - 7, 3, 6), "C:\\G\\ ");
  // The Files window has the focus mark, and the saved main screen shows it all.
  EXPECT_TRUE(f.main.FocusOnFiles());
  EXPECT_EQ(f.screen.grid().at(3, 61).attr, f.scheme.active_title);
  // Redrawing from the saved image must change nothing, or a later restore would bring back the
  // old directory. Row 25 is not compared.
  const CellGrid after = f.screen.grid();
  f.main.RestoreMainScreen();
  EXPECT_EQ(f.screen.grid().Dump({1, 1, 24, 80}), after.Dump({1, 1, 24, 80}));
  EXPECT_FALSE(f.screen.cursor().visible);

  f.loop.Push(Key::Char('\r'));  // the field holds the name already
  EXPECT_EQ(Locate(), LocateResult::kFound);
  EXPECT_EQ(f.loop.grids_seen.back().Text(13, 36, 12), "TARGET.TXT__");
  // The field starts at column 36, and the ten characters of TARGET.TXT put the cursor at 46.
  EXPECT_EQ(f.loop.cursors_seen.back().col, 46);
  // The repeated name goes on from entry 8, past the end and round from the root, to B at entry 3.
  EXPECT_EQ(f.tree.selection(), 3);
  EXPECT_TRUE(f.main.FocusOnFiles());  // already there: not toggled back
  EXPECT_EQ(Selected(), " TARGET.TXT   ");

  f.loop.Push(Key::Char('\r'));
  EXPECT_EQ(Locate(), LocateResult::kFound);
  EXPECT_EQ(f.tree.selection(), 8);
}

TEST(LocateFileHostNames, AFileIsFoundByItsHostNameAndTheBarLandsOnItsRow) {
  struct Case {
    const char* typed;
    int directory;
    const char* row;
  };
  // The search starts at entry 3: F is entry 4, while A is entry 2 and is reached only after the
  // wrap. The rows show the 8.3 alias: my.file gives MYFILE~1, and .Case is cut to .CAS.
  const Case cases[] = {
      {"my.file.txt", 4, " MYFILE~1.TXT "},
      {"abcdefghi.c", 4, " ABCDEF~1.C   "},
      {"MYFILE~1.TXT", 4, " MYFILE~1.TXT "},     // the 8.3 name still works
      {"mixed.case", 2, " MIXED~1.CAS  "},  // typed in another case than on disk
  };
  for (const Case& c : cases) {
    PromptFixture f;
    f.Files({"F/my.file.txt", "F/abcdefghi.c", "F/AAA.TXT", "F/ZZZ.TXT", "A/Mixed.Case"});
    f.Tree({"A", "B", "F"}, 3);  // entries 1..4; C:\B\ selected
    f.Type(c.typed);
    EXPECT_EQ(LocateFile(f.main, f.tree, f.tree_window, f.files, f.fs, f.loop, f.prompt), LocateResult::kFound)
        << c.typed;
    EXPECT_EQ(f.tree.selection(), c.directory) << c.typed;
    EXPECT_EQ(f.files.list.NameField(f.files.selected()), c.row) << c.typed;
  }
}

TEST_F(LocateFileTest, OnlyInTheSelectedDirectoryIsFoundThereAgain) {
  // The first round finds the file where the bar stands; the second goes round the whole tree,
  // meets no other holder and comes back to entry 5.
  for (int round = 0; round < 2; ++round) {
    f.Type(round == 0 ? "OTHER.TXT" : "");  // the second time the field holds the name
    EXPECT_EQ(Locate(), LocateResult::kFound) << round;
    EXPECT_EQ(f.tree.selection(), 5) << round;
    EXPECT_EQ(Selected(), " OTHER.TXT    ") << round;
  }
}

TEST_F(LocateFileTest, NotFoundShowsTheNoticeAndKeepsTheName) {
  const CellGrid before = f.screen.grid();
  f.Type("*.TXT");
  f.loop.Push(Key::Char('x'));  // the key the notice waits for
  // *.TXT finds nothing although D itself holds OTHER.TXT, so the wildcard is not expanded.
  EXPECT_EQ(Locate(), LocateResult::kNotFound);
  EXPECT_TRUE(f.loop.empty());
  EXPECT_EQ(f.DialogAt(f.loop.grids_seen.size() - 1),
            "╒════════════════════════════════╕\n"
            "│                                │\n"
            "│    Requested file not found.   │\n"
            "│                                │\n"
            "│    Strike a key to continue.   │\n"
            "│                                │\n"
            "│                                │\n"
            "╘════════════════════════════════╛\n");
  EXPECT_FALSE(f.loop.cursors_seen.back().visible);
  EXPECT_EQ(f.loop.cursors_seen.back().row, 25);
  EXPECT_EQ(f.loop.cursors_seen.back().col, 80);
  EXPECT_EQ(f.screen.grid().Dump(), before.Dump());
  EXPECT_EQ(f.tree.selection(), 5);
  EXPECT_EQ(f.prompt.last_spec, "*.TXT");
  // Only last_spec takes a name that was not found.
  EXPECT_EQ(f.prompt.last_found_spec, "");
}

TEST_F(LocateFileTest, FileFoundButNotListedLeavesTheBarOnTheLastEntry) {
  f.Type("G\\ZZZ.TXT");  // C:\D\G\ZZZ.TXT does not exist; C:\G\ZZZ.TXT is found from C:\ .
  EXPECT_EQ(Locate(), LocateResult::kFound);
  // The order is 5, 6, 7, 8, then 1, so the root is tried after G.
  EXPECT_EQ(f.tree.selection(), 1);
  EXPECT_EQ(f.files.selected(), f.files.list.file_count());
}

TEST_F(LocateFileTest, CancelAndBlankNames) {
  const CellGrid before = f.screen.grid();
  f.prompt.last_spec = "OLD.TXT";
  f.Type("NEW", '\x1b');
  EXPECT_EQ(Locate(), LocateResult::kCancelled);
  EXPECT_EQ(f.prompt.last_spec, "OLD.TXT");  // Esc changes nothing
  EXPECT_EQ(f.screen.grid().Dump(), before.Dump());
  EXPECT_FALSE(f.screen.cursor().visible);
  EXPECT_EQ(f.screen.cursor().row, 25);

  // The field opens with OLD.TXT, and Enter alone would search for it, so it is emptied first. The
  // result is the same as for Esc, but last_spec is cleared.
  f.loop.PushExtended(scan::kHome);
  f.loop.PushExtended(scan::kCtrlEnd);
  f.loop.Push(Key::Char('\r'));
  EXPECT_EQ(Locate(), LocateResult::kCancelled);
  EXPECT_EQ(f.prompt.last_spec, "");  // a blank name empties it
  EXPECT_EQ(f.screen.grid().Dump(), before.Dump());
  EXPECT_EQ(f.tree.selection(), 5);
}

TEST_F(LocateFileTest, WithoutALastNameTheFieldKeepsWhatTheLastPromptLeft) {
  // The very first prompt: an empty field.
  f.Type("ab", '\x1b');
  Locate();
  EXPECT_EQ(f.loop.grids_seen[0].Text(13, 36, 12), "____________");
  EXPECT_EQ(f.loop.cursors_seen[0].col, 36);
  // Then the text left in it, all twelve characters counted as typed.
  f.loop.Push(Key::Char('\x1b'));
  const size_t at = f.loop.grids_seen.size();
  Locate();
  EXPECT_EQ(f.loop.grids_seen[at].Text(13, 36, 12), "ab          ");
  // 36 + 12 = 48: the padding spaces count too, unlike after a remembered name.
  EXPECT_EQ(f.loop.cursors_seen[at].col, 48);
}

}  // namespace
}  // namespace kivo::testing
