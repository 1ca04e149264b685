/*
 * Checks how the user's cache picks its directory, names its files and touches the disk. The first
 * two tests work on values alone, environment maps and name strings; the third takes one cache
 * through its life in a temporary home. The steps of that test build on each other: the first
 * Replace makes the directories in which the link, the FIFO and the subdirectory are then planted.
 * ReadHost reads past the cache, so a write that went through a link would show in the file
 * outside.
 */
#include "host/user_cache.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UserCache, LivesInTheXdgCacheElseInHomeAndOnlyAtAbsolutePaths) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::optional<fs::path> dir;
  };
  // An empty or relative XDG_CACHE_HOME counts as unset and HOME decides. HOME must be absolute
  // too, so "h" gives no directory at all rather than one that moves with the current directory.
  const Case cases[] = {
      {{{"XDG_CACHE_HOME", "/x/cache"}, {"HOME", "/h"}}, fs::path("/x/cache/kivo")},
      {{{"XDG_CACHE_HOME", "relative/cache"}, {"HOME", "/h"}}, fs::path("/h/.cache/kivo")},
      {{{"XDG_CACHE_HOME", ""}, {"HOME", "/h"}}, fs::path("/h/.cache/kivo")},
      {{{"HOME", "/h"}}, fs::path("/h/.cache/kivo")},
      {{{"HOME", "h"}}, std::nullopt},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(UserCache::FromEnvironment(HostEnv(c.vars)).dir(), c.dir);
}

TEST(UserCache, FileNamesSpellTheHostPathAndStayWithinTheHostsLimit) {
  EXPECT_EQ(UserCache::FileNameFor("/usr/share/doc", ".lst"), "%2Fusr%2Fshare%2Fdoc.lst");
  // The percent sign is escaped itself, as %25, so a host name that contains "%2F" cannot be
  // mistaken for an escaped slash.
  EXPECT_EQ(UserCache::FileNameFor("/a b/\xC3\xBC%x_y-1.2", ".lst"), "%2Fa%20b%2F%C3%BC%25x_y-1.2.lst");

  // Long paths keep their start, whole %XX triples only, and end in a hash of the whole path.
  for (const std::string& start : {std::string(3000, 'x'), std::string(1500, '/')}) {
    // The paths differ in their last letter alone, far beyond what 200 characters can keep, so the
    // hash has to tell them apart.
    const std::string a = UserCache::FileNameFor("/" + start + "/a", ".lst");
    const std::string b = UserCache::FileNameFor("/" + start + "/b", ".lst");
    EXPECT_LE(a.size(), 200u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.starts_with("%2F")) << a;
    EXPECT_TRUE(a.ends_with(".lst")) << a;
    const std::string kept = a.substr(0, a.find('~'));
    const size_t last_mark = kept.rfind('%');
    // A triple is three characters: with the last '%' at index 30, the kept part must be at least
    // 33 long.
    EXPECT_TRUE(last_mark == std::string::npos || last_mark + 3 <= kept.size()) << a;
  }
}

TEST(UserCache, FilesAreReadOnlyAsRegularFilesAndReplacedWhole) {
  TempDir home, outside;
  const UserCache cache(home.path() / "deep" / "cache" / "kivo");
  EXPECT_FALSE(cache.Open("tree.lst").ok());

  // The first file makes the directories, for the user alone.
  auto file = cache.Replace("tree.lst");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->file().Write("first"));
  ASSERT_TRUE(file->Commit());
  struct stat st{};
  ASSERT_EQ(::stat((home.path() / "deep").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(cache.dir()->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(cache.Open("tree.lst").ok());
  EXPECT_EQ(cache.Open("tree.lst")->ReadAll(), "first");

  // A link or a FIFO under the name is never read; a new version replaces it, never writing through it.
  const fs::path victim = outside.WriteFile("victim", "outside");
  fs::create_symlink(victim, *cache.dir() / "link.lst");
  ASSERT_EQ(::mkfifo((*cache.dir() / "fifo.lst").c_str(), 0600), 0);
  for (const char* name : {"link.lst", "fifo.lst"}) {
    // The FIFO has no writer, so a plain blocking open for reading would hang here instead of
    // giving an error.
    EXPECT_EQ(testing::CodeOf(cache.Open(name)), NotRegularFile()) << name;
    auto again = cache.Replace(name);
    ASSERT_TRUE(again.ok()) << name;
    ASSERT_TRUE(again->file().Write("mine"));
    ASSERT_TRUE(again->Commit()) << name;
    // symlink_status looks at the entry itself; status would follow a surviving link to the
    // regular victim file and pass wrongly.
    EXPECT_EQ(fs::symlink_status(*cache.dir() / name).type(), fs::file_type::regular) << name;
    EXPECT_EQ(cache.Open(name)->ReadAll(), "mine") << name;
  }
  EXPECT_EQ(ReadHost(victim), "outside");

  // Removing takes the entry itself away, a link included, never a directory.
  fs::create_symlink(victim, *cache.dir() / "gone.lst");
  fs::create_directory(*cache.dir() / "dir.lst");
  cache.Remove("gone.lst");
  cache.Remove("dir.lst");
  EXPECT_FALSE(fs::exists(fs::symlink_status(*cache.dir() / "gone.lst")));
  EXPECT_TRUE(fs::is_directory(*cache.dir() / "dir.lst"));
  EXPECT_EQ(ReadHost(victim), "outside");

  // Without a cache nothing is read or written.
  const UserCache none;
  EXPECT_FALSE(none.Open("tree.lst").ok());
  EXPECT_FALSE(none.Replace("tree.lst").ok());
}

}  // namespace
}  // namespace kivo
