// Tree files kept in the user's cache: for drives whose root cannot be
// written, and for every drive with cache_trees.
#include <gtest/gtest.h>

#include <fstream>

#include "support/test_support.h"
#include "tree/tree_file.h"
#include "tree/tree_loader.h"
#include "tree_fixture.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TreeScreen;
using testing::WriteProtected;

std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHost(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::vector<std::string> Entries(const DirTree& tree) {
  std::vector<std::string> out;
  for (int i = 1; i <= tree.count(); ++i) out.push_back(tree[i]);
  return out;
}

struct CacheFixture : TreeScreen {
  CacheFixture() : dos({{'C', c.path()}}, 'C'), cache(home.path() / ".cache" / "kivo") {
    c.MakeDir("DOS");
  }
  std::vector<TreeProblem> Load(TreeLoad how = {}) {
    how.cache = &cache;
    return LoadDriveTrees(main, dos, pace, state, "", how);
  }
  std::vector<TreeProblem> Rescan(TreeLoad how = {}) {
    how.trees_only = true;
    how.rescan = "C:";
    return Load(how);
  }
  fs::path CacheFile() const { return *cache.dir() / CachedTreeFileName(dos.CanonicalRoot('C')); }
  fs::path RootFile() const { return c.path() / "kivotree.lst"; }

  TempDir c, home;
  DosFileSystem dos;
  UserCache cache;
  FixedClock clock;
  RefreshPace pace{screen, clock};
};

const std::vector<std::string> kScanned = {"C:\\", "C:\\DOS\\"};
const std::string kScannedFile = TreeFileLine("C:\\") + TreeFileLine("C:\\DOS\\");

TEST(TreeCache, AReadOnlyDriveKeepsItsTreeInTheCacheSilentlyAndReadsItFromThere) {
  CacheFixture t;
  EXPECT_EQ(CachedTreeFileName("/srv/cd rom"), "%2Fsrv%2Fcd%20rom.lst");
  {
    const WriteProtected read_only(t.c.path());
    // Without a cache the drive could only be scanned into memory, and said so.
    EXPECT_EQ(LoadDriveTrees(t.main, t.dos, t.pace, t.state, ""),
              (std::vector<TreeProblem>{{"C:", TreeProblem::kTreeFileUnsaved}}));

    EXPECT_TRUE(t.Load().empty());
    EXPECT_EQ(Entries(t.state.dirs), kScanned);
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.RootFile())));
    EXPECT_EQ(ReadHost(t.CacheFile()), kScannedFile);

    // The next start takes the tree from the cache: nothing is scanned.
    WriteHost(t.CacheFile(), TreeFileLine("C:\\") + TreeFileLine("C:\\CACHED\\"));
    EXPECT_TRUE(t.Load().empty());
    EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\CACHED\\"}));

    // A rescan writes the cache anew.
    EXPECT_TRUE(t.Rescan().empty());
    EXPECT_EQ(ReadHost(t.CacheFile()), kScannedFile);
  }
  // Once the root can be written, a rescan puts the tree there and the copy in the cache goes.
  EXPECT_TRUE(t.Rescan().empty());
  EXPECT_EQ(ReadHost(t.RootFile()), kScannedFile);
  EXPECT_FALSE(fs::exists(t.CacheFile()));
}

TEST(TreeCache, AReadOnlyTreeFileInAWritableRootIsLeftAsItIsAndTheCacheReadInstead) {
  CacheFixture t;
  const std::string old = TreeFileLine("C:\\") + TreeFileLine("C:\\OLD\\");
  WriteHost(t.RootFile(), old);
  fs::permissions(t.RootFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Refused as read-only even for root: the rescan's tree goes to the cache,
  // and is the tree of the next start.
  EXPECT_TRUE(t.Rescan().empty());
  EXPECT_EQ(ReadHost(t.RootFile()), old);
  EXPECT_EQ(ReadHost(t.CacheFile()), kScannedFile);
  EXPECT_TRUE(t.Load().empty());
  EXPECT_EQ(Entries(t.state.dirs), kScanned);
}

TEST(TreeCache, CacheTreesKeepsEveryTreeThereAndWritesNothingIntoTheDrive) {
  CacheFixture t;
  const std::string root_file = TreeFileLine("C:\\") + TreeFileLine("C:\\FROMROOT\\");
  WriteHost(t.RootFile(), root_file);
  TreeLoad how;
  how.cache_trees = true;
  // A tree file in the root is still read while the cache has none.
  EXPECT_TRUE(t.Load(how).empty());
  EXPECT_EQ(Entries(t.state.dirs), (std::vector<std::string>{"C:\\", "C:\\FROMROOT\\"}));
  // A rescan goes to the cache alone, and the cache is read first from then on.
  EXPECT_TRUE(t.Rescan(how).empty());
  EXPECT_EQ(ReadHost(t.RootFile()), root_file);
  EXPECT_EQ(ReadHost(t.CacheFile()), kScannedFile);
  EXPECT_TRUE(t.Load(how).empty());
  EXPECT_EQ(Entries(t.state.dirs), kScanned);

  // A drive without a tree file: scanned, and nothing written into it.
  fs::remove(t.RootFile());
  fs::remove(t.CacheFile());
  EXPECT_TRUE(t.Load(how).empty());
  EXPECT_EQ(Entries(t.state.dirs), kScanned);
  EXPECT_FALSE(fs::exists(t.RootFile()));
  EXPECT_EQ(ReadHost(t.CacheFile()), kScannedFile);

  // With nowhere to keep it, the tree is not written into the drive either, and that is said.
  TreeLoad nowhere = how;
  nowhere.trees_only = true;
  nowhere.rescan = "C:";
  EXPECT_EQ(LoadDriveTrees(t.main, t.dos, t.pace, t.state, "", nowhere),
            (std::vector<TreeProblem>{{"C:", TreeProblem::kTreeFileUnsaved}}));
  EXPECT_FALSE(fs::exists(t.RootFile()));
}

TEST(TreeCache, ALinkOrFifoInTheCacheIsNeitherReadNorWrittenThrough) {
  for (const bool fifo : {false, true}) {
    CacheFixture t;
    TempDir outside;
    const fs::path victim = outside.WriteFile("victim.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\FAKE\\"));
    fs::create_directories(*t.cache.dir());
    if (fifo) {
      ASSERT_EQ(::mkfifo(t.CacheFile().c_str(), 0600), 0);
    } else {
      fs::create_symlink(victim, t.CacheFile());
    }
    const WriteProtected read_only(t.c.path());
    EXPECT_TRUE(t.Load().empty()) << fifo;
    EXPECT_EQ(Entries(t.state.dirs), kScanned) << fifo;  // scanned, not read from the link
    EXPECT_EQ(ReadHost(victim), TreeFileLine("C:\\") + TreeFileLine("C:\\FAKE\\"));
    // (A FIFO left standing would hold the reading up: it is looked at first.)
    ASSERT_EQ(fs::symlink_status(t.CacheFile()).type(), fs::file_type::regular) << fifo;
    EXPECT_EQ(ReadHost(t.CacheFile()), kScannedFile) << fifo;
  }
}

}  // namespace
}  // namespace kivo
