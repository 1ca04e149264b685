/*
 * Choosing an output directory ties together the selected tree entry, the lock flag with its
 * index, the path line on screen and the current directory of the DOS file system. The tests show
 * a tree, move the selection with Up and Down, and then lock or make the entry current. The index
 * counts from 1, and 0 means no entry.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tree/output_path.h"
#include "tree_fixture.h"

namespace kivo {
namespace {

using testing::TempDir;
using testing::TreeScreen;

struct LockFixture : TreeScreen {
  LockFixture() : fs({{'C', c.path()}, {'D', d.path()}}, 'C') {
    c.MakeDir("DOS");
    c.MakeDir("GAMES");
    d.MakeDir("OUT");
    Show({"C:\\", "C:\\DOS\\", "C:\\GAMES\\", "D:\\", "D:\\OUT\\"});
  }
  void Enter() { LockOutputPath(main, state, fs); }
  TempDir c, d;
  DosFileSystem fs;
};

TEST(OutputPath, LockKeepsThePathLineAndMakesTheDirectoryCurrent) {
  LockFixture t;
  t.Down();
  t.Enter();
  EXPECT_TRUE(t.state.output.output_path_locked);
  EXPECT_EQ(t.state.output.output_path, 2);
  EXPECT_EQ(t.fs.CurrentDrive(), 'C');
  EXPECT_EQ(t.fs.CurrentDir('C'), "\\DOS");
  t.Down();
  EXPECT_EQ(t.PathLine(), "C:\\DOS\\" + std::string(48, ' '));
  EXPECT_EQ(t.screen.grid().at(t.screen.rows() - 7, 3).attr, 0xE1);

  t.Down();
  t.Down();  // D:\OUT\ while C:\DOS\ is locked: the lock moves at once
  t.Enter();
  EXPECT_EQ(t.state.output.output_path, 5);
  EXPECT_EQ(t.fs.CurrentDrive(), 'D');
  EXPECT_EQ(t.fs.CurrentDir('D'), "\\OUT");
  t.Enter();  // the same directory again: unlocked, nothing redrawn
  EXPECT_FALSE(t.state.output.output_path_locked);
  EXPECT_EQ(t.state.output.output_path, 0);
  t.Up();
  EXPECT_EQ(t.PathLine(), "D:\\" + std::string(52, ' '));
}

TEST(OutputPath, RootAndVanishedDirectories) {
  LockFixture t;
  // GAMES is made current first, so that ending in the root shows that Enter changed the
  // directory.
  t.fs.ChangeDir("C:\\GAMES");
  t.Enter();  // the root: C:\ becomes current
  EXPECT_TRUE(t.state.output.output_path_locked);
  EXPECT_EQ(t.fs.CurrentDir('C'), "\\");

  std::filesystem::remove(t.c.path() / "GAMES");
  t.Down();
  t.Down();
  t.Enter();  // cannot be entered: not locked, but the index stays
  EXPECT_FALSE(t.state.output.output_path_locked);
  EXPECT_EQ(t.state.output.output_path, 3);
}

TEST(OutputPath, MakeSelectedDirCurrentLeavesItUnlockedAndEnterThenLocks) {
  LockFixture t;
  t.Down();
  t.Down();
  MakeSelectedDirCurrent(t.main, t.state, t.fs);
  EXPECT_FALSE(t.state.output.output_path_locked);
  EXPECT_EQ(t.state.output.output_path, 3);
  EXPECT_EQ(t.fs.CurrentDir('C'), "\\GAMES");
  // The index is already 3, but without the lock flag Enter locks; the same entry is unlocked only
  // while it is locked.
  t.Enter();
  EXPECT_TRUE(t.state.output.output_path_locked);
}

TEST(OutputPath, LineIsPaddedOrCutToTheFiftyFiveColumnsOfThePane) {
  TreeScreen t;
  const std::string p30 = "C:\\" + std::string(26, 'A') + "\\";
  const std::string p55 = "C:\\" + std::string(51, 'B') + "\\";
  const std::string p60 = "C:\\" + std::string(56, 'C') + "\\";
  t.Show({p55, p30, p60});
  const int row = t.screen.rows() - 7;
  // Reading 56 columns takes in the pane's border (0xBA) after the 55 of the path, so a path of 60
  // that ran over would show.
  EXPECT_EQ(t.screen.grid().Text(row, 3, 56), p55 + "\xBA");
  t.Down();
  EXPECT_EQ(t.screen.grid().Text(row, 3, 56), p30 + std::string(25, ' ') + "\xBA");
  t.Down();
  EXPECT_EQ(t.screen.grid().Text(row, 3, 56), p60.substr(0, 55) + "\xBA");
  // The line covers columns 3 to 57: column 57 still has its colour, and column 58 has the
  // border's.
  EXPECT_EQ(t.screen.grid().Attrs(row, 57, 2), (std::vector<uint8_t>{0xE1, 0x1E}));
}

TEST(OutputPath, EmptyTreeLocksNothing) {
  TreeScreen t;
  TempDir c;
  DosFileSystem fs({{'C', c.path()}}, 'C');
  t.Show({});
  LockOutputPath(t.main, t.state, fs);
  MakeSelectedDirCurrent(t.main, t.state, fs);
  EXPECT_FALSE(t.state.output.output_path_locked);
  EXPECT_EQ(t.state.output.output_path, 0);
}

}  // namespace
}  // namespace kivo
