// The built kivo program's command-line answers, run as a user would.
#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/archive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using testing::RunTool;

std::string Binary() {
  const char* path = std::getenv("KIVO_BINARY");
  return path ? path : "";
}

TEST(KivoBinary, HelpVersionAndListAnswerWithoutAScreen) {
  ASSERT_FALSE(Binary().empty()) << "KIVO_BINARY is not set";
  testing::TempDir dir;

  const auto help = RunTool({Binary(), "--help"}, dir.path());
  ASSERT_TRUE(help.ok()) << help.problem;
  EXPECT_NE(help.out.find("KIVO_DRIVE_A"), std::string::npos);
  EXPECT_NE(help.out.find("F10"), std::string::npos);

  const auto version = RunTool({Binary(), "--version"}, dir.path());
  ASSERT_TRUE(version.ok()) << version.problem;
  EXPECT_EQ(version.out, "kivo 1.02\n");

  dir.WriteFile("notes.txt", std::string(5000, 'n'));
  dir.WriteFile("tiny.txt", "hi");
  const auto made = RunTool({"zip", "-q", "-X", "pack.zip", "notes.txt", "tiny.txt"}, dir.path());
  ASSERT_TRUE(made.ok()) << made.problem;
  const auto listed = RunTool({Binary(), "--list", (dir.path() / "pack.zip").string()}, dir.path());
  ASSERT_TRUE(listed.ok()) << listed.problem;
  EXPECT_EQ(listed.out.substr(0, listed.out.find('\n')),
            " --Filename--   Reg_Size      Method     ZIP_Size    Saved    Tagged");
  // 5,000 bytes deflated to 22 save 99.56%, shown whole as 100%.
  EXPECT_EQ(listed.out.substr(listed.out.find('\n') + 1),
            "notes.txt           5000    Deflated           22    100%\n"
            "tiny.txt               2    Stored              2      0%\n");

  const auto missing = RunTool({Binary(), "--list", (dir.path() / "gone.zip").string()}, dir.path());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_EQ(RunTool({Binary(), "--list"}, dir.path()).exit_code, 2);  // no file: usage, not the screen
}

TEST(KivoBinary, RefusesToStartWithoutATerminal) {
  ASSERT_FALSE(Binary().empty()) << "KIVO_BINARY is not set";
  testing::TempDir dir;
  const auto run = RunTool({Binary()}, dir.path());  // standard input is /dev/null
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "kivotree.lst"));  // nothing was scanned
}

}  // namespace
}  // namespace kivo
