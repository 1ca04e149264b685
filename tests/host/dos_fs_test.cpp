/*
 * Drives a DosFileSystem over temporary host directories and compares DOS-style results with what
 * lies on the disk. Each test fills a directory with files, links, pipes or folders, maps it as a
 * drive, and then searches, changes directory, opens, creates or removes by 8.3 or host name.
 * Changing directory or drive also moves the process's working directory, so that is state shared
 * with the whole test program, and the fixture puts it back. A DosSearch works on the file system
 * it was built from, and the identity it reports for an entry can be handed to RemoveFile to tie
 * the deletion to the file listed.
 */
#include "host/dos_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using kivo::testing::CodeOf;
using kivo::testing::TempDir;
using Names = std::vector<std::string>;

// Keeps the process's working directory as the test found it.
class DosFsTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the process has already left c_ when that
  // directory object goes away.
  void TearDown() override { fs::current_path(saved_cwd_); }

  // With no map given, C: is the fixture's own directory. The current drive is C in either case,
  // so a map passed in should contain 'C'.
  DosFileSystem Drives(std::map<char, fs::path> drives = {}) {
    if (drives.empty()) drives['C'] = c_.path();
    return DosFileSystem(std::move(drives), 'C');
  }

  // Names found by a search, in the order found.
  static Names Search(const DosFileSystem& dfs, std::string_view spec, uint8_t attributes) {
    // First already holds an entry when it returns 0, so found() is read before Next is called.
    // Any nonzero code ends the loop, which means a bad path and an empty result both come back as
    // an empty list here; tests that care about the code call First themselves.
    Names out;
    DosSearch search(dfs);
    for (int rc = search.First(spec, attributes); rc == 0; rc = search.Next()) out.push_back(search.found().name);
    return out;
  }
  // Takes a copy to sort, for tests where the order in which entries are found is not part of what
  // is checked.
  static Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // A file that cannot be opened reads as an empty string, so comparing with nonempty text also
  // proves that the file is there.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Set when the fixture is constructed, before the test body can change directory.
  fs::path saved_cwd_ = fs::current_path();
  TempDir c_;
};

