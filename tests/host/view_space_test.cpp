#include "host/view_space.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Stands in for the extractor and the viewer: the extractor writes the files
// it is told to (relative to its working directory), the viewer reads the copy.
struct FakePrograms {
  std::vector<std::pair<std::string, std::string>> writes;  // relative path, content ("->x": a link to x)
  CommandResult extract_result;
  std::vector<fs::path> cwds;
  std::vector<fs::perms> modes;  // of each working directory, as the program ran
  std::string viewed;  // what the viewer found in the copy

  CommandResult operator()(const Command& command, const fs::path& cwd) {
    cwds.push_back(cwd);
    modes.push_back(fs::symlink_status(cwd).permissions() & fs::perms::all);
    if (command.program == Program::kList) {
      std::ifstream in(cwd / command.operands[0]);
      std::getline(in, viewed);
      return {};
    }
    for (const auto& [path, content] : writes) {
      fs::create_directories((cwd / path).parent_path());
      if (content.starts_with("->")) {
        fs::create_symlink(content.substr(2), cwd / path);
      } else {
        std::ofstream(cwd / path) << content;
      }
    }
    return extract_result;
  }
};

const Command kExtract{Program::kZipExtractForView, {"C:\\X.ZIP ", "member"}, Redirect::kNulTmp};
Command ViewOf(std::string member) { return Command{Program::kList, {std::move(member)}, Redirect::kNulTmp}; }

bool Empty(const fs::path& dir) { return fs::is_empty(dir); }

