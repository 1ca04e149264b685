/*
 * Drives ExtractAndView, which makes a private directory below a given root, has one callback
 * extract the member into it, hands the copy to a second callback and then clears the directory
 * away. FakePrograms plays both callbacks and records what it was handed, so a test can look at
 * directories that no longer exist; one test puts the real extractor behind the first callback
 * instead. Job and ViewOf build the two arguments from one member name. The last test covers how
 * the root is chosen from TMPDIR.
 */
#include "host/view_space.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "host/external_extractor.h"
#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Stands in for the extractor and the viewer: the extractor writes the files
// it is told to (relative to its directory) and says where it meant to write
// the member; the viewer reads the file it is given and may leave files.
struct FakePrograms {
  std::vector<std::pair<std::string, std::string>> writes;  // relative path, content ("->x": a link to x)
  std::string written;                                      // where the member was to be written
  // Handed back after successful runs as well, so the cases also show that it is dropped once a
  // copy is found.
  std::string reason = "the extractor's own reason";
  std::vector<std::string> viewer_leaves;                   // files the viewer writes beside the copy
  // One entry for each program run, extractor first, so the size tells whether the viewer was
  // started.
  std::vector<fs::path> cwds;
  std::vector<fs::perms> modes;  // of each working directory, as the program ran
  std::string viewed_path;       // the viewer's file operand
  std::string viewed;            // what the viewer found in it

  // Reports `written` just as the case set it, whether or not such a file was made. That lets a
  // case have the report and the disk disagree, as when big\x01.bin is reported and big.bin is
  // there.
  ExtractRun Extract(const MemberJob&, const fs::path& dir) {
    cwds.push_back(dir);
    // Taken while the program runs because the directory is gone by the time the test can look.
    // The mask leaves the nine permission bits and drops set-id and sticky bits.
    modes.push_back(fs::symlink_status(dir).permissions() & fs::perms::all);
    for (const auto& [path, content] : writes) {
      fs::create_directories((dir / path).parent_path());
      if (content.starts_with("->")) fs::create_symlink(content.substr(2), dir / path);
      else std::ofstream(dir / path) << content;
    }
    return ExtractRun{{}, written, reason};
  }
  // Opens the operand relative to the working directory, as a real viewer started there would.
  // Only the first line is kept, without its newline, so the contents in the cases are single
  // lines.
  CommandResult View(const Command& command, const fs::path& cwd) {
    cwds.push_back(cwd);
    viewed_path = command.operands.at(0);
    std::ifstream in(cwd / viewed_path);
    std::getline(in, viewed);
    for (const auto& name : viewer_leaves) std::ofstream(cwd / name) << "left by the viewer";
    return {};
  }
};

// Both callbacks hold `programs` by reference, so it must outlive the returned space; the tests
// declare it first.
HostViewSpace SpaceOver(FakePrograms& programs, const fs::path& root) {
  return HostViewSpace([&programs](const MemberJob& job, const fs::path& dir) { return programs.Extract(job, dir); },
                       [&programs](const Command& c, const fs::path& dir) { return programs.View(c, dir); }, root);
}

// The same name serves as operand, name and landing place. The fake extractor ignores the job and
// follows its own `writes`, so there the landing place comes from FakePrograms::written.
MemberJob Job(std::string member) {
  MemberJob job;
  job.command = Command{Program::kZipExtractForView, {"C:\\X.ZIP ", member}, Redirect::kNulTmp};
  job.name = member;
  job.landing = member;
  return job;
}

// Names the member as the archive spells it. The operand that reaches the viewer can differ: for
// big\x01.bin it is big.bin, the file really found.
Command ViewOf(std::string member) { return Command{Program::kList, {std::move(member)}, Redirect::kNulTmp}; }