// The attribute byte widens a search: plain and read-only files are found with 0, while
// directories and hidden files appear only when their bit is given. Links count as what they lead
// to, and entries that are neither file nor directory are left out.
TEST_F(DosFsTest, SearchAttributesAndKindsOfEntry) {
  c_.WriteFile("a.txt", "12345");
  c_.WriteFile("noext");
  c_.WriteFile(".hidden");
  c_.WriteFile("ro.txt");
  // With no write bit left for anyone, the file should carry the read-only attribute.
  fs::permissions(c_.path() / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  c_.WriteFile("sub/x.txt");
  c_.MakeDir("dir.ext");
  fs::create_directory_symlink(c_.path() / "sub", c_.path() / "dirlink");
  fs::create_symlink(c_.path() / "missing", c_.path() / "broken");
  fs::create_symlink(c_.path() / "a.txt", c_.path() / "filelink");
  ASSERT_EQ(::mkfifo((c_.path() / "pipe").c_str(), 0644), 0);
  const DosFileSystem dfs = Drives();

  EXPECT_EQ(Sorted(Search(dfs, "C:\\*.*", 0)), (Names{"A.TXT", "FILELINK", "NOEXT", "RO.TXT"}));
  EXPECT_EQ(Sorted(Search(dfs, "C:\\*.*", dosattr::kDirectory)),
            (Names{"A.TXT", "DIR.EXT", "DIRLINK", "FILELINK", "NOEXT", "RO.TXT", "SUB"}));
  // "*." matches names without an extension, so A.TXT, RO.TXT and DIR.EXT drop out while NOEXT and
  // SUB stay.
  EXPECT_EQ(Sorted(Search(dfs, "C:\\*.", dosattr::kDirectory)), (Names{"DIRLINK", "FILELINK", "NOEXT", "SUB"}));
  // A host name with a leading dot is hidden, and as it is no valid 8.3 name it gets the alias
  // HIDDEN~1. The hidden bit alone does not bring in directories.
  EXPECT_EQ(Sorted(Search(dfs, "C:\\*.*", dosattr::kHidden)),
            (Names{"A.TXT", "FILELINK", "HIDDEN~1", "NOEXT", "RO.TXT"}));
  // "." and ".." only below a root, first, and only when directories are asked for.
  EXPECT_EQ(Search(dfs, "C:\\SUB\\*.*", dosattr::kDirectory), (Names{".", "..", "X.TXT"}));
  // The two dot entries match "*." as names without an extension; X.TXT does not.
  EXPECT_EQ(Search(dfs, "C:\\SUB\\*.", dosattr::kDirectory), (Names{".", ".."}));
  EXPECT_EQ(Search(dfs, "C:\\SUB\\*.*", 0), (Names{"X.TXT"}));

  DosSearch search(dfs);
  std::map<std::string, DosEntry> found;
  for (int rc = search.First("C:\\*.*", dosattr::kDirectory | dosattr::kHidden); rc == 0; rc = search.Next()) {
    found[search.found().name] = search.found();
  }
  // Reading found[...] for a name that was not listed would insert a blank entry, so the absent
  // names below are checked with count instead.
  EXPECT_EQ(found["A.TXT"].size, 5u);
  EXPECT_EQ(found["A.TXT"].attr, 0);
  EXPECT_EQ(found["RO.TXT"].attr, dosattr::kReadOnly);
  EXPECT_EQ(found["HIDDEN~1"].attr, dosattr::kHidden);
  EXPECT_EQ(found["SUB"].attr, dosattr::kDirectory);
  EXPECT_EQ(found["DIRLINK"].attr, dosattr::kDirectory);
  // The size is that of the target a.txt, 5 bytes, not the length of the link's text.
  EXPECT_EQ(found["FILELINK"].size, 5u);
  EXPECT_EQ(found.count("BROKEN") + found.count("PIPE"), 0u);
}

// The count of what a search has left is what Next would still hand out,
// from any point of the search, whatever kinds of entries the directory holds.
TEST_F(DosFsTest, CountRestCountsWhatTheSearchWouldStillFind) {
  TempDir outside;
  outside.WriteFile("out.txt");
  for (int i = 0; i < 40; ++i) c_.WriteFile("f" + std::to_string(i) + ".txt");
  c_.WriteFile(".hidden");
  c_.WriteFile("a long name.text");
  c_.MakeDir("sub");
  c_.MakeDir("sub.dir");
  fs::create_directory_symlink(c_.path() / "sub", c_.path() / "dirlink");
  fs::create_symlink(c_.path() / "missing", c_.path() / "broken");
  fs::create_symlink(c_.path() / "f1.txt", c_.path() / "filelink");
  // This link leads out of the drive, so a count based on directory entries alone would come out
  // too high.
  fs::create_symlink(outside.path() / "out.txt", c_.path() / "outlink");
  ASSERT_EQ(::mkfifo((c_.path() / "pipe").c_str(), 0644), 0);
  c_.WriteFile("sub/x.txt");
  const DosFileSystem dfs = Drives();
  for (const auto& [spec, attributes] : std::vector<std::pair<std::string, uint8_t>>{
           {"C:\\*.*", 0}, {"C:\\*.*", dosattr::kDirectory}, {"C:\\*.*", dosattr::kHidden},
           {"C:\\F1*.*", 0}, {"C:\\SUB\\*.*", dosattr::kDirectory}}) {
    // For "C:\F1*.*" the matches are F1.TXT and F10.TXT to F19.TXT, so all is 11. After First and
    // two calls of Next, taken is 3 and CountRest must give 8.
    const size_t all = Search(dfs, spec, attributes).size();
    // Starts at 1 because First itself hands out an entry, which is also why the inner loop makes
    // only taken - 1 calls of Next.
    for (size_t taken = 1; taken <= all; ++taken) {
      DosSearch search(dfs);
      ASSERT_EQ(search.First(spec, attributes), 0) << spec;
      for (size_t i = 1; i < taken; ++i) ASSERT_EQ(search.Next(), 0) << spec;
      EXPECT_EQ(search.CountRest(), all - taken) << spec << " after " << taken;
      // Counting uses the search up: even with entries left before the count, Next now reports the
      // end and a second count gives 0. A caller that still needs the names must not count first.
      EXPECT_EQ(search.Next(), doserr::kNoMoreFiles);
      EXPECT_EQ(search.CountRest(), 0u);
    }
  }
}

TEST_F(DosFsTest, SearchResultCodesAndHugeSizes) {
  c_.WriteFile("a.txt");
  c_.WriteFile("sub/b.txt");
  const fs::path big = c_.WriteFile("big.dat");
  // 5 << 30 is 5,368,709,120 bytes, more than the 32-bit size field can hold. The entry must show
  // the largest value, 0xFFFFFFFF; plain truncation would show 1,073,741,824, which looks like a
  // real size.
  fs::resize_file(big, 5ull << 30);  // sparse
  const DosFileSystem dfs = Drives();
  DosSearch search(dfs);
  // An empty spec gives -1, apart from the DOS error codes used for the failures below.
  EXPECT_EQ(search.First("", 0), -1);
  EXPECT_EQ(search.First("C:\\NOPE\\*.*", 0), doserr::kPathNotFound);
  // A file in the place of a directory is a path error, just like a missing directory or an
  // unmapped drive. File not found is kept for a directory that exists but holds no match.
  EXPECT_EQ(search.First("C:\\A.TXT\\*.*", 0), doserr::kPathNotFound);
  EXPECT_EQ(search.First("Q:\\*.*", 0), doserr::kPathNotFound);
  EXPECT_EQ(search.First("C:\\*.XYZ", 0), doserr::kFileNotFound);
  // The directory exists, but nothing follows the last backslash, so there is no name to match.
  EXPECT_EQ(search.First("C:\\SUB\\", 0), doserr::kFileNotFound);
  ASSERT_EQ(search.First("C:\\BIG.DAT", 0), doserr::kOk);
  EXPECT_EQ(search.found().size, 0xFFFFFFFFu);
  EXPECT_EQ(search.Next(), doserr::kNoMoreFiles);
  // The end of a search is lasting: calling Next again gives the same code.
  EXPECT_EQ(search.Next(), doserr::kNoMoreFiles);
  // Relative to the current directory, and two searches side by side.
  DosFileSystem moved = Drives();
  ASSERT_EQ(moved.ChangeDir("sub"), 0);
  // Each search keeps its own position and found entry: starting inner must not disturb what outer
  // has found. Both specs are taken relative to C:\SUB, so "..\*.TXT" looks in the root.
  DosSearch outer(moved), inner(moved);
  ASSERT_EQ(outer.First("..\\*.TXT", 0), 0);
  ASSERT_EQ(inner.First("*.*", 0), 0);
  EXPECT_EQ(inner.found().name, "B.TXT");
  EXPECT_EQ(outer.found().name, "A.TXT");
  EXPECT_EQ(outer.Next(), doserr::kNoMoreFiles);
}

// Large directories are read in batches, the bigger ones over several threads.
TEST_F(DosFsTest, LargeDirectoryListsEveryEntryOnce) {
  constexpr int kFiles = 7000;  // the third batch, past 2,560 entries, is threaded
  // Sizes run from 0 to 6 bytes by file number, so a size attached to the wrong name can be
  // noticed: files 6999 and 13 both have 6 bytes.
  for (int i = 0; i < kFiles; ++i) c_.WriteFile("f" + std::to_string(i) + ".dat", std::string(size_t(i % 7), 'x'));
  c_.MakeDir("subdir");
  const DosFileSystem dfs = Drives();
  DosSearch search(dfs);
  std::map<std::string, uint32_t> sizes;
  for (int rc = search.First("C:\\*.*", 0); rc == 0; rc = search.Next()) {
    // emplace reports false for a name already in the map, which catches an entry handed out
    // twice, for instance at the edge between two batches.
    EXPECT_TRUE(sizes.emplace(search.found().name, search.found().size).second) << search.found().name;
  }
  // SUBDIR is not among them, as the search asked for no directories. Together with the check for
  // duplicates this means that none was lost.
  ASSERT_EQ(sizes.size(), size_t{kFiles});
  EXPECT_EQ(sizes["F6999.DAT"], 6999u % 7);
  EXPECT_EQ(sizes["F13.DAT"], 13u % 7);
}

TEST_F(DosFsTest, ChangeDirFollowsTheProcessAndStopsAtTheRoot) {
  c_.MakeDir("My Documents/deep");
  c_.WriteFile("file.txt");
  TempDir d;
  d.MakeDir("other");
  DosFileSystem dfs = Drives({{'C', c_.path()}, {'D', d.path()}});

  // Going up from the root succeeds and stays there; it is not an error.
  EXPECT_EQ(dfs.ChangeDir(".."), 0);
  EXPECT_EQ(dfs.CurrentDir('C'), "\\");
  // Path parts match without regard to case, and an alias may be mixed with a plain name in one
  // path.
  EXPECT_EQ(dfs.ChangeDir("mydocu~1\\DEEP"), 0);
  EXPECT_EQ(dfs.CurrentDir('C'), "\\MYDOCU~1\\DEEP");
  EXPECT_EQ(fs::current_path(), fs::canonical(c_.path() / "My Documents/deep"));
  // Two levels deep and four steps up: the extra steps are dropped at the drive's root, so the
  // process cannot end up above it.
  EXPECT_EQ(dfs.ChangeDir("..\\..\\..\\.."), 0);
  EXPECT_EQ(dfs.CurrentDir('C'), "\\");
  EXPECT_EQ(fs::current_path(), fs::canonical(c_.path()));
  // A missing name, a file, an unmapped drive, an empty path and a shortened long name all fail
  // with 1, and a failure leaves the current directory as it was.
  for (const char* bad : {"nope", "FILE.TXT", "Q:\\", "", "My Docs"}) {
    EXPECT_EQ(dfs.ChangeDir(bad), 1) << bad;
    EXPECT_EQ(dfs.CurrentDir('C'), "\\");
  }
  // A directory is found by its host name too; the current directory reads in 8.3 names.
  EXPECT_EQ(dfs.ChangeDir("My Documents\\deep"), 0);
  EXPECT_EQ(dfs.CurrentDir('C'), "\\MYDOCU~1\\DEEP");
  EXPECT_EQ(dfs.ChangeDir("\\"), 0);

  // Another drive's directory changes without touching the current one.
  EXPECT_EQ(dfs.ChangeDir("d:\\other"), 0);
  EXPECT_EQ(dfs.CurrentDrive(), 'C');
  EXPECT_EQ(dfs.CurrentDir('D'), "\\OTHER");
  EXPECT_EQ(fs::current_path(), fs::canonical(c_.path()));
  // Selecting a drive moves the process to the directory that drive remembered, here \OTHER from
  // the call above, and not to its root.
  dfs.SelectDrive("d");
  EXPECT_EQ(dfs.CurrentDrive(), 'D');
  EXPECT_EQ(fs::current_path(), fs::canonical(d.path() / "other"));
  // A letter that is not mapped is ignored and the current drive stays.
  dfs.SelectDrive("Q");
  EXPECT_EQ(dfs.CurrentDrive(), 'D');
}

// The checks run with a current directory set on both drives, so that a query which worked by
// really changing directory would show afterwards.
TEST_F(DosFsTest, IsDirectoryAndFileExistsLeaveNoTrace) {
  c_.MakeDir("sub");
  c_.WriteFile("file.txt");
  TempDir d;
  d.MakeDir("x/y");
  DosFileSystem dfs = Drives({{'C', c_.path()}, {'D', d.path()}});
  ASSERT_EQ(dfs.ChangeDir("D:\\X"), 0);
  ASSERT_EQ(dfs.ChangeDir("SUB"), 0);

  EXPECT_TRUE(dfs.IsDirectory("D:\\X\\Y"));
  // Without a backslash after the colon the path starts at that drive's current directory, so D:Y
  // means D:\X\Y here.
  EXPECT_TRUE(dfs.IsDirectory("D:Y"));
  // The ".." at the root is dropped, which leaves C:\SUB.
  EXPECT_TRUE(dfs.IsDirectory("C:\\..\\SUB"));
  EXPECT_TRUE(dfs.IsDirectory(".."));
  EXPECT_FALSE(dfs.IsDirectory("C:\\FILE.TXT"));
  EXPECT_FALSE(dfs.IsDirectory("C:\\NOPE"));
  // All of the state must be as before the queries: the drive, the directory of each drive, and
  // the process's own directory.
  EXPECT_EQ(dfs.CurrentDrive(), 'C');
  EXPECT_EQ(dfs.CurrentDir('C'), "\\SUB");
  EXPECT_EQ(dfs.CurrentDir('D'), "\\X");
  EXPECT_EQ(fs::current_path(), fs::canonical(c_.path() / "sub"));

  EXPECT_TRUE(dfs.FileExists("c:\\file.txt"));
  EXPECT_TRUE(dfs.FileExists("..\\FILE.TXT"));
  EXPECT_FALSE(dfs.FileExists("C:\\SUB"));
  EXPECT_FALSE(dfs.FileExists("C:\\GONE.TXT"));
  // Resolve gives the host path with the host's spelling, so the upper-case DOS name comes back as
  // file.txt.
  EXPECT_EQ(dfs.Resolve("C:\\FILE.TXT"), c_.path() / "file.txt");
}

// A walk down the tree would go round this link without end: C:\A\LOOP\A\LOOP and so on. Equal ids
// for the two paths let a caller notice that it is back in a directory it has already entered.
TEST_F(DosFsTest, DirectoryIdSeesALinkBackToAParent) {
  c_.MakeDir("a");
  fs::create_directory_symlink(c_.path(), c_.path() / "a" / "loop");
  const DosFileSystem dfs = Drives();
  const auto root = dfs.DirectoryId("C:\\");
  ASSERT_TRUE(root);
  EXPECT_EQ(dfs.DirectoryId("C:\\A\\LOOP"), root);
  EXPECT_NE(dfs.DirectoryId("C:\\A"), root);
  EXPECT_FALSE(dfs.DirectoryId("C:\\NOPE"));
}

TEST_F(DosFsTest, RemoveFileRefusesAndSkips) {
  c_.WriteFile("ro.txt");
  fs::permissions(c_.path() / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  c_.MakeDir("sub");
  c_.WriteFile("plain.txt");
  DosFileSystem dfs = Drives();
  // The host decides on deletion by the directory's permissions, not the file's, so a bare unlink
  // would succeed here. The refusal has to come from the read-only attribute.
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\RO.TXT")), std::errc::permission_denied);
  EXPECT_TRUE(fs::exists(c_.path() / "ro.txt"));
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\SUB")), std::errc::is_a_directory);
  EXPECT_TRUE(fs::exists(c_.path() / "sub"));
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\GONE.TXT")), std::errc::no_such_file_or_directory);
  EXPECT_EQ(CodeOf(dfs.RemoveFile("c:\\plain.TXT")), std::error_code());
  EXPECT_FALSE(fs::exists(c_.path() / "plain.txt"));
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\PLAIN.TXT")), std::errc::no_such_file_or_directory);
}

TEST_F(DosFsTest, RemoveFileDeletesTheFileListedAndNoOther) {
  for (const char* name : {"longfile1.txt", "longfile2.txt", "longfile3.txt", "swap.txt", "gone.txt", "new.txt"}) {
    c_.WriteFile(name);
  }
  DosFileSystem dfs = Drives();
  // Keeps the identities from one listing, as a caller would that shows files first and deletes
  // them later, when the aliases may have moved.
  std::map<std::string, HostIdentity> ids;
  DosSearch search(dfs);
  for (int rc = search.First("C:\\*.*", 0); rc == 0; rc = search.Next()) ids[search.found().name] = search.found().host;
  ASSERT_EQ(ids.size(), 6u);

  // Deleting ~1 renumbers longfile2.txt to ~1 and longfile3.txt to ~2.
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\LONGFI~1.TXT", ids["LONGFI~1.TXT"])), std::error_code());
  // By now LONGFI~2.TXT stands for longfile3.txt. The identity still says longfile2.txt, and it
  // must win over the alias, or the wrong file would be deleted.
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\LONGFI~2.TXT", ids["LONGFI~2.TXT"])), std::error_code());
  EXPECT_FALSE(fs::exists(c_.path() / "longfile1.txt"));
  EXPECT_FALSE(fs::exists(c_.path() / "longfile2.txt"));
  EXPECT_TRUE(fs::exists(c_.path() / "longfile3.txt"));

  // Deleted on the host and another file made (which may reuse the inode at once): nothing goes.
  fs::remove(c_.path() / "gone.txt");
  c_.WriteFile("other.dat");
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\GONE.TXT", ids["GONE.TXT"])), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(fs::exists(c_.path() / "other.dat"));

  // Replaced by another file of the same name: not the file shown, so it stays.
  c_.WriteFile("replacement.tmp", "new");
  // The rename puts a different file under the old name in one step, so the name alone still
  // matches what was listed.
  fs::rename(c_.path() / "replacement.tmp", c_.path() / "new.txt");
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\NEW.TXT", ids["NEW.TXT"])), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(fs::exists(c_.path() / "new.txt"));

  // An identity is a name of the directory itself, nothing beyond it.
  TempDir outside;
  outside.WriteFile("victim.txt");
  // A relative path with ".." parts that would reach the victim if it were simply joined to the
  // directory.
  const fs::path up = fs::relative(outside.path() / "victim.txt", c_.path());
  for (const std::string& name : {up.string(), std::string("."), std::string(".."), std::string("sub/x"),
                                  std::string()}) {
    EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\X.TXT", HostIdentity{name, 0, 0})), std::errc::no_such_file_or_directory) << name;
  }
  EXPECT_TRUE(fs::exists(outside.path() / "victim.txt"));

  // Replaced by a directory: refused as a directory, never removed.
  fs::remove(c_.path() / "swap.txt");
  fs::create_directory(c_.path() / "swap.txt");
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\SWAP.TXT", ids["SWAP.TXT"])), std::errc::is_a_directory);
  EXPECT_TRUE(fs::is_directory(c_.path() / "swap.txt"));
}

// An existing entry is opened under its host name, whether reached by its DOS name or by its
// alias, so its spelling survives and no second file appears beside it. Only a new file takes the
// spelling given.
TEST_F(DosFsTest, CreateTruncatesTheEntryTheNameResolvesTo) {
  c_.WriteFile("Mixed.Txt", "hello");
  c_.WriteFile("a long name.txt", "long");
  c_.WriteFile("ro.txt", "keep");
  fs::permissions(c_.path() / "ro.txt", fs::perms::owner_read);
  DosFileSystem dfs = Drives();
  for (const char* name : {"C:\\MIXED.TXT", "C:\\ALONGN~1.TXT", "C:\\New.Dat"}) {
    auto out = dfs.Create(name);
    ASSERT_TRUE(out) << name;
    ASSERT_TRUE(out->Write("x"));
    ASSERT_TRUE(out->Close());
  }
  EXPECT_EQ(Read(c_.path() / "Mixed.Txt"), "x");
  EXPECT_EQ(Read(c_.path() / "a long name.txt"), "x");
  EXPECT_EQ(Read(c_.path() / "New.Dat"), "x");
  // Four entries: the three files made above and New.Dat. A fifth would mean that Create had made
  // a file named MIXED.TXT or ALONGN~1.TXT.
  EXPECT_EQ(std::distance(fs::directory_iterator(c_.path()), fs::directory_iterator()), 4);
  EXPECT_EQ(CodeOf(dfs.Create("C:\\RO.TXT")), std::errc::permission_denied);
  EXPECT_FALSE(dfs.Create("C:\\NOPE\\X.TXT"));
  EXPECT_EQ(dfs.OpenRead("C:\\RO.TXT")->ReadAll(), "keep");
  // The new file is seen by the next search, though the directory just changed.
  EXPECT_EQ(Sorted(Search(dfs, "*.*", 0)), (Names{"ALONGN~1.TXT", "MIXED.TXT", "NEW.DAT", "RO.TXT"}));
}

TEST_F(DosFsTest, MakeAndRemoveDir) {
  DosFileSystem dfs = Drives();
  EXPECT_EQ(CodeOf(dfs.MakeDir("C:\\Tempdir.@@@")), std::error_code());
  EXPECT_TRUE(fs::is_directory(c_.path() / "Tempdir.@@@"));
  // The host would allow both spellings side by side, but they are one DOS name, so the directory
  // already exists.
  EXPECT_EQ(CodeOf(dfs.MakeDir("C:\\TEMPDIR.@@@")), std::errc::file_exists);
  ASSERT_EQ(dfs.ChangeDir("TEMPDIR.@@@"), 0);
  // The current directory cannot be removed, and neither can a root. Moving away first makes the
  // same call succeed.
  EXPECT_EQ(CodeOf(dfs.RemoveDir("C:\\TEMPDIR.@@@")), std::errc::device_or_resource_busy);
  ASSERT_EQ(dfs.ChangeDir("\\"), 0);
  EXPECT_EQ(CodeOf(dfs.RemoveDir("C:\\")), std::errc::device_or_resource_busy);
  EXPECT_EQ(CodeOf(dfs.RemoveDir("C:\\TEMPDIR.@@@")), std::error_code());
  EXPECT_FALSE(fs::exists(c_.path() / "Tempdir.@@@"));
}

TEST_F(DosFsTest, ListingsFollowChangesOnDisk) {
  c_.WriteFile("old/first.txt");
  const DosFileSystem dfs = Drives();
  // A directory changed right after it was read, within one tick of the
  // host's coarse clock, so that its time stays the same.
  timespec now[2]{};
  ::clock_gettime(CLOCK_REALTIME, &now[0]);
  now[1] = now[0];
  const auto old_dir = c_.path() / "old";
  ASSERT_EQ(::utimensat(AT_FDCWD, old_dir.c_str(), now, 0), 0);
  EXPECT_EQ(Search(dfs, "C:\\OLD\\*.*", 0), (Names{"FIRST.TXT"}));
  c_.WriteFile("old/second.txt");
  ASSERT_EQ(::utimensat(AT_FDCWD, old_dir.c_str(), now, 0), 0);
  // The directory's modification time equals the one seen by the first search, so a reading kept
  // on the strength of equal times would miss SECOND.TXT. A reading taken so soon after the last
  // change must not be reused.
  EXPECT_EQ(Sorted(Search(dfs, "C:\\OLD\\*.*", 0)), (Names{"FIRST.TXT", "SECOND.TXT"}));
  // A directory last changed long ago, read (and kept), then changed.
  const timespec hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 123}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old_dir.c_str(), hour_ago, 0), 0);
  // This lookup is what reads the directory and lets the reading be kept. The rename then gives
  // the directory a new time, which must make the next lookup read it again.
  EXPECT_TRUE(dfs.FileExists("C:\\OLD\\FIRST.TXT"));
  fs::rename(c_.path() / "old/first.txt", c_.path() / "old/third.txt");
  EXPECT_FALSE(dfs.FileExists("C:\\OLD\\FIRST.TXT"));
  EXPECT_TRUE(dfs.FileExists("C:\\OLD\\THIRD.TXT"));
}