TEST(HostViewSpace, ViewsTheCopyInAFreshDirectoryAndRemovesWhatItMade) {
  struct Case {
    const char* label;
    std::string member;
    std::vector<std::pair<std::string, std::string>> writes;
    bool copy_found;
    std::string viewed;
  } cases[] = {
      {"plain name", "README.TXT", {{"README.TXT", "hello"}}, true, "hello"},
      {"name with directories", "SUB/DEEP/A.TXT", {{"SUB/DEEP/A.TXT", "deep"}}, true, "deep"},
      {"nothing written", "GONE.TXT", {}, false, ""},
      {"the copy is a link out", "LINK.TXT", {{"LINK.TXT", "->/etc/passwd"}}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir root;
    FakePrograms programs;
    programs.writes = c.writes;
    HostViewSpace space(std::ref(programs), root.path());
    const ViewOutcome outcome = space.ExtractAndView(kExtract, ViewOf(c.member), c.member);
    EXPECT_EQ(outcome.copy_found, c.copy_found);
    EXPECT_EQ(outcome.ok(), c.copy_found);
    EXPECT_EQ(programs.viewed, c.viewed);
    ASSERT_FALSE(programs.cwds.empty());
    EXPECT_EQ(programs.cwds.front().parent_path(), root.path());
    EXPECT_EQ(programs.modes.front(), fs::perms::owner_all);
    EXPECT_EQ(programs.cwds.size(), c.copy_found ? 2u : 1u);  // no viewer without a copy
    EXPECT_TRUE(Empty(root.path())) << "the private directory is gone";
    EXPECT_TRUE(c.copy_found || !outcome.error.empty());
  }
  EXPECT_TRUE(fs::exists("/etc/passwd"));
}

TEST(HostViewSpace, EachViewingGetsItsOwnDirectoryAndLeavesTheUsersFilesAlone) {
  testing::TempDir root;
  root.WriteFile("Tempdir.@@@/KEEP.TXT", "the user's");
  root.WriteFile("passfil", "the user's");
  FakePrograms programs;
  programs.writes = {{"A.TXT", "a"}};
  HostViewSpace space(std::ref(programs), root.path());
  space.ExtractAndView(kExtract, ViewOf("A.TXT"), "A.TXT");
  space.ExtractAndView(kExtract, ViewOf("A.TXT"), "A.TXT");
  ASSERT_EQ(programs.cwds.size(), 4u);
  EXPECT_NE(programs.cwds[0], programs.cwds[2]);
  EXPECT_TRUE(fs::exists(root.path() / "Tempdir.@@@" / "KEEP.TXT"));
  EXPECT_TRUE(fs::exists(root.path() / "passfil"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 2);
}

TEST(HostViewSpace, RefusesNamesThatLeaveTheDirectory) {
  testing::TempDir root;
  for (std::string member : {"../X.TXT", "/etc/passwd", "A/../../X", "", "DIR/"}) {
    FakePrograms programs;
    HostViewSpace space(std::ref(programs), root.path());
    const ViewOutcome outcome = space.ExtractAndView(kExtract, ViewOf(member), member);
    EXPECT_FALSE(outcome.ok()) << member;
    EXPECT_TRUE(programs.cwds.empty()) << member;
    EXPECT_FALSE(outcome.error.empty()) << member;
  }
  EXPECT_TRUE(Empty(root.path()));
}

TEST(HostViewSpace, LeavesWhatItDidNotMake) {
  testing::TempDir root;
  FakePrograms programs;
  programs.writes = {{"A.TXT", "a"}, {"OTHER.TXT", "more"}};  // the extractor wrote more than asked
  HostViewSpace space(std::ref(programs), root.path());
  const ViewOutcome outcome = space.ExtractAndView(kExtract, ViewOf("A.TXT"), "A.TXT");
  EXPECT_TRUE(outcome.copy_found);
  ASSERT_FALSE(programs.cwds.empty());
  EXPECT_FALSE(fs::exists(programs.cwds[0] / "A.TXT"));
  EXPECT_TRUE(fs::exists(programs.cwds[0] / "OTHER.TXT"));
  EXPECT_FALSE(outcome.error.empty());
}

// With the real unzip as the extractor: a member in a subdirectory is
// written inside the private directory, viewed there, and all of it removed.
TEST(HostViewSpace, WorksWithTheRealExtractor) {
  testing::TempDir dir;
  dir.WriteFile("in/SUBDIR/README.TXT", "read me\n");
  const fs::path zip = dir.path() / "X.ZIP";
  const auto made = testing::RunTool({"zip", "-q", "-r", zip.string(), "SUBDIR"}, dir.path() / "in");
  ASSERT_TRUE(made.ok()) << made.problem;
  const fs::path root = dir.MakeDir("tmp");
  std::string viewed;
  auto run = [&](const Command& command, const fs::path& cwd) -> CommandResult {
    if (command.program == Program::kList) {
      viewed = testing::ReadHostFile(cwd / command.operands[0]);
      return {};
    }
    const auto r = testing::RunTool({"unzip", "-o", zip.string(), command.operands[1]}, cwd);
    return CommandResult{r.started, r.exit_code, r.problem};
  };
  HostViewSpace space(run, root);
  const Command extract{Program::kZipExtractForView, {"C:\\X.ZIP ", "SUBDIR/README.TXT"}, Redirect::kNulTmp};
  const ViewOutcome outcome = space.ExtractAndView(extract, ViewOf("SUBDIR/README.TXT"), "SUBDIR/README.TXT");
  EXPECT_TRUE(outcome.ok()) << outcome.error;
  EXPECT_EQ(viewed, "read me\n");
  EXPECT_TRUE(Empty(root));
  EXPECT_TRUE(fs::exists(dir.path() / "in" / "SUBDIR" / "README.TXT"));
}

TEST(HostViewSpace, TempRootIsTmpdirWhenItIsADirectory) {
  testing::TempDir dir;
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv({{"TMPDIR", dir.path().string()}})), dir.path());
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv({{"TMPDIR", (dir.path() / "none").string()}})), fs::path("/tmp"));
  EXPECT_EQ(HostViewSpace::TempRoot(HostEnv()), fs::path("/tmp"));
}

}  // namespace
}  // namespace kivo