TEST(HostViewSpace, ViewsTheCopyInAFreshDirectoryAndRemovesEverythingInIt) {
  struct Case {
    const char* label;
    // `member` goes into the job and the view command, `written` is what the extractor reports. If
    // the report is empty or matches no file, the single file found is taken, as d\xFCr.txt is for
    // d\x81r.txt. With two files the report decides: A.TXT is viewed, not OTHER/B.TXT.
    std::string member, written;
    // A link entry points out of the private directory. Neither the link itself nor a path below
    // it may be viewed, since the viewer would then show a file of the host as if it were the
    // member.
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::string> viewer_leaves;
    std::string viewed_path;  // "" when nothing is viewed
    std::string viewed, error;
  } cases[] = {
      {"plain name", "README.TXT", "README.TXT", {{"README.TXT", "hello"}}, {}, "README.TXT", "hello", ""},
      {"name with directories", "SUB/DEEP/A.TXT", "SUB/DEEP/A.TXT", {{"SUB/DEEP/A.TXT", "deep"}}, {},
       "SUB/DEEP/A.TXT", "deep", ""},
      {"written under another name: the one file", "big\x01.bin", "big\x01.bin", {{"big.bin", "big"}}, {}, "big.bin",
       "big", ""},
      {"a name it could not tell beforehand", "d\x81r.txt", "", {{"d\xFCr.txt", "cp437"}}, {}, "d\xFCr.txt", "cp437",
       ""},
      {"more than asked for: all of it goes", "A.TXT", "A.TXT", {{"A.TXT", "a"}, {"OTHER/B.TXT", "more"}}, {},
       "A.TXT", "a", ""},
      {"the viewer leaves files", "A.TXT", "A.TXT", {{"A.TXT", "a"}}, {".lesshst", "A.TXT~"}, "A.TXT", "a", ""},
      {"nothing written: the extractor's reason", "GONE.TXT", "GONE.TXT", {}, {}, "", "",
       "the extractor's own reason"},
      {"the copy is a link out", "LINK.TXT", "LINK.TXT", {{"LINK.TXT", "->/etc/passwd"}}, {}, "", "",
       "the extractor wrote a link, not a file"},
      {"the copy below a link", "L/A.TXT", "L/A.TXT", {{"L", "->/etc"}}, {}, "", "",
       "the extractor wrote it below a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir root;
    FakePrograms programs;
    programs.writes = c.writes;
    programs.written = c.written;
    programs.viewer_leaves = c.viewer_leaves;
    HostViewSpace space = SpaceOver(programs, root.path());
    const ViewOutcome outcome = space.ExtractAndView(Job(c.member), ViewOf(c.member));
    // An empty viewed_path in the case stands for failure. The fake viewer returns a default
    // result, so copy_found and ok() have to agree here.
    EXPECT_EQ(outcome.copy_found, !c.viewed_path.empty());
    EXPECT_EQ(outcome.ok(), !c.viewed_path.empty());
    EXPECT_EQ(programs.viewed_path, c.viewed_path);
    EXPECT_EQ(programs.viewed, c.viewed);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.left_behind, "");
    ASSERT_FALSE(programs.cwds.empty());
    EXPECT_EQ(programs.cwds.front().parent_path(), root.path());
    EXPECT_EQ(programs.modes.front(), fs::perms::owner_all);
    EXPECT_EQ(programs.cwds.size(), c.viewed_path.empty() ? 1u : 2u);  // no viewer without a copy
    EXPECT_TRUE(fs::is_empty(root.path())) << "the private directory is gone";
  }
  // Two cases planted links into /etc; a cleanup that followed them instead of removing the links
  // would have reached real files.
  EXPECT_TRUE(fs::exists("/etc/passwd"));
}

TEST(HostViewSpace, EachViewingGetsItsOwnDirectoryAndLeavesTheUsersFilesAlone) {
  testing::TempDir root;
  root.WriteFile("Tempdir.@@@/KEEP.TXT", "the user's");
  root.WriteFile("passfil", "the user's");
  FakePrograms programs;
  programs.writes = {{"A.TXT", "a"}};
  programs.written = "A.TXT";
  HostViewSpace space = SpaceOver(programs, root.path());
  space.ExtractAndView(Job("A.TXT"), ViewOf("A.TXT"));
  space.ExtractAndView(Job("A.TXT"), ViewOf("A.TXT"));
  // Two viewings with two programs each: the extractor's directories are at 0 and 2, the viewer's
  // at 1 and 3.
  ASSERT_EQ(programs.cwds.size(), 4u);
  EXPECT_NE(programs.cwds[0], programs.cwds[2]);
  EXPECT_TRUE(fs::exists(root.path() / "Tempdir.@@@" / "KEEP.TXT"));
  EXPECT_TRUE(fs::exists(root.path() / "passfil"));
  // The iterator does not descend, so the count is Tempdir.@@@ and passfil, and KEEP.TXT needs its
  // own check above.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 2);
}