TEST_F(DosFsTest, FromEnvironmentPicksTheInnermostDrive) {
  c_.MakeDir("outer/inner/Long Name");
  const fs::path outer = c_.path() / "outer", inner = outer / "inner";
  {
    // Both C and D contain the start directory. D has the deeper root and is chosen, and the rest
    // of the path becomes its current directory; C stays at its root.
    const DosFileSystem dfs = DosFileSystem::FromEnvironment(
        HostEnv({{"KIVO_DRIVE_C", outer.string()}, {"KIVO_DRIVE_D", inner.string()},
                 {"KIVO_DRIVE_E", (c_.path() / "missing").string()}}),
        inner / "Long Name");
    EXPECT_EQ(dfs.Drives(), (std::vector<char>{'C', 'D', 'E'}));
    EXPECT_EQ(dfs.CurrentDrive(), 'D');
    EXPECT_EQ(dfs.CurrentDir('D'), "\\LONGNA~1");
    EXPECT_EQ(dfs.CurrentDir('C'), "\\");
    EXPECT_EQ(fs::current_path(), fs::canonical(inner / "Long Name"));
    // A drive whose directory is missing is mapped but every use fails.
    EXPECT_TRUE(dfs.IsMapped('e'));
    DosSearch search(dfs);
    EXPECT_EQ(search.First("E:\\*.*", 0), doserr::kPathNotFound);
    EXPECT_FALSE(dfs.IsDirectory("E:\\"));
  }
  {
    // With no drive variables set, the start directory itself becomes the root of C:.
    const DosFileSystem dfs = DosFileSystem::FromEnvironment(HostEnv(), inner);
    EXPECT_EQ(dfs.Drives(), (std::vector<char>{'C'}));
    EXPECT_EQ(dfs.DriveRoot('c'), inner);
    EXPECT_EQ(dfs.CurrentDir('C'), "\\");
  }
  {
    // The start directory on no drive: the first drive, at its root.
    const DosFileSystem dfs =
        DosFileSystem::FromEnvironment(HostEnv({{"KIVO_DRIVE_F", inner.string()}, {"KIVO_DRIVE_G", outer.string()}}),
                                       c_.path());
    // The start directory lies above both drives, not inside either, so F comes first by letter
    // and the process is moved to its root.
    EXPECT_EQ(dfs.CurrentDrive(), 'F');
    EXPECT_EQ(dfs.CurrentDir('F'), "\\");
    EXPECT_EQ(fs::current_path(), fs::canonical(inner));
  }
}

