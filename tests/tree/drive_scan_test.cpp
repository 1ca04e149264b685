#include <sys/stat.h>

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
  for (int i = 1; i <= tree.count(); ++i) out.push_back(tree[i]);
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
    return LoadDriveTrees(main, dos, pace, state, tail, how);
  }
  TempDir c, d;
  DosFileSystem dos;
  FixedClock clock;
  RefreshPace pace{screen, clock};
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
  EXPECT_EQ(Entries(t.state.dirs), expected);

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
  EXPECT_EQ(Entries(t.state.dirs), std::vector<std::string>{"C:\\"});
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), TreeFileLine("C:\\"));
}

TEST(DriveScan, SymlinkLoopsAreEnteredOnce) {
  ScanFixture t;
  t.c.MakeDir("A/B");
  fs::create_directory_symlink(t.c.path(), t.c.path() / "A" / "B" / "ROOT");
  fs::create_directory_symlink(t.c.path() / "A", t.c.path() / "A" / "B" / "UP");
  t.Load("");
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\A\\", "C:\\A\\B\\"}));
}

TEST(DriveScan, TableFillsAcrossTwoDrivesAndTheWalkStops) {
  ScanFixture t;
  for (int i = 0; i < 200; ++i) t.c.MakeDir("C" + std::to_string(i));
  for (int i = 0; i < 100; ++i) t.d.MakeDir("D" + std::to_string(i) + "/SUB");
  t.Load("+CD");
  ASSERT_EQ(t.state.dirs.count(), 256);
  EXPECT_EQ(t.state.dirs[202], "D:\\");
  const std::string c_file = ReadHost(t.c.path() / "kivotree.lst");
  const std::string d_file = ReadHost(t.d.path() / "kivotree.lst");
  EXPECT_EQ(std::count(c_file.begin(), c_file.end(), '\n'), 201);
  EXPECT_EQ(std::count(d_file.begin(), d_file.end(), '\n'), 55);
  EXPECT_EQ(t.PathLine(), PadRight(t.state.dirs[256], 55));

  // A second load reads both files: the same table, nothing scanned.
  const auto first = Entries(t.state.dirs);
  fs::remove_all(t.d.path() / "D0");
  t.Load("+CD");
  EXPECT_EQ(Entries(t.state.dirs), first);
}

TEST(DriveScan, RefreshesTheTerminalAtASteadyRate) {
  TreeScreen t;
  TempDir c;
  for (int i = 0; i < 100; ++i) c.MakeDir("D" + std::to_string(i));
  DosFileSystem dos({{'C', c.path()}}, 'C');
  SteppingClock clock(5);  // 8 directories per refresh interval
  RefreshPace pace(t.screen, clock);
  DirTree tree;
  DriveScan scan(dos, pace, t.main, tree, nullptr);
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
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\FAKE\\"}));
}

TEST(TreeLoader, UnusableDrivesAreReportedOnceAndTheOthersLoad) {
  ScanFixture t;
  t.d.MakeDir("X");
  const auto problems = t.Load("+Q /D Q");
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"Q:", TreeProblem::kNoDrive},
                                                {" :", TreeProblem::kNoDrive},
                                                {"/:", TreeProblem::kNoDrive},
                                                }) );
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"D:\\", "D:\\X\\"}));
  EXPECT_EQ(TreeProblemText(problems[0])[0], "Drive Q: cannot be used; it is left out.");
}

TEST(TreeLoader, MissingDriveDirectoryIsUnusable) {
  ScanFixture t;
  fs::path gone = t.d.path() / "GONE";
  DosFileSystem dos({{'C', t.c.path()}, {'E', gone}}, 'C');
  const auto problems = LoadDriveTrees(t.main, dos, t.pace, t.state, "+EC");
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"E:", TreeProblem::kNoDrive}}));
  EXPECT_EQ(Entries(t.state.dirs), std::vector<std::string>{"C:\\"});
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
  EXPECT_EQ(t.state.dirs.count(), 3);
}

