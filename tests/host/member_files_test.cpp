// Members written below a directory: files and directories only, relative
// opens that follow no link, nothing written over what the sink did not make.
#include "host/member_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string>;

// A file that cannot be opened reads as "", so comparing it with expected content fails.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A directory to write below (land/) beside one that must stay untouched (outside/).
struct Room {
  // The order matters: land has to exist before fd can be opened on it. A sink declared after the
  // Room is destroyed before it, so fd is still open when the sink cleans up.
  testing::TempDir dir;
  fs::path land = dir.MakeDir("land");
  fs::path outside = dir.MakeDir("outside");
  int fd = ::open(land.c_str(), O_RDONLY | O_DIRECTORY);
  ~Room() { ::close(fd); }
  MemberFiles Sink() {
    auto sink = MemberFiles::Open(fd);
    EXPECT_TRUE(sink);
    return std::move(*sink);
  }
};

// Goes through the order a sink expects: begin, write, end. The first failure is returned as it is
// and the later steps are left out. The fixed time, 5 nanoseconds included, is what the first test
// reads back.
Result<void> WriteWhole(MemberSink& sink, const Parts& parts, std::string_view bytes, bool exec = false) {
  if (auto begun = sink.BeginFile(parts, exec); !begun) return begun;
  if (auto wrote = sink.Write(bytes); !wrote) return wrote;
  return sink.EndFile(true, FileTime{1715949000, 5});
}

TEST(MemberFiles, WritesFilesAndTheirDirectoriesWithTimeAndExecuteBit) {
  Room room;
  MemberFiles sink = room.Sink();
  ASSERT_TRUE(WriteWhole(sink, {"src", "lib", "a.c"}, "int a;\n"));
  ASSERT_TRUE(WriteWhole(sink, {"run.sh"}, "#!/bin/sh\n", true));
  ASSERT_TRUE(sink.MakeDirectory({"src", "empty"}));
  ASSERT_TRUE(sink.MakeDirectory({"src", "empty"}));  // there already: kept
  EXPECT_EQ(Read(room.land / "src" / "lib" / "a.c"), "int a;\n");
  EXPECT_TRUE(fs::is_directory(room.land / "src" / "empty"));
  struct stat st{};
  ASSERT_EQ(::stat((room.land / "src" / "lib" / "a.c").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1715949000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 5);
  // The plain file may have no execute bit at all. For run.sh just the owner's bit is checked,
  // because the umask may take away the others.
  EXPECT_EQ(st.st_mode & 0111, 0u);
  ASSERT_EQ(::stat((room.land / "run.sh").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0100, 0u);
}

TEST(MemberFiles, NothingLeadsOutAndNothingForeignIsReplaced) {
  Room room;
  const fs::path keep = room.outside / "keep.txt";
  std::ofstream(keep) << "mine";
  std::ofstream(room.land / "theirs.txt") << "theirs";
  fs::create_directory_symlink(room.outside, room.land / "lnk");  // put there by someone else
  fs::create_symlink(keep, room.land / "file-link");
  MemberFiles sink = room.Sink();
  // A link or a file where a directory is needed is not_a_directory; anything standing at the
  // file's own place is file_exists. A part has to be one plain name, so "..", a part with a slash
  // and an empty list are invalid arguments before any file matters.
  struct Case {
    Parts parts;
    std::errc error;
  } cases[] = {
      {{"lnk", "keep.txt"}, std::errc::not_a_directory},  // a link where a directory should be
      {{"lnk", "new.txt"}, std::errc::not_a_directory},
      {{"file-link"}, std::errc::file_exists},  // a link as the file itself
      {{"theirs.txt"}, std::errc::file_exists},
      {{"theirs.txt", "x"}, std::errc::not_a_directory},
      {{".."}, std::errc::invalid_argument},
      {{"..", "outside", "x"}, std::errc::invalid_argument},
      {{"a/b"}, std::errc::invalid_argument},
      {{}, std::errc::invalid_argument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::CodeOf(sink.BeginFile(c.parts, false)), std::make_error_code(c.error)) << c.parts.size();
    // The same places are closed to directories. The empty list is left out here, as it names
    // none.
    if (!c.parts.empty()) {
      EXPECT_FALSE(sink.MakeDirectory(c.parts));
    }
  }
  sink.RemoveFile({"theirs.txt"});  // not the sink's: stays
  EXPECT_EQ(Read(keep), "mine");
  EXPECT_EQ(Read(room.land / "theirs.txt"), "theirs");
  EXPECT_EQ(fs::directory_entry(room.outside).exists(), true);
  // Only keep.txt is there, so the attempt at lnk/new.txt made nothing behind the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(room.outside), fs::directory_iterator()), 1);
}

TEST(MemberFiles, ItsOwnFilesAreReplacedOrRemovedAndUnfinishedOnesGo) {
  Room room;
  {
    MemberFiles sink = room.Sink();
    ASSERT_TRUE(WriteWhole(sink, {"a.txt"}, "one"));
    // The name is taken, but by a file this sink wrote itself, so it is replaced instead of
    // refused with file_exists.
    ASSERT_TRUE(WriteWhole(sink, {"a.txt"}, "two"));  // a later member of the same name
    EXPECT_EQ(Read(room.land / "a.txt"), "two");
    ASSERT_TRUE(WriteWhole(sink, {"d", "b.txt"}, "bee"));
    sink.RemoveFile({"d", "b.txt"});
    EXPECT_FALSE(fs::exists(room.land / "d" / "b.txt"));
    ASSERT_TRUE(sink.BeginFile({"cut.txt"}, false));
    ASSERT_TRUE(sink.Write("partial"));
    // Dropping a file is a normal end and reports success.
    ASSERT_TRUE(sink.EndFile(false, std::nullopt));  // not kept: removed
    EXPECT_FALSE(fs::exists(room.land / "cut.txt"));
    // Left open on purpose: the next BeginFile has to fail, and the closing brace then destroys
    // the sink with this file unfinished.
    ASSERT_TRUE(sink.BeginFile({"open.txt"}, false));
    ASSERT_TRUE(sink.Write("never ended"));
    EXPECT_FALSE(sink.BeginFile({"other.txt"}, false)) << "one file at a time";
  }
  EXPECT_FALSE(fs::exists(room.land / "open.txt")) << "the sink's end removes a file it did not end";
  // Files that were ended and kept outlast the sink.
  EXPECT_EQ(Read(room.land / "a.txt"), "two");
}

}  // namespace
}  // namespace kivo