// Every file below a directory with its bytes (links as their text), to see nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // The iterator does not descend into linked directories by default, so a link that forms a loop
  // cannot trap it.
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    // Links are tested first because is_regular_file follows them and would record the target's
    // bytes.
    if (it->is_symlink()) {
      out[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      out[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      out[name] = "dir";
    }
  }
  return out;
}

TEST_F(DosFsTest, LinksAreFollowedOnlyWhereTheyLeadInsideTheDrive) {
  TempDir outside;
  outside.WriteFile("secret.txt", "keep");
  outside.WriteFile("odir/o.txt", "keep");
  c_.WriteFile("in/file.txt", "in");
  // The target is stored as given, so a relative one counts from the directory of the link.
  const auto link = [&](const fs::path& target, const char* name) { fs::create_symlink(target, c_.path() / name); };
  link(c_.path() / "in", "indir");
  link("in/file.txt", "infile");
  link(outside.path() / "odir", "outdir");
  link(fs::relative(outside.path() / "odir", c_.path()), "relout");  // ../outside/odir
  link("/", "rootlnk");
  link(outside.path() / "secret.txt", "outfile");
  link(outside.path() / "new.txt", "dangle");  // dangling, its target outside
  link(c_.path() / "loopb", "loopa");
  link(c_.path() / "loopa", "loopb");
  // Taken before any operation. The comparison at the end catches a change outside even if the
  // call that made it reported failure.
  const auto before = Snapshot(outside.path());
  DosFileSystem dfs = Drives();

  // Listed: what lies inside, a link as its target; nothing else.
  EXPECT_EQ(Sorted(Search(dfs, "C:\\*.*", dosattr::kDirectory)), (Names{"IN", "INDIR", "INFILE"}));
  EXPECT_EQ(Search(dfs, "C:\\INDIR\\*.*", 0), (Names{"FILE.TXT"}));
  EXPECT_TRUE(dfs.IsDirectory("C:\\INDIR"));
  EXPECT_EQ(dfs.OpenRead("C:\\INFILE")->ReadAll(), "in");
  // Each name is tried both as the last part of a path and as a directory on the way to something
  // else, since following the link in either place would leave the drive or run in a loop.
  for (const char* name : {"OUTDIR", "RELOUT", "ROOTLNK", "LOOPA", "OUTFILE", "DANGLE"}) {
    const std::string path = std::string("C:\\") + name;
    EXPECT_FALSE(dfs.IsDirectory(path)) << name;
    EXPECT_FALSE(dfs.FileExists(path)) << name;
    EXPECT_FALSE(dfs.OpenRead(path)) << name;
    EXPECT_EQ(dfs.ChangeDir(path), 1) << name;
    // For DANGLE, an ordinary create on the host would follow the link and make new.txt outside
    // the drive.
    EXPECT_FALSE(dfs.Create(path)) << name;
    EXPECT_NE(CodeOf(dfs.RemoveFile(path)), std::error_code()) << name;
    EXPECT_NE(CodeOf(dfs.MakeDir(path + "\\NEW")), std::error_code()) << name;
    EXPECT_FALSE(dfs.Create(path + "\\O.TXT")) << name;
    EXPECT_NE(CodeOf(dfs.RemoveFile(path + "\\O.TXT")), std::error_code()) << name;
    EXPECT_NE(CodeOf(dfs.RemoveDir(path)), std::error_code()) << name;
  }
  EXPECT_EQ(dfs.CurrentDir('C'), "\\");
  EXPECT_EQ(Snapshot(outside.path()), before);

  // Deleting a link to a file removes the link, never its target.
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\INFILE")), std::error_code());
  EXPECT_FALSE(fs::is_symlink(c_.path() / "infile"));
  EXPECT_EQ(Read(c_.path() / "in" / "file.txt"), "in");
}