TEST(DriveScan, LinksOutOfTheDriveAreNotEntered) {
  ScanFixture t;
  TempDir outside;
  outside.MakeDir("ODIR/DEEP");
  t.c.MakeDir("IN/SUB");
  fs::create_directory_symlink(t.c.path() / "IN", t.c.path() / "INLINK");
  fs::create_directory_symlink(fs::relative(outside.path() / "ODIR", t.c.path()), t.c.path() / "OUTDIR");
  fs::create_directory_symlink("/", t.c.path() / "ROOTLNK");
  fs::create_directory_symlink(outside.path() / "GONE", t.c.path() / "DANGLE");
  fs::create_directory_symlink(t.c.path() / "LOOPB", t.c.path() / "LOOPA");
  fs::create_directory_symlink(t.c.path() / "LOOPA", t.c.path() / "LOOPB");
  EXPECT_TRUE(t.Load("").empty());
  // The link inside leads to IN, entered once under whichever name comes first.
  std::vector<std::string> got = Entries(t.state.dirs);
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "C:\\");
  EXPECT_TRUE(got[1] == "C:\\IN\\" || got[1] == "C:\\INLINK\\") << got[1];
  EXPECT_EQ(got[2], got[1] + "SUB\\");
}

TEST(DriveScan, DeepChainsAreRecordedBeyondTheCacheAndAStopEndsTheScan) {
  ScanFixture t;
  std::string chain, expected_last = "C:\\";
  for (int level = 0; level < 100; ++level) {
    chain += "/L" + std::to_string(level);
    expected_last += "L" + std::to_string(level) + "\\";
  }
  t.c.MakeDir(chain.substr(1));
  t.c.WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\OLD\\"));
  int asked = 0;
  TreeLoad stop_soon{.trees_only = true, .rescan = "C:", .should_stop = [&] { return ++asked > 10; }};
  EXPECT_TRUE(t.Load("", stop_soon).empty());
  EXPECT_LE(t.state.dirs.count(), 11);
  // Stopped: the old tree file as it was, no new one beside it.
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), TreeFileLine("C:\\") + TreeFileLine("C:\\OLD\\"));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.c.path()), fs::directory_iterator()), 2);

  t.Load("", TreeLoad{.trees_only = true, .rescan = "C:"});
  ASSERT_EQ(t.state.dirs.count(), 101);
  EXPECT_EQ(t.state.dirs[101], expected_last);
}

TEST(DriveScan, AliasesAreTheNamesTheSearchShows) {
  ScanFixture t;
  t.c.MakeDir("Long Directory Name");
  t.c.MakeDir("Long Directory Other");
  t.c.MakeDir(".hidden");
  t.c.MakeDir("HAS.EXT");
  t.Load("");
  std::vector<std::string> got = Entries(t.state.dirs);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\", "C:\\LONGDI~1\\", "C:\\LONGDI~2\\"}));
}

TEST(TreeLoader, ATreeFileThatIsNoRegularFileIsLeftAloneAndTheDriveScanned) {
  for (int kind = 0; kind < 5; ++kind) {
    ScanFixture t;
    TempDir outside;
    t.c.MakeDir("REAL");
    const fs::path tree_file = t.c.path() / "kivotree.lst";
    const fs::path fifo = outside.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    outside.WriteFile("real.lst", "C:\\FAKE\\\r\n");
    if (kind == 0) fs::create_symlink(outside.path() / "made.lst", tree_file);  // dangling, outside
    if (kind == 1) fs::create_symlink(outside.path() / "real.lst", tree_file);
    if (kind == 2) ::mkfifo(tree_file.c_str(), 0644);
    if (kind == 3) fs::create_symlink(fifo, tree_file);
    if (kind == 4) fs::create_directory(tree_file);
    const auto problems = t.Load("");
    EXPECT_EQ(problems, (std::vector<TreeProblem>{{"C:", TreeProblem::kTreeFileNotRegular}})) << kind;
    EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\REAL\\"})) << kind;
    EXPECT_FALSE(fs::exists(outside.path() / "made.lst")) << kind;
    EXPECT_EQ(ReadHost(outside.path() / "real.lst"), "C:\\FAKE\\\r\n") << kind;
    EXPECT_EQ(fs::symlink_status(tree_file).type(), kind == 0 || kind == 1 || kind == 3 ? fs::file_type::symlink
                                                    : kind == 2                         ? fs::file_type::fifo
                                                                                        : fs::file_type::directory)
        << kind;
    EXPECT_EQ(TreeProblemText(problems[0])[0], "C:\\kivotree.lst is not a regular file; left alone.");
  }
}

