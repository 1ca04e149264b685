#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/test_support.h"
#include "tree/drive_scan.h"
#include "tree/tree_file.h"
#include "screen/text.h"
#include "tree/tree_loader.h"
#include "tree_fixture.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TreeScreen;

// A clock that moves on by a step at every reading.
class SteppingClock : public FixedClock {
 public:
  explicit SteppingClock(long long step) : step_(step) {}
  long long MonotonicMs() const override { return now_ += step_; }

 private:
  long long step_;
  mutable long long now_ = 0;
};

std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const DirTree& tree) {
  std::vector<std::string> out;
  for (int i = 1; i <= tree.TreeCount(); ++i) out.push_back(tree[i]);
  return out;
}

// The subdirectories of a host directory in the host's listing order.
std::vector<std::string> HostOrder(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  return names;
}

struct ScanFixture : TreeScreen {
  ScanFixture() : dos({{'C', c.path()}, {'D', d.path()}}, 'C') {}
  std::vector<TreeProblem> Load(const std::string& tail, TreeLoad how = {}) {
    return LoadDriveTrees(main, dos, clock, state, tail, how);
  }
  TempDir c, d;
  DosFileSystem dos;
  FixedClock clock;
};

TEST(DriveScan, PreOrderInListingOrderWithoutExtensionsOrFiles) {
  ScanFixture t;
  for (const char* dir : {"ZZZ", "AAA/INNER", "AAA/NEW.DIR/BELOW", "MMM", "ZZZ/Z1/Z2"}) t.c.MakeDir(dir);
  t.c.WriteFile("README", "no extension");
  t.c.WriteFile("AAA/FILE.TXT");
  t.c.WriteFile("ZZZ/Z1/NOTES");

  EXPECT_TRUE(t.Load("").empty());
  // Expected: the root, then each listed subdirectory followed by its subtree.
  std::vector<std::string> expected = {"C:\\"};
  for (const std::string& top : HostOrder(t.c.path())) {
    expected.push_back("C:\\" + top + "\\");
    if (top == "AAA") expected.push_back("C:\\AAA\\INNER\\");
    if (top == "ZZZ") {
      expected.push_back("C:\\ZZZ\\Z1\\");
      expected.push_back("C:\\ZZZ\\Z1\\Z2\\");
    }
  }
  EXPECT_EQ(Entries(t.state.tree), expected);

  std::string file;
  for (const std::string& e : expected) file += TreeFileLine(e);
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), file);
  // The last directory recorded is on the path line, the scan message in the pane.
  EXPECT_EQ(t.PathLine(), (expected.back() + std::string(55, ' ')).substr(0, 55));
  EXPECT_EQ(t.screen.grid().Text(5, 7, 14), "Scanning Drive");
  EXPECT_EQ(t.console.last().Text(t.screen.rows() - 7, 3, 55), t.PathLine());
}

TEST(DriveScan, RootWithoutSubdirectoriesGivesOneLine) {
  ScanFixture t;
  t.c.WriteFile("A.TXT");
  t.Load("");
  EXPECT_EQ(Entries(t.state.tree), std::vector<std::string>{"C:\\"});
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), TreeFileLine("C:\\"));
}

TEST(DriveScan, SymlinkLoopsAreEnteredOnce) {
  ScanFixture t;
  t.c.MakeDir("A/B");
  fs::create_directory_symlink(t.c.path(), t.c.path() / "A" / "B" / "ROOT");
  fs::create_directory_symlink(t.c.path() / "A", t.c.path() / "A" / "B" / "UP");
  t.Load("");
  EXPECT_EQ(Entries(t.state.tree), (std::vector<std::string>{"C:\\", "C:\\A\\", "C:\\A\\B\\"}));
}