TEST(HostViewSpace, ARefusedMemberIsNotExtracted) {
  testing::TempDir root;
  FakePrograms programs;
  HostViewSpace space = SpaceOver(programs, root.path());
  MemberJob job = Job("LINK");
  // A non-empty reason stops the job before the extractor is called and comes back unchanged as
  // the error.
  job.refused = "it is a link";
  const ViewOutcome outcome = space.ExtractAndView(job, ViewOf("LINK"));
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error, "it is a link");
  EXPECT_TRUE(programs.cwds.empty());
  EXPECT_TRUE(fs::is_empty(root.path()));
}

// With the real unzip behind the external extractor: a member in a
// subdirectory, and one whose control byte unzip drops from its name, are
// viewed and all of it removed.
TEST(HostViewSpace, WorksWithTheRealExtractor) {
  testing::TempDir dir;
  const fs::path zip = dir.path() / "X.ZIP";
  // The backslashes are doubled so that Python, not the C++ compiler, turns \x01 and \n into
  // bytes. With -c, sys.argv[1] is the first argument after the script, here the archive's path.
  const auto made = testing::RunTool({"python3", "-c",
                                      "import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                      "    z.writestr('SUBDIR/README.TXT', 'read me\\n')\n"
                                      "    z.writestr('big\\x01.bin', 'control\\n')\n",
                                      zip.string()},
                                     dir.path());
  ASSERT_TRUE(made.ok()) << made.problem;
  const fs::path root = dir.MakeDir("tmp");
  // Drive C: is the temporary directory, so the C:\X.ZIP in Job's command is the archive just
  // made.
  DosFileSystem dos({{'C', dir.path()}}, 'C');
  HostProcessRunner processes(nullptr, HostEnv::FromProcess());
  ExternalExtractor extractor(dos, processes);
  std::string viewed;
  HostViewSpace space([&](const MemberJob& job, const fs::path& into) { return extractor.ExtractInto(job, into); },
                      [&](const Command& command, const fs::path& cwd) {
                        // The content has to be copied out now; the file is removed before
                        // ExtractAndView returns.
                        viewed = testing::ReadHostFile(cwd / command.operands[0]);
                        return CommandResult{};
                      },
                      root);
  for (const auto& [member, content] : std::vector<std::pair<std::string, std::string>>{
           {"SUBDIR/README.TXT", "read me\n"}, {"big\x01.bin", "control\n"}}) {
    SCOPED_TRACE(member);
    viewed.clear();
    const ViewOutcome outcome = space.ExtractAndView(Job(member), ViewOf(member));
    EXPECT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(viewed, content);
    EXPECT_TRUE(fs::is_empty(root));
  }
  // Counts the entries beside the archive, so files that the extractor spilled outside its
  // directory would show up.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "X.ZIP and tmp only";
}

TEST(HostViewSpace, TempRootIsTmpdirOnlyWhenItIsAnAbsoluteDirectory) {
  testing::TempDir dir;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);  // another test may have left it in a directory now gone
  // From here "." and "rel" are directories that exist, so the rows below show them turned down
  // for being relative, not for being missing.
  fs::current_path(dir.path());
  dir.MakeDir("rel");
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv({{"TMPDIR", dir.path().string()}})), dir.path());
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv({{"TMPDIR", (dir.path() / "none").string()}})), fs::path("/tmp"));
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv(std::map<std::string, std::string>{{"TMPDIR", "."}})), fs::path("/tmp"));
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv(std::map<std::string, std::string>{{"TMPDIR", "rel"}})), fs::path("/tmp"));
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv(std::map<std::string, std::string>{{"TMPDIR", ""}})), fs::path("/tmp"));
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv()), fs::path("/tmp"));
  // The current directory belongs to the whole process, so it is put back for later tests, and
  // before `dir` is destroyed.
  fs::current_path(ec ? fs::path("/") : cwd);
}

}  // namespace
}  // namespace kivo