TEST_F(DosFsTest, AFileRecreatedUnderItsNameAndInodeIsNotTheOneListed) {
  c_.WriteFile("a.txt", "old");
  const DosFileSystem listing = Drives();
  DosSearch search(listing);
  ASSERT_EQ(search.First("C:\\A.TXT", 0), 0);
  HostIdentity listed = search.found().host;
  ::usleep(20'000);  // change times are coarse: a few milliseconds
  fs::remove(c_.path() / "a.txt");
  c_.WriteFile("a.txt", "new");
  struct stat st{};
  ASSERT_EQ(::stat((c_.path() / "a.txt").c_str(), &st), 0);
  // The host may or may not hand the new file the old inode; as if it did:
  listed.inode = st.st_ino;
  DosFileSystem dfs = Drives();
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\A.TXT", listed)), std::errc::no_such_file_or_directory);
  EXPECT_EQ(Read(c_.path() / "a.txt"), "new");
  // A fresh listing gives an identity that is accepted, which shows that the refusal above was due
  // to the old identity and not to the file.
  ASSERT_EQ(search.First("C:\\A.TXT", 0), 0);
  EXPECT_EQ(CodeOf(dfs.RemoveFile("C:\\A.TXT", search.found().host)), std::error_code());
}

// The lookup of the tree file and the Files window that follows it share one
// reading of the root: shown by a change the host's times cannot tell.
TEST_F(DosFsTest, TheRootFileLookupReadsTheRootForTheListingThatFollows) {
  c_.WriteFile("kivotree.lst", "C:\\\r\n");
  c_.WriteFile("OLD.TXT");
  const timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  // An old time lets a reading of the directory be kept. Setting the same time again after NEW.TXT
  // is made hides that change, so a list without NEW.TXT proves that no second reading took place.
  ASSERT_EQ(::utimensat(AT_FDCWD, c_.path().c_str(), long_ago, 0), 0);
  DosFileSystem dfs = Drives();
  ASSERT_TRUE(dfs.OpenRootFile('C', "KIVOTREE.LST", "kivotree.lst").ok());
  c_.WriteFile("NEW.TXT");
  ASSERT_EQ(::utimensat(AT_FDCWD, c_.path().c_str(), long_ago, 0), 0);
  EXPECT_EQ(Sorted(Search(dfs, "C:\\*.*", 0)), (Names{"KIVOTREE.LST", "OLD.TXT"}));
}

TEST_F(DosFsTest, RootFilesAreRegularFilesOnlyAndReplacedWhole) {
  TempDir outside;
  DosFileSystem dfs = Drives();
  EXPECT_EQ(CodeOf(dfs.OpenRootFile('C', "KIVOTREE.LST", "kivotree.lst")), std::errc::no_such_file_or_directory);

  // The drive letter may be in either case. The object returned takes the new contents, and the
  // name changes hands only at Commit.
  auto out = dfs.ReplaceRootFile('c', "KIVOTREE.LST", "kivotree.lst");
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->file().Write("half"));
  EXPECT_FALSE(fs::exists(c_.path() / "kivotree.lst"));  // nothing under the name until it is whole
  EXPECT_EQ(Search(dfs, "C:\\*.*", 0), Names{});          // nor listed while written
  EXPECT_EQ(CodeOf(out->Commit()), std::error_code());
  EXPECT_EQ(dfs.OpenRootFile('C', "KIVOTREE.LST", "kivotree.lst")->ReadAll(), "half");
  {
    auto abandoned = dfs.ReplaceRootFile('C', "KIVOTREE.LST", "kivotree.lst");
    ASSERT_TRUE(abandoned);
    // The object goes out of scope without Commit, which must discard what was written.
    abandoned->file().Write("cut");
  }
  EXPECT_EQ(Read(c_.path() / "kivotree.lst"), "half");  // without Commit the old file stays
  // Only the finished file is left, so the abandoned one has not left its partial copy behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(c_.path()), fs::directory_iterator()), 1);

  // Under its DOS name whatever the host case.
  fs::rename(c_.path() / "kivotree.lst", c_.path() / "KivoTree.LST");
  EXPECT_EQ(dfs.OpenRootFile('C', "KIVOTREE.LST", "kivotree.lst")->ReadAll(), "half");
  fs::remove(c_.path() / "KivoTree.LST");

  const auto make = [&](int kind) {
    const fs::path p = c_.path() / "kivotree.lst";
    // Removes a link itself and not its target, and does nothing if the name is free, so each kind
    // starts from an empty place.
    fs::remove_all(p);
    if (kind == 0) fs::create_symlink(outside.path() / "made.lst", p);  // dangling, outside
    if (kind == 1) fs::create_symlink(outside.WriteFile("real.lst", "C:\\\r\n"), p);
    if (kind == 2) {
      // ASSERT_EQ returns from the lambda only, not from the test, and needs the lambda to return
      // void.
      ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    }
    if (kind == 3) fs::create_directory(p);
  };
  for (int kind = 0; kind < 4; ++kind) {
    make(kind);
    // For the pipe, an ordinary blocking open for reading would wait for a writer that never
    // comes, so the call must refuse it without hanging.
    const std::error_code ec = CodeOf(dfs.OpenRootFile('C', "KIVOTREE.LST", "kivotree.lst"));
    EXPECT_TRUE(ec == NotRegularFile() || ec == std::errc::is_a_directory) << kind << ec.message();
    // Replacing is refused as well for all four kinds, where a plain rename over the name would
    // have swept away a link or pipe without a word.
    EXPECT_EQ(CodeOf(dfs.ReplaceRootFile('C', "KIVOTREE.LST", "kivotree.lst")), NotRegularFile()) << kind;
  }
  // Opening the dangling link for writing would have created this file outside the drive.
  EXPECT_FALSE(fs::exists(outside.path() / "made.lst"));
  EXPECT_EQ(Read(outside.path() / "real.lst"), "C:\\\r\n");
}

}  // namespace
}  // namespace kivo
