/*
 * Drives kivo's directory tree through key presses and checks the outcome on the drawn screen, in
 * the tree model and in the tree files on the host disk. A test fills the harness's drives first,
 * because Start reads a drive's kivotree.lst if there is one and otherwise scans the directories
 * and writes it. Keys that answer a message box raised during Start are queued before it; later
 * keys go through Press or Type, or are queued together and handled by Run. Tree entries are
 * numbered from 1 and run on from one drive to the next.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/kivo_harness.h"
#include "app/tree_commands.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::KivoHarness;

std::string ReadHost(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so a missing tree file shows up as a
  // failed comparison and not as an error here.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a drive's tree file the way kivo does.
void WriteTree(KivoHarness& h, char drive, std::initializer_list<std::string> paths) {
  // Call it before Start: the file is looked for only while kivo starts or rescans. The paths are
  // written in the order given, without checking that the directories exist.
  std::string bytes;
  for (const std::string& p : paths) bytes += TreeFileLine(p);
  h.drive_dir(drive).WriteFile("kivotree.lst", bytes);
}

// Pads with spaces to the exact width, as Text returns blank cells too; longer text would be cut.
// Row("C:\\", 55) is 3 characters and 52 spaces.
std::string Row(std::string text, size_t width = 56) {
  text.resize(width, ' ');
  return text;
}

TEST(TreeKeys, StartUpScansShowsTheTreeAndTheSecondStartReadsTheFile) {
  KivoHarness h;
  h.drive_dir('C').MakeDir("DOS/UTIL");
  h.Start();
  h.Run();
  EXPECT_EQ(h.Dump({3, 1, 8, 58}),
            "╔[Directory Structure]═══════════════════════════════════╗\n"
            "║ C:                                                     ║\n"
            "║   \\DOS                                                 ║\n"
            "║       \\UTIL                                            ║\n"
            "║                                                        ║\n"
            "║                                                        ║\n");
  EXPECT_EQ(h.Text(18, 3, 55), Row("C:\\", 55));
  // The scan leaves its result on disk with parents before their children, which is what the next
  // start reads back.
  EXPECT_EQ(ReadHost(h.drive('C') / "kivotree.lst"),
            TreeFileLine("C:\\") + TreeFileLine("C:\\DOS\\") + TreeFileLine("C:\\DOS\\UTIL\\"));

  KivoHarness again;
  again.drive_dir('C').MakeDir("DOS");
  // The file and the disk disagree on purpose: CACHED is only in the file and DOS only on the
  // disk, so seeing CACHED proves that no scan took place.
  WriteTree(again, 'C', {"C:\\", "C:\\CACHED\\"});
  again.Start();
  EXPECT_EQ(again.Text(5, 3, 10), "  \\CACHED ");
}

TEST(TreeKeys, UpDownEnterAndTheOutputPathLine) {
  KivoHarness h;
  h.drive_dir('C').MakeDir("DOS");
  h.drive_dir('C').MakeDir("GAMES");
  WriteTree(h, 'C', {"C:\\", "C:\\DOS\\", "C:\\GAMES\\"});
  h.Start();
  h.Press(scan::kDown);
  // Only the selected entry shows its full path with *.*; the drive's row falls back to the bare
  // "C:" once the bar leaves it.
  EXPECT_EQ(h.Text(4, 3, 10), "C:        ");
  EXPECT_EQ(h.Text(5, 3, 10), "C:\\DOS\\*.*");
  h.Type("\r");
  EXPECT_TRUE(h.kivo().tree().output.output_path_locked);
  EXPECT_EQ(h.kivo().host().fs.CurrentDir('C'), "\\DOS");
  h.Press(scan::kDown);
  EXPECT_EQ(h.Text(18, 3, 55), Row("C:\\DOS\\", 55));
  h.Press(scan::kUp);
  h.Type("\r");  // unlocks
  EXPECT_FALSE(h.kivo().tree().output.output_path_locked);
  h.Press(scan::kDown);
  EXPECT_EQ(h.Text(18, 3, 55), Row("C:\\GAMES\\", 55));
}

TEST(TreeKeys, KeysWaitingDuringAStepAreFurtherSteps) {
  KivoHarness h;
  WriteTree(h, 'C', {"C:\\", "C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\D\\"});
  h.Start();
  h.Press(scan::kDown);
  h.Press(scan::kDown);
  h.Press(scan::kDown);
  // The selection starts at 1, so three steps down give 4, which is C:\C\.
  EXPECT_EQ(h.kivo().tree().selection(), 4);
  // Both keys are queued before Run so that the second is already waiting during the first step.
  // The selection goes 4, 3, 2; handled separately, Up and Down would cancel out and leave 4.
  h.keys.PushExtended(scan::kUp);
  h.keys.PushExtended(scan::kDown);  // arrives while Up is handled: one more step up
  h.Run();
  EXPECT_EQ(h.kivo().tree().selection(), 2);
  EXPECT_TRUE(h.kivo().panes().files_loaded);  // reloaded once the keyboard fell idle

  h.Press(scan::kLeft);  // moves nothing
  EXPECT_EQ(h.kivo().tree().selection(), 2);

  // Other keys typed during the steps are not swallowed: ENTER still locks.
  h.drive_dir('C').MakeDir("B");
  // Down goes from 2 to 3, ENTER locks entry 3 (C:\B\), and the last Down goes to 4. That is why
  // the output path and the selection differ below.
  h.keys.PushExtended(scan::kDown);
  h.keys.PushText("\r");
  h.keys.PushExtended(scan::kDown);
  h.Run();
  EXPECT_EQ(h.kivo().tree().selection(), 4);
  EXPECT_TRUE(h.kivo().tree().output.output_path_locked);
  EXPECT_EQ(h.kivo().tree().output.output_path, 3);
  EXPECT_TRUE(h.kivo().panes().files_loaded);
}

TEST(TreeKeys, PagingHomeEndAndDriveJumps) {
  KivoHarness h;
  h.AddDrive('D');
  WriteTree(h, 'C', {"C:\\", "C:\\A\\", "C:\\B\\"});
  WriteTree(h, 'D', {"D:\\", "D:\\X\\", "D:\\Y\\"});
  h.Start("+cd");
  auto sel = [&] { return h.kivo().tree().Selected(); };
  h.Type("+");
  EXPECT_EQ(sel(), "D:\\");
  h.Type("-");
  EXPECT_EQ(sel(), "C:\\B\\");
  h.Press(scan::kEnd);
  EXPECT_EQ(sel(), "D:\\Y\\");
  h.Press(scan::kHome);
  EXPECT_EQ(sel(), "C:\\");
  // With six entries in all, paging stops at the last one. Entry 1 is on row 4, so entry 6 is on
  // row 9.
  h.Press(scan::kPgDn);
  EXPECT_EQ(sel(), "D:\\Y\\");
  EXPECT_EQ(h.Text(9, 3, 10), "D:\\Y\\*.*  ");
  h.Press(scan::kPgUp);
  EXPECT_EQ(sel(), "C:\\");
}

TEST(TreeKeys, DriveListOrderFromTheCommandTail) {
  KivoHarness h;
  h.AddDrive('D');
  WriteTree(h, 'C', {"C:\\"});
  WriteTree(h, 'D', {"D:\\", "D:\\SUB\\"});
  h.keys.PushText(" ");  // closes the message about A:
  h.Start("+dca");
  // A: stays in the drive list, in command tail order, although it adds no entries to the tree. D:
  // takes rows 4 and 5, which puts C: on row 6.
  EXPECT_EQ(h.kivo().tree().drives.entries(), (std::vector<std::string>{"D:", "C:", "A:"}));
  EXPECT_EQ(h.Text(4, 3, 2), "D:");
  EXPECT_EQ(h.Text(6, 3, 2), "C:");
}

TEST(TreeKeys, ProblemMessageNamesTheDrive) {
  KivoHarness h;
  h.Start();
  DrawTreeProblem(h.kivo().screen(), h.kivo().scheme(), TreeProblem{"Q:", TreeProblem::kNoDrive});
  // Text gives one byte per screen cell, unlike Dump, whose frames are compared as UTF-8. The
  // width adds up as 1 + 12 + 44 + 1 = 58.
  EXPECT_EQ(h.Text(9, 13, 58), "\xD5[ Drive Q: ]" + std::string(44, '\xCD') + "\xB8");
  EXPECT_EQ(h.Text(10, 17, 40), "Drive Q: cannot be used; it is left out.");
  EXPECT_EQ(h.Text(12, 37, 13), "Press any key");
}

TEST(TreeKeys, EachUnusableDriveTakesOneKeyAndTheScreenComesBack) {
  // The reference screen: the same tree started without any unusable drive.
  KivoHarness clean;
  WriteTree(clean, 'C', {"C:\\"});
  clean.Start("+C");
  KivoHarness h;
  WriteTree(h, 'C', {"C:\\"});
  // Five keys for four messages. If a message took more or less than one key, the count left
  // pending would not be 1.
  h.keys.PushText("1234\t");
  h.Start("+C /25");  // C:, " :", "/:", "2:" and "5:": four drives that cannot be used
  EXPECT_EQ(h.keys.pending(), 1u);
  EXPECT_EQ(h.kivo().tree().dirs.count(), 1);
  EXPECT_EQ(h.kivo().tree().drives.count(), 5);
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), clean.Dump({1, 1, 24, 80}));
}

TEST(TreeKeys, NoUsableDriveGivesAnEmptyTreeThatIgnoresTheTreeKeys) {
  KivoHarness h;
  h.keys.PushText(" ");
  h.Start("+Q");
  h.Run();
  // Taken after the message has been answered, so the comparisons below are against the settled
  // empty tree.
  const std::string screen = h.Dump({1, 1, 24, 80});
  for (uint8_t key : {scan::kDown, scan::kUp, scan::kPgDn, scan::kPgUp, scan::kHome, scan::kEnd, scan::kDel})
    h.Press(key);
  h.Type("\r+-");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), screen);
  EXPECT_FALSE(h.kivo().tree().output.output_path_locked);
  h.Press(scan::kF1);
  EXPECT_TRUE(h.kivo().panes().help_shown);
  h.Type("\x1b");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), screen);
  h.Press(scan::kF10);
  EXPECT_TRUE(h.kivo().ended());
}

TEST(TreeKeys, UnwritableRootKeepsTheScanInMemoryAndSaysSo) {
  KivoHarness h;
  h.drive_dir('C').MakeDir("DOS");
  // Root ignores permission bits, so a link into nowhere stands in for the read-only root.
  fs::create_symlink(h.drive('C') / "NOWHERE" / "x", h.drive('C') / "kivotree.lst");
  // Comes after the directory and the link are made, since both need a writable root.
  fs::permissions(h.drive('C'), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  h.keys.PushText(" ");
  h.Start();
  // Only after Start, which has to meet the unwritable root.
  fs::permissions(h.drive('C'), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(h.keys.empty());
  EXPECT_EQ(h.kivo().tree().dirs.count(), 2);
  EXPECT_EQ(h.Text(5, 3, 6), "  \\DOS");
}

TEST(TreeKeys, RescanRebuildsOnlyTheSelectedDrive) {
  KivoHarness h;
  h.AddDrive('D');
  h.drive_dir('C').MakeDir("OLD");
  h.drive_dir('D').MakeDir("OLD");
  WriteTree(h, 'C', {"C:\\", "C:\\OLD\\"});
  WriteTree(h, 'D', {"D:\\", "D:\\OLD\\"});
  h.Start("+CD");
  // Made after both tree files were read, so a drive shows NEW only if it was scanned again.
  h.drive_dir('C').MakeDir("NEW");
  h.drive_dir('D').MakeDir("NEW");
  h.Type("+");
  h.Press(scan::kDown);
  h.Type("\r");  // locked on D:\OLD\: the rescan releases it
  h.Press(scan::kDel);
  const DirTree& tree = h.kivo().tree().dirs;
  // C: keeps its 2 entries and D: grows from 2 to 3 with NEW, 5 in all. A rescan of both drives
  // would give 6.
  ASSERT_EQ(tree.count(), 5);
  EXPECT_EQ(tree[2], "C:\\OLD\\");
  EXPECT_EQ(tree[3], "D:\\");
  EXPECT_EQ(h.kivo().tree().selection(), 1);
  EXPECT_FALSE(h.kivo().tree().output.output_path_locked);
  EXPECT_EQ(h.Text(4, 3, 4), "C:  ");
  EXPECT_EQ(h.grid().at(4, 3).attr, 0xE1);
  EXPECT_EQ(h.Text(5, 5, 4), "\\OLD");
  EXPECT_EQ(h.Text(5, 1, 1), "\xBA");
  const std::string d_file = ReadHost(h.drive('D') / "kivotree.lst");
  EXPECT_NE(d_file.find(TreeFileLine("D:\\NEW\\")), std::string::npos);
  EXPECT_EQ(ReadHost(h.drive('C') / "kivotree.lst"), TreeFileLine("C:\\") + TreeFileLine("C:\\OLD\\"));
}

TEST(TreeKeys, HelpOverTheMovedTreeAndEscBringsTheScreenBack) {
  for (int rows : {25, 43, 50}) {
    KivoHarness h;
    h.drive_dir('C').MakeDir("A");
    WriteTree(h, 'C', {"C:\\", "C:\\A\\", "C:\\B\\"});
    h.Start("/" + std::to_string(rows));
    h.Press(scan::kDown);
    h.Type("\r");
    // Text and attributes together, so a wrongly restored colour fails as well. The last screen
    // row is left out.
    const std::string before = h.Dump({1, 1, rows - 1, 80}) + h.grid().DumpAttrs({1, 1, rows - 1, 80});
    h.Press(scan::kF1);
    h.Press(scan::kF1);  // drawn again, bar on line 2
    EXPECT_EQ(h.Text(5, 17, 11), " Up / Down ") << rows;
    EXPECT_EQ(h.grid().at(5, 17).attr, 0xCF) << rows;
    // The line checked is on row 22 of a 25-line screen and on row 23 of the taller ones.
    const int last = rows == 25 ? 19 : 20;
    EXPECT_EQ(h.Text(last + 3, 17, 59), "            the command line.  Sequence for view (+GDCEF)  ") << rows;
    // The pane keys do nothing while the help is up.
    h.Type("\r+-");
    h.Press(scan::kDel);
    // Moves the bar in the help from row 5 to row 6; the tree selection behind it stays at 2.
    h.Press(scan::kDown);
    EXPECT_EQ(h.grid().at(6, 17).attr, 0xCF) << rows;
    EXPECT_EQ(h.kivo().tree().selection(), 2) << rows;
    EXPECT_TRUE(h.kivo().tree().output.output_path_locked) << rows;
    h.Type("\x1b");
    EXPECT_FALSE(h.kivo().panes().help_shown);
    EXPECT_EQ(h.Dump({1, 1, rows - 1, 80}) + h.grid().DumpAttrs({1, 1, rows - 1, 80}), before) << rows;
    h.Press(scan::kF1);
    h.Press(scan::kF10);
    EXPECT_TRUE(h.kivo().ended());
  }
}

// Every entry below a directory with its bytes (links as their text).
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // The iterator does not descend into linked directories by default, so a link that loops cannot
  // trap it.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    // The link test comes first because is_regular_file follows links. A FIFO falls through to
    // "other" unopened, as reading one with no writer would block.
    out[name] = it->is_symlink() ? "-> " + fs::read_symlink(it->path()).string()
                : it->is_regular_file() ? ReadHost(it->path())
                                        : "other";
  }
  return out;
}

TEST(TreeKeys, AHostileDriveStartsAndLeavesEverythingOutsideUntouched) {
  KivoHarness h;
  testing::TempDir outside;
  outside.WriteFile("secret.txt", "keep me");
  outside.WriteFile("odir/inner.txt", "keep me too");
  ASSERT_EQ(::mkfifo((outside.path() / "fifo").c_str(), 0644), 0);
  const fs::path c = h.drive('C');
  h.drive_dir('C').MakeDir("REAL");
  h.drive_dir('C').WriteFile("REAL/A.TXT", "a");
  h.drive_dir('C').WriteFile("PLAIN.TXT", "p");
  // Writing through this link would create made.lst in the outside directory, which the snapshot
  // comparison would show.
  fs::create_symlink(outside.path() / "made.lst", c / "kivotree.lst");  // dangling, out of the drive
  fs::create_directory_symlink(outside.path() / "odir", c / "OUTDIR");
  // Following this link, or LOOP below, would take the scan out of the drive or round in circles.
  fs::create_directory_symlink("/", c / "ROOTLNK");
  fs::create_symlink(outside.path() / "secret.txt", c / "OUT.TXT");
  fs::create_symlink(outside.path() / "fifo", c / "PIPE.ZIP");
  ASSERT_EQ(::mkfifo((c / "FIFO.ZIP").c_str(), 0644), 0);
  fs::create_directory_symlink(c / "LOOP", c / "LOOP");
  const fs::path d = h.AddDrive('D');
  std::ofstream(d / "kivotree.lst") << TreeFileLine("D:\\");
  // One valid line followed by zero bytes up to 2147483648, so the size is huge while little disk
  // space is used.
  fs::resize_file(d / "kivotree.lst", 1ull << 31);  // 2 GB, sparse
  // Taken before Start, so that changes made by the scan count as well as those made by the
  // delete.
  const auto before = Snapshot(outside.path());

  h.keys.PushText(" ");  // the message box about C:'s tree file
  h.Start("+CD");
  const DirTree& tree = h.kivo().tree().dirs;
  ASSERT_EQ(tree.count(), 3);
  EXPECT_EQ(tree[1], "C:\\");
  EXPECT_EQ(tree[2], "C:\\REAL\\");
  EXPECT_EQ(tree[3], "D:\\");
  EXPECT_EQ(h.Text(4, 3, 2), "C:");
  // The root lists only what lies inside; deleting all of it touches nothing outside.
  h.Type("\t");
  std::vector<std::string> listed;
  for (int i = 1; i <= h.files().list.file_count(); ++i) listed.emplace_back(h.files().list.Name(i));
  // The links, the FIFO and the tree file's own link are all absent from the list, so the delete
  // below has only PLAIN.TXT to work on.
  EXPECT_EQ(listed, std::vector<std::string>{"PLAIN.TXT"});
  h.keys.PushExtended(scan::kDel);
  h.keys.PushAnswerText("y");
  h.Run();
  EXPECT_FALSE(fs::exists(c / "PLAIN.TXT"));
  EXPECT_EQ(Snapshot(outside.path()), before);
  EXPECT_TRUE(fs::is_symlink(c / "kivotree.lst"));
  EXPECT_TRUE(fs::is_symlink(c / "OUT.TXT"));
  EXPECT_EQ(fs::file_size(d / "kivotree.lst"), 1ull << 31);
}

}  // namespace
}  // namespace kivo
