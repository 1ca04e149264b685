/*
 * Host directories made under temporary folders stand for DOS drives, and loading them fills a
 * table of directories that the tests compare with what was put on disk. A drive without a tree
 * file is scanned, which fills the table and writes kivotree.lst into the drive's root. The next
 * load takes its entries from that file, so a second Load in one test checks reading, not
 * scanning. Results are seen in the table, the file, the returned problems and the screen. The
 * fixture keeps its state between loads, so the order of the Load calls matters.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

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
  // The first reading returns one step, not 0. now_ is mutable because reading the time is const
  // in the base class yet has to move it on.
  long long MonotonicMs() const override { return now_ += step_; }

 private:
  long long step_;
  mutable long long now_ = 0;
};

// Binary mode keeps the \r\n line ends as they are on disk. A file that is not there reads as an
// empty string.
std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The table counts from 1, so out[0] is tree[1].
std::vector<std::string> Entries(const DirTree& tree) {
  std::vector<std::string> out;
  for (int i = 1; i <= tree.count(); ++i) out.push_back(tree[i]);
  return out;
}

// Two temporary directories serve as drives C: and D:, with C: current. An empty tail loads C:
// alone; "+CD" names the drives to load, in that order.
struct ScanFixture : TreeScreen {
  ScanFixture() : dos({{'C', c.path()}, {'D', d.path()}}, 'C') {}
  std::vector<TreeProblem> Load(const std::string& tail, TreeLoad how = {}) {
    return LoadDriveTrees(main, dos, pace, state, tail, how);
  }
  // Members are built in the order they are declared: c and d must stand before dos, whose
  // constructor takes their paths, and clock before pace.
  TempDir c, d;
  DosFileSystem dos;
  FixedClock clock;
  RefreshPace pace{screen, clock};
};

// Files, and directories whose DOS name has an extension, get no entry. AAA/NEW.DIR is left out
// together with BELOW beneath it.
TEST(DriveScan, PreOrderAlphabeticalByDosNameWithoutExtensionsOrFiles) {
  ScanFixture t;
  // Made in an order of their own; the host lists them in yet another.
  for (const char* dir : {"ZZZ", "AAA/INNER", "AAA/NEW.DIR/BELOW", "MMM", "ZZZ/Z1/Z2", "zeta", "Beta dir", "B2",
                          "QQQ/Q9", "QQQ/Q1", "QQQ/Long Name", "_UNDER", "123"})
    t.c.MakeDir(dir);
  t.c.WriteFile("README", "no extension");
  t.c.WriteFile("AAA/FILE.TXT");
  t.c.WriteFile("ZZZ/Z1/NOTES");

  EXPECT_TRUE(t.Load("").empty());
  // The root, then each subdirectory in byte order of its 8.3 name, followed by its subtree.
  const std::vector<std::string> expected = {
      "C:\\",           "C:\\123\\",          "C:\\AAA\\",       "C:\\AAA\\INNER\\", "C:\\B2\\",
      "C:\\BETADI~1\\", "C:\\MMM\\",          "C:\\QQQ\\",       "C:\\QQQ\\LONGNA~1\\", "C:\\QQQ\\Q1\\",
      "C:\\QQQ\\Q9\\",  "C:\\ZETA\\",         "C:\\ZZZ\\",       "C:\\ZZZ\\Z1\\",    "C:\\ZZZ\\Z1\\Z2\\",
      "C:\\_UNDER\\"};
  // Byte order puts digits before letters and the underscore (0x5F) after Z (0x5A). B2 comes
  // before BETADI~1 because '2' is less than 'E', and LONGNA~1 before Q1.
  EXPECT_EQ(Entries(t.state.dirs), expected);

  // The tree file records the scan order.
  std::string file;
  for (const std::string& e : expected) file += TreeFileLine(e);
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), file);
  // The last directory recorded is on the path line, the scan message and count in the pane.
  EXPECT_EQ(t.PathLine(), (expected.back() + std::string(55, ' ')).substr(0, 55));
  EXPECT_EQ(t.screen.grid().Text(5, 7, 31), "Scanning Drive  16 directories ");
  // The grid is what was drawn last, console.last() what was last presented; this makes sure the
  // final path also reached the console.
  EXPECT_EQ(t.console.last().Text(t.screen.rows() - 7, 3, 55), t.PathLine());
}

TEST(DriveScan, RootWithoutSubdirectoriesGivesOneLine) {
  ScanFixture t;
  t.c.WriteFile("A.TXT");
  t.Load("");
  EXPECT_EQ(Entries(t.state.dirs), std::vector<std::string>{"C:\\"});
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), TreeFileLine("C:\\"));
}

// ROOT leads back to the drive's root and UP to A. Both directories have been entered by then, so
// the links add no entries and the walk ends.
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
  // C: takes 201 entries, its root and 200 directories. That leaves 256 - 201 = 55 for D:, whose
  // root is entry 202, followed by 54 of its 200 subdirectories.
  ASSERT_EQ(t.state.dirs.count(), 256);
  EXPECT_EQ(t.state.dirs[202], "D:\\");
  const std::string c_file = ReadHost(t.c.path() / "kivotree.lst");
  const std::string d_file = ReadHost(t.d.path() / "kivotree.lst");
  // Each drive's file holds just that drive's share of the table: 201 + 55 = 256 lines.
  EXPECT_EQ(std::count(c_file.begin(), c_file.end(), '\n'), 201);
  EXPECT_EQ(std::count(d_file.begin(), d_file.end(), '\n'), 55);
  EXPECT_EQ(t.PathLine(), PadRight(t.state.dirs[256], 55));

  // A second load reads both files: the same table, nothing scanned.
  const auto first = Entries(t.state.dirs);
  // D0 is among the recorded entries, so a new scan of D: would give a different table. An
  // unchanged table proves that the file was read.
  fs::remove_all(t.d.path() / "D0");
  t.Load("+CD");
  EXPECT_EQ(Entries(t.state.dirs), first);
}

// A console that keeps the count line of every screen shown.
class CountLineConsole : public HeadlessConsole {
 public:
  void Present(const CellGrid& grid, const CursorState& cursor) override {
    // The line is taken from the grid handed over with this screen, since later drawing changes
    // the count.
    lines.push_back(grid.Text(5, 7, 31));
    HeadlessConsole::Present(grid, cursor);
  }
  std::vector<std::string> lines;
};

TEST(DriveScan, ShowsTheCountFoundAndRefreshesTheTerminalAtASteadyRate) {
  CountLineConsole console;
  Screen screen(console, 25);
  const ColourScheme scheme = MakeColourScheme(true, 1);
  MainScreen main(screen, scheme, BuildTitleRows());
  TempDir c;
  for (int i = 0; i < 100; ++i) c.MakeDir("D" + std::to_string(i));
  DosFileSystem dos({{'C', c.path()}}, 'C');
  // With a step of 5 ms, 8 directories make 40 ms. The 101 directories here then give about 12
  // refreshes, well inside the bounds of 5 and 15 checked below.
  SteppingClock clock(5);  // 8 directories per refresh interval
  RefreshPace pace(screen, clock);
  DirTree tree(DirTree::kUnlimited);
  DriveScan scan(dos, pace, main, tree, nullptr);
  scan.ScanDrive("C:");
  EXPECT_GE(console.lines.size(), 5u);
  EXPECT_LE(console.lines.size(), 15u);
  // The count grows from screen to screen and ends at every directory found.
  std::vector<int> counts;
  for (const std::string& line : console.lines) {
    ASSERT_TRUE(line.starts_with("Scanning Drive  ")) << line;
    // The prefix is 16 characters long, so the number starts at index 16; stoi stops at the blank
    // after it.
    counts.push_back(std::stoi(line.substr(16)));
  }
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  // A first count below 20 shows that refreshing starts early in the scan, not near its end.
  EXPECT_LT(counts.front(), 20);
  // The closing screen has to show the full count, 100 directories and the root, even if the last
  // refresh interval was not over.
  EXPECT_EQ(console.lines.back(), "Scanning Drive  101 directories");
  EXPECT_EQ(scan.found(), 101);
  EXPECT_EQ(console.last().Text(screen.rows() - 7, 3, 55), PadRight(tree[101], 55));
}

// The root takes a place in the table too: 255 subdirectories fill a capacity of 256 exactly, and
// one more causes the cut.
TEST(TreeLoader, TheCapacityDecidesWhatIsLeftOutAndABoxSaysSoOnlyThen) {
  struct Case {
    size_t capacity;
    int subdirectories;
    int entries;
    bool cut;
  };
  const Case cases[] = {
      {256, 255, 256, false},  // exactly full: nothing left out
      {256, 256, 256, true},
      {DirTree::kUnlimited, 300, 301, false},
      {10, 300, 10, true},
  };
  for (const Case& c : cases) {
    ScanFixture t;
    for (int i = 0; i < c.subdirectories; ++i) t.c.MakeDir("D" + std::to_string(i));
    // The capacity has to be set before the load, as it limits both the table and the number of
    // lines written to the tree file.
    t.state.dirs.SetCapacity(c.capacity);
    const std::vector<TreeProblem> cut = {{"C:", TreeProblem::kTreeCut}};
    EXPECT_EQ(t.Load("") == cut, c.cut) << c.subdirectories;
    EXPECT_EQ(t.state.dirs.count(), c.entries) << c.subdirectories;
    const std::string file = ReadHost(t.c.path() / "kivotree.lst");
    // The file ends where the table does. This is why the second load reports no cut: the
    // directories left out are not in the file either.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), c.entries) << c.subdirectories;
    // Read back with the same capacity: whole, and the file holds nothing more to tell of.
    EXPECT_TRUE(t.Load("").empty()) << c.subdirectories;
    EXPECT_EQ(t.state.dirs.count(), c.entries) << c.subdirectories;
  }

  // A tree file written with a larger capacity is read up to the capacity, and that is said.
  ScanFixture t;
  for (int i = 0; i < 300; ++i) t.c.MakeDir("D" + std::to_string(i));
  t.state.dirs.SetCapacity(DirTree::kUnlimited);
  EXPECT_TRUE(t.Load("").empty());
  t.state.dirs.SetCapacity(DirTree::kDefaultCapacity);
  // The file has 301 lines from the unlimited load, and 256 of them fit, so here reading reports
  // the cut, not scanning.
  EXPECT_EQ(t.Load(""), (std::vector<TreeProblem>{{"C:", TreeProblem::kTreeCut}}));
  EXPECT_EQ(t.state.dirs.count(), 256);
  t.state.dirs.SetCapacity(DirTree::kUnlimited);
  EXPECT_TRUE(t.Load("").empty());
  // Getting all 301 back shows that the load with the small capacity did not shorten the file.
  EXPECT_EQ(t.state.dirs.count(), 301);
}

// The letter in a tree file's lines gives way to that of the drive being loaded. C: has no tree
// file and is scanned; D: is read from its own.
TEST(TreeLoader, ATreeFileDescribesTheDirectoryItLiesInWhateverLetterItNames) {
  ScanFixture t;
  t.c.MakeDir("ALPHA/BETA");
  t.c.WriteFile("ALPHA/BETA/C.TXT");
  t.d.MakeDir("ALPHA/BETA");
  t.d.WriteFile("ALPHA/BETA/D.TXT");
  // D's directory was once drive C:.
  t.d.WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\ALPHA\\") + TreeFileLine("C:\\ALPHA\\BETA\\"));
  EXPECT_TRUE(t.Load("+CD").empty());
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\ALPHA\\", "C:\\ALPHA\\BETA\\", "D:\\",
                                                             "D:\\ALPHA\\", "D:\\ALPHA\\BETA\\"}));
  // D's BETA lists D's own file.
  DosSearch search(t.dos);
  // Entries 1 to 3 belong to C: and 4 to 6 to D:, so entry 6 is D:\ALPHA\BETA\. Finding C.TXT here
  // would mean that the path still led to C:.
  ASSERT_EQ(search.First(t.state.dirs[6] + "*.*", 0), doserr::kOk);
  EXPECT_EQ(search.found().name, "D.TXT");
}

TEST(DriveScan, AChainPastTheOldLineLimitIsReadBackWhole) {
  ScanFixture t;
  std::string chain;
  for (int level = 0; level < 150; ++level) chain += "/L" + std::to_string(1000 + level);
  // Without its leading slash the chain is a relative path and is made below the temporary
  // directory.
  t.c.MakeDir(chain.substr(1));
  EXPECT_TRUE(t.Load("").empty());
  ASSERT_EQ(t.state.dirs.count(), 151);
  // "C:\" is 3 characters and each level, such as "L1000\", adds 6: 3 + 150 * 6 = 903.
  EXPECT_EQ(t.state.dirs[151].size(), 3u + 150 * 6);
  const auto scanned = Entries(t.state.dirs);
  EXPECT_TRUE(t.Load("").empty());  // from the tree file
  EXPECT_EQ(Entries(t.state.dirs), scanned);
}

// Makes `levels` nested directories of the name below dir, each holding
// F.TXT, relative to each other: their paths are past what the host takes.
void MakeDeepChain(const fs::path& dir, const std::string& name, int levels) {
  // Every step works from an open directory and a single name, so no call is handed the whole
  // path, which would fail once it passes PATH_MAX.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    // The new directory is opened before the old descriptor is closed, because the name can only
    // be resolved from the old one. One directory descriptor is carried from level to level.
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    const int file = ::openat(fd, "F.TXT", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
  }
  ::close(fd);
}

// Removes the chain again from the bottom up (its paths are too long for remove_all).
void RemoveDeepChain(int dir_fd, const std::string& name) {
  const int sub = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (sub < 0) return;
  // The deeper levels go first, since AT_REMOVEDIR fails on a directory that still has something
  // in it. One descriptor per level stays open meanwhile, 40 for the chains made here.
  RemoveDeepChain(sub, name);
  ::unlinkat(sub, "F.TXT", 0);
  ::close(sub);
  ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
}

TEST(DriveScan, DirectoriesTooDeepForTheHostAreLeftOutAndTold) {
  ScanFixture t;
  const std::string name(255, 'n');
  // Forty levels of 255 characters and a separator make 40 * 256 = 10,240 bytes, well past a
  // PATH_MAX of 4,096.
  MakeDeepChain(t.c.path(), name, 40);
  const auto problems = t.Load("");
  {
    // The chain is removed before anything is checked: a failing ASSERT leaves the test at once
    // and would leave the chain on disk.
    const int root = ::open(t.c.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    RemoveDeepChain(root, name);
    ::close(root);
  }
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"C:", TreeProblem::kTooDeep}}));
  EXPECT_EQ(TreeProblemText(problems[0])[0], "Directories of C: too deep for the host are left out.");
  // Kept: every level whose files' host paths fit the host's limit.
  const size_t root = t.c.path().native().size();
  // A level adds 256 bytes, and another 256 are kept for a separator and a file name of 255. With
  // a root path of 20 bytes and a PATH_MAX of 4,096, level 14 fits (20 + 3,584 + 256 = 3,860) and
  // level 15 does not (4,116), so fit is 14 and the table holds 15 entries.
  int fit = 0;
  while (root + (fit + 1) * 256 + 256 < PATH_MAX) ++fit;
  ASSERT_EQ(t.state.dirs.count(), 1 + fit);
  // The size must match the lines of the kept entries, so the file has no room for the levels left
  // out.
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst").size(), [&] {
    size_t bytes = 0;
    for (int i = 1; i <= t.state.dirs.count(); ++i) bytes += TreeFileLine(t.state.dirs[i]).size();
    return bytes;
  }());
}

TEST(DriveScan, EveryDirectoryRecordedCanBeListed) {
  ScanFixture t;
  const std::string name(255, 'n');
  MakeDeepChain(t.c.path(), name, 40);
  t.Load("");
  std::vector<int> listed;
  // Starts at 2 because the root itself holds no F.TXT; the chain puts one in each level below it.
  for (int i = 2; i <= t.state.dirs.count(); ++i) {
    DosSearch search(t.dos);
    // Results are collected as 0 or 1 and checked only after the chain is gone, so that a failure
    // cannot keep it from being removed.
    listed.push_back(search.First(t.state.dirs[i] + "*.*", 0) == doserr::kOk && search.found().name == "F.TXT");
  }
  const int root = ::open(t.c.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  RemoveDeepChain(root, name);
  ::close(root);
  EXPECT_FALSE(listed.empty());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), 1), static_cast<long>(listed.size()));
}

TEST(TreeLoader, ReadsTreeFilesWithAndWithoutZeroBytesHiddenOrEmpty) {
  ScanFixture t;
  t.c.MakeDir("REAL");
  t.c.WriteFile("kivotree.lst", "C:\\\r\nC:\\FAKE\\\r\n");  // not what is on disk: proves nothing is scanned
  // An empty tree file counts as a tree file: D: gives no entries, not even its root, and no
  // problem.
  t.d.WriteFile("kivotree.lst", "");
  EXPECT_TRUE(t.Load("+CD").empty());
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\FAKE\\"}));
}

TEST(TreeLoader, UnusableDrivesAreReportedOnceAndTheOthersLoad) {
  ScanFixture t;
  t.d.MakeDir("X");
  // Every character after the plus sign is taken as a drive letter, the blank and the slash too.
  // The second blank and the second Q add no further problem, and C: is not loaded as it is not
  // named.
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
  // GONE is never created, so E: is a known letter without a directory behind it. C:, named after
  // it, still loads.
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
  // Another current drive must not find its way into the list of drives when C: is scanned again.
  t.dos.SelectDrive("D:");
  t.c.MakeDir("NEW");
  t.Load("", TreeLoad{.trees_only = true, .rescan = "C:"});
  EXPECT_EQ(t.state.drives.entries(), std::vector<std::string>{"C:"});
  // The root, NEW and OLD. The file from the first load has no NEW, so a count of 3 proves that
  // rescan passed over the file.
  EXPECT_EQ(t.state.dirs.count(), 3);
}

TEST(DriveScan, LinksOutOfTheDriveAreNotEntered) {
  ScanFixture t;
  TempDir outside;
  outside.MakeDir("ODIR/DEEP");
  t.c.MakeDir("IN/SUB");
  fs::create_directory_symlink(t.c.path() / "IN", t.c.path() / "INLINK");
  // A relative link that climbs out of the drive; ROOTLNK leaves it by an absolute one. DANGLE
  // leads nowhere, and LOOPA and LOOPB lead only to each other. None of them gives an entry or a
  // problem.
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
  // SUB appears once, below the name under which its parent was entered, and not a second time
  // under the other name.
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
  // The callback answers false ten times and true from the eleventh call on, which keeps the table
  // to 11 entries at most.
  TreeLoad stop_soon{.trees_only = true, .rescan = "C:", .should_stop = [&] { return ++asked > 10; }};
  // A stop asked for by the caller is not reported as a problem.
  EXPECT_TRUE(t.Load("", stop_soon).empty());
  EXPECT_LE(t.state.dirs.count(), 11);
  // Stopped: the old tree file as it was, no new one beside it.
  EXPECT_EQ(ReadHost(t.c.path() / "kivotree.lst"), TreeFileLine("C:\\") + TreeFileLine("C:\\OLD\\"));
  // The two entries are L0 and kivotree.lst; a half-written file left behind would make a third.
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
  // Both long names shorten to LONGDI and are told apart by ~1 and ~2. Sorting leaves open which
  // was found first. The names .hidden and HAS.EXT get no entry.
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\", "C:\\LONGDI~1\\", "C:\\LONGDI~2\\"}));
}

// The five kinds are a dangling link, a link to a regular file, a FIFO, a link to a FIFO and a
// directory. A plain blocking open of a FIFO would wait for its other end and hang the test.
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
    // REAL comes from the scan. FAKE would show that the link had been followed and its target
    // read.
    EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\REAL\\"})) << kind;
    // Writing through the dangling link would have created this file outside the drive.
    EXPECT_FALSE(fs::exists(outside.path() / "made.lst")) << kind;
    EXPECT_EQ(ReadHost(outside.path() / "real.lst"), "C:\\FAKE\\\r\n") << kind;
    // symlink_status looks at the link itself and not at its target, so a link replaced by a
    // regular file would be noticed.
    EXPECT_EQ(fs::symlink_status(tree_file).type(), kind == 0 || kind == 1 || kind == 3 ? fs::file_type::symlink
                                                    : kind == 2                         ? fs::file_type::fifo
                                                                                        : fs::file_type::directory)
        << kind;
    EXPECT_EQ(TreeProblemText(problems[0])[0], "C:\\kivotree.lst is not a regular file; left alone.");
  }
}

// Every problem's text fits the message box: 53 characters from column 17, 33 from column 37.
TEST(TreeLoader, ProblemTextsFitTheMessageBox) {
  // The loop relies on the kinds being numbered without gaps from kNoDrive to kTooDeep; a kind
  // added after kTooDeep needs a new upper bound here.
  for (int kind = TreeProblem::kNoDrive; kind <= TreeProblem::kTooDeep; ++kind) {
    const TreeProblem problem{"C:", static_cast<TreeProblem::Kind>(kind), "D:"};
    const auto text = TreeProblemText(problem);
    EXPECT_FALSE(text[0].empty()) << kind;
    EXPECT_LE(text[0].size(), 53u) << text[0];
    EXPECT_LE(text[1].size(), 33u) << text[1];
  }
  // A tree cut short says how to see the rest.
  for (const auto kind : {TreeProblem::kTreeFull, TreeProblem::kTreeCut})
    EXPECT_EQ(TreeProblemText({"C:", kind})[1], "--dirs=N or --dirs=all shows all");
}

TEST(TreeLoader, OversizedTreeFilesAreReadOnlyAsFarAsTheCapacityNeeds) {
  // A line longer than any path, then a sparse stretch of nothing and one more entry.
  const std::string long_line = "C:\\" + std::string(kMaxTreePathBytes, 'X') + "\\";
  for (const size_t capacity : {DirTree::kDefaultCapacity, size_t{2048}}) {
    ScanFixture t;
    t.state.dirs.SetCapacity(capacity);
    t.c.WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine(long_line) + TreeFileLine("C:\\A\\"));
    // The file grows to 4 MiB, the added part reading as zero bytes. The far entry therefore lies
    // past 256 lines of up to 16,384 bytes, but within 2,048 lines of a little over 2,048.
    fs::resize_file(t.c.path() / "kivotree.lst", 4 << 20);
    {
      std::ofstream out(t.c.path() / "kivotree.lst", std::ios::binary | std::ios::app);
      // The leading \r\n ends the run of zero bytes as a line of its own, so that the far entry
      // starts a new one.
      out << "\r\n" << TreeFileLine("C:\\FAR\\");
    }
    EXPECT_TRUE(t.Load("").empty());
    // 256 of the longest lines end before the far entry; 2,048 reach past it.
    std::vector<std::string> expected = {"C:\\", "C:\\A\\"};
    if (capacity == 2048) expected.push_back("C:\\FAR\\");
    EXPECT_EQ(Entries(t.state.dirs), expected) << capacity;
  }
}

TEST(TreeLoader, TwoLettersOnOneDirectoryAndDrivesLeftOutOfAFullTree) {
  ScanFixture t;
  for (int i = 0; i < 300; ++i) t.c.MakeDir("C" + std::to_string(i));
  DosFileSystem dos({{'C', t.c.path()}, {'D', t.c.path()}, {'E', t.d.path()}}, 'C');
  t.d.WriteFile("kivotree.lst", TreeFileLine("E:\\"));
  const auto problems = LoadDriveTrees(t.main, dos, t.pace, t.state, "+CDE");
  // D: is reported as the same directory although the table is full by then; that finding comes
  // before kTreeFull.
  EXPECT_EQ(problems, (std::vector<TreeProblem>{{"C:", TreeProblem::kTreeCut},
                                                {"D:", TreeProblem::kSameDirectory, "C:"},
                                                {"E:", TreeProblem::kTreeFull}}));
  EXPECT_EQ(TreeProblemText(problems[1])[0], "Drive D: is the same directory as C:; it is left out.");
  EXPECT_EQ(TreeProblemText(problems[2])[0], "The tree is full; drive E: is left out.");
  EXPECT_EQ(t.state.dirs.count(), 256);
  EXPECT_EQ(t.state.dirs.DriveOf(256), "C:");
  EXPECT_EQ(ReadHost(t.d.path() / "kivotree.lst"), TreeFileLine("E:\\"));  // untouched

  // Both letters on one directory with D: first: C: is the one left out.
  fs::remove(t.c.path() / "kivotree.lst");
  // With the tree file removed, the directory is scanned again and cut. Its 256 lines would
  // otherwise be read back whole, without kTreeCut.
  const auto swapped = LoadDriveTrees(t.main, dos, t.pace, t.state, "+DC");
  EXPECT_EQ(swapped, (std::vector<TreeProblem>{{"D:", TreeProblem::kTreeCut}, {"C:", TreeProblem::kSameDirectory, "D:"}}));
  EXPECT_EQ(t.state.dirs.DriveOf(1), "D:");
}

}  // namespace
}  // namespace kivo