// Every problem's text fits the message box: 53 characters from column 17.
TEST(TreeLoader, ProblemTextsFitTheMessageBox) {
  for (int kind = TreeProblem::kNoDrive; kind <= TreeProblem::kTreeFull; ++kind) {
    const TreeProblem problem{"C:", static_cast<TreeProblem::Kind>(kind), "D:"};
    EXPECT_LE(TreeProblemText(problem)[0].size(), 53u) << TreeProblemText(problem)[0];
  }
}

TEST(TreeLoader, OversizedTreeFilesAreReadOnlyAsFarAsUsed) {
  ScanFixture t;
  const std::string long_line = "C:\\" + std::string(300, 'X') + "\\";
  std::string bytes = TreeFileLine("C:\\") + TreeFileLine(long_line) + TreeFileLine("C:\\A\\");
  t.c.WriteFile("kivotree.lst", bytes);
  {
    // Sparse: 64 MiB of nothing and then one more entry, past what is read.
    std::ofstream out(t.c.path() / "kivotree.lst", std::ios::binary | std::ios::app);
  }
  fs::resize_file(t.c.path() / "kivotree.lst", 64 << 20);
  {
    std::ofstream out(t.c.path() / "kivotree.lst", std::ios::binary | std::ios::app);
    out << TreeFileLine("C:\\FAR\\");
  }
  EXPECT_TRUE(t.Load("").empty());
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\A\\"}));
}

TEST(TreeLoader, TwoLettersOnOneDirectoryAndDrivesLeftOutOfAFullTree) {
  ScanFixture t;
  for (int i = 0; i < 300; ++i) t.c.MakeDir("C" + std::to_string(i));
  DosFileSystem dos({{'C', t.c.path()}, {'D', t.c.path()}, {'E', t.d.path()}}, 'C');
  t.d.WriteFile("kivotree.lst", TreeFileLine("E:\\"));
  const auto problems = LoadDriveTrees(t.main, dos, t.pace, t.state, "+CDE");
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"D:", TreeProblem::kSameDirectory, "C:"},
                                                {"E:", TreeProblem::kTreeFull}}));
  EXPECT_EQ(TreeProblemText(problems[0])[0], "Drive D: is the same directory as C:; it is left out.");
  EXPECT_EQ(TreeProblemText(problems[1])[0], "The tree is full; drive E: is left out.");
  EXPECT_EQ(t.state.dirs.count(), 256);
  EXPECT_EQ(t.state.dirs.DriveOf(256), "C:");
  EXPECT_EQ(ReadHost(t.d.path() / "kivotree.lst"), TreeFileLine("E:\\"));  // untouched

  // Both letters on one directory with D: first: C: is the one left out.
  fs::remove(t.c.path() / "kivotree.lst");
  const auto swapped = LoadDriveTrees(t.main, dos, t.pace, t.state, "+DC");
  EXPECT_EQ(swapped, (std::vector<TreeProblem>{{"C:", TreeProblem::kSameDirectory, "D:"}}));
  EXPECT_EQ(t.state.dirs.DriveOf(1), "D:");
}

}  // namespace
}  // namespace kivo