TEST(DriveScan, TableFillsAcrossTwoDrivesAndTheWalkStops) {
  ScanFixture t;
  for (int i = 0; i < 200; ++i) t.c.MakeDir("C" + std::to_string(i));
  for (int i = 0; i < 100; ++i) t.d.MakeDir("D" + std::to_string(i) + "/SUB");
  t.Load("+CD");
  ASSERT_EQ(t.state.tree.TreeCount(), 256);
  EXPECT_EQ(t.state.tree[202], "D:\\");
  const std::string c_file = ReadHost(t.c.path() / "kivotree.lst");
  const std::string d_file = ReadHost(t.d.path() / "kivotree.lst");
  EXPECT_EQ(std::count(c_file.begin(), c_file.end(), '\n'), 201);
  EXPECT_EQ(std::count(d_file.begin(), d_file.end(), '\n'), 55);
  EXPECT_EQ(t.PathLine(), PadRight(t.state.tree[256], 55));

  // A second load reads both files: the same table, nothing scanned.
  const auto first = Entries(t.state.tree);
  fs::remove_all(t.d.path() / "D0");
  t.Load("+CD");
  EXPECT_EQ(Entries(t.state.tree), first);
}

TEST(DriveScan, RefreshesTheTerminalAtASteadyRate) {
  TreeScreen t;
  TempDir c;
  for (int i = 0; i < 100; ++i) c.MakeDir("D" + std::to_string(i));
  DosFileSystem dos({{'C', c.path()}}, 'C');
  SteppingClock clock(5);  // 10 directories per refresh interval
  DirTree tree;
  DriveScan scan(dos, clock, t.main, tree, nullptr);
  const int before = t.console.presents();
  scan.ScanDrive("C:");
  const int presents = t.console.presents() - before;
  EXPECT_GE(presents, 5);
  EXPECT_LE(presents, 15);
  EXPECT_EQ(t.console.last().Text(t.screen.rows() - 7, 3, 55), PadRight(tree[101], 55));
}

TEST(TreeLoader, ReadsTreeFilesWithAndWithoutZeroBytesHiddenOrEmpty) {
  ScanFixture t;
  t.c.MakeDir("REAL");
  t.c.WriteFile("kivotree.lst", "C:\\\r\nC:\\FAKE\\\r\n");  // not what is on disk: proves nothing is scanned
  t.d.WriteFile("kivotree.lst", "");
  EXPECT_TRUE(t.Load("+CD").empty());
  EXPECT_EQ(Entries(t.state.tree), (std::vector<std::string>{"C:\\", "C:\\FAKE\\"}));
}

TEST(TreeLoader, UnusableDrivesAreReportedOnceAndTheOthersLoad) {
  ScanFixture t;
  t.d.MakeDir("X");
  const auto problems = t.Load("+Q /D Q");
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"Q:", TreeProblem::kNoDrive},
                                                {" :", TreeProblem::kNoDrive},
                                                {"/:", TreeProblem::kNoDrive},
                                                }) );
  EXPECT_EQ(Entries(t.state.tree), (std::vector<std::string>{"D:\\", "D:\\X\\"}));
  EXPECT_EQ(TreeProblemText(problems[0])[0], "Drive Q: cannot be used; it is left out.");
}

TEST(TreeLoader, MissingDriveDirectoryIsUnusable) {
  ScanFixture t;
  fs::path gone = t.d.path() / "GONE";
  DosFileSystem dos({{'C', t.c.path()}, {'E', gone}}, 'C');
  const auto problems = LoadDriveTrees(t.main, dos, t.clock, t.state, "+EC");
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"E:", TreeProblem::kNoDrive}}));
  EXPECT_EQ(Entries(t.state.tree), std::vector<std::string>{"C:\\"});
}

TEST(TreeLoader, RescanScansTheNamedDriveAndKeepsTheStartUpDrive) {
  ScanFixture t;
  t.c.MakeDir("OLD");
  t.Load("");
  EXPECT_EQ(t.state.drives.entries(), std::vector<std::string>{"C:"});
  t.dos.SelectDrive("D:");
  t.c.MakeDir("NEW");
  t.Load("", TreeLoad{.trees_only = true, .rescan = "C:"});
  EXPECT_EQ(t.state.drives.entries(), std::vector<std::string>{"C:"});
  EXPECT_EQ(t.state.tree.TreeCount(), 3);
}

TEST(TreeLoader, HelpIsLoadedAtStartUpOnly) {
  ScanFixture t;
  t.Load("", TreeLoad{.trees_only = true, .rescan = ""});
  EXPECT_EQ(t.state.help.help_line_count, 1);
  t.Load("");
  EXPECT_EQ(t.state.help.help_line_count, 20);
}

}  // namespace
}  // namespace kivo
