// The built kivo program's command-line answers, run as a user would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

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

// One run of kivo with a terminal on standard input and output (so it would
// start its screen) and standard error apart.
struct TerminalRun {
  int exit_code = -1;
  std::string terminal;  // everything written to the terminal
  std::string error;     // standard error
};

TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          const std::filesystem::path& cwd) {
  TerminalRun run;
  int master = -1, slave = -1, err_pipe[2];
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argv_text = {Binary()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  env_text.push_back("TERM=xterm-256color");
  env_text.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  close(err_pipe[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    close(master);
    close(err_pipe[0]);
    return run;
  }
  // A kivo that started its screen waits for keys: it is ended after 5 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool err_open = true, term_open = true;
  char buf[4096];
  while (err_open || term_open) {
    pollfd fds[2] = {{master, POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) run.terminal.append(buf, static_cast<size_t>(n));
      else term_open = false;  // EIO: no one has the terminal open any more
    }
    if (fds[1].revents != 0) {
      const ssize_t n = read(err_pipe[0], buf, sizeof buf);
      if (n > 0) run.error.append(buf, static_cast<size_t>(n));
      else err_open = false;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  close(err_pipe[0]);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(KivoBinary, WrongUnixOptionsGetOneLineAndTheUsageOnStandardErrorAndNoScreen) {
  ASSERT_FALSE(Binary().empty()) << "KIVO_BINARY is not set";
  testing::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* first_line;
  };
  for (const Case& c : {
           Case{{"--bogus"}, {}, "kivo: unknown option '--bogus'"},
           {{"-x", "/43"}, {}, "kivo: unknown option '-x'"},
           {{"--list"}, {}, "kivo: option '--list' needs a FILE"},
           {{"--dirs"}, {}, "kivo: option '--dirs' needs a value: a positive number or all"},
           {{"--version", "now"}, {}, "kivo: option '--version' takes no other arguments: 'now'"},
           {{"--files=0"}, {}, "kivo: option '--files' takes a positive number or all, not '0'"},
           {{}, {"KIVO_OPTIONS=--members=many"},
            "kivo: KIVO_OPTIONS: option '--members' takes a positive number or all, not 'many'"},
           {{"/43"}, {"KIVO_OPTIONS=--cache"}, "kivo: KIVO_OPTIONS: unknown option '--cache'"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + ::testing::PrintToString(c.env));
    const TerminalRun run = RunOnTerminal(c.args, c.env, dir.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.terminal, "");  // nothing drawn, not even the switch to the screen
    EXPECT_EQ(run.error.substr(0, run.error.find('\n')), c.first_line);
    EXPECT_EQ(run.error.substr(run.error.find('\n') + 1, 12), "usage: kivo ");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "kivotree.lst"));
  }
  // -h and -V are --help and --version, and a valid KIVO_OPTIONS changes neither.
  const TerminalRun help = RunOnTerminal({"-h"}, {"KIVO_OPTIONS=--dirs=all"}, dir.path());
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.terminal.find("--list-names FILE"), std::string::npos);
  const TerminalRun version = RunOnTerminal({"-V"}, {}, dir.path());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.terminal, "kivo 1.02\r\n");
}

TEST(KivoBinary, ListNamesPrintsOneFullNameALine) {
  ASSERT_FALSE(Binary().empty()) << "KIVO_BINARY is not set";
  testing::TempDir dir;
  dir.WriteFile("in/sub dir/long name.text", "x");
  dir.WriteFile("in/b.txt", "y");
  const auto made = RunTool({"zip", "-q", "-r", "-X", (dir.path() / "pack.zip").string(), "sub dir", "b.txt"},
                            dir.path() / "in");
  ASSERT_TRUE(made.ok()) << made.problem;
  const auto listed = RunTool({Binary(), "--list-names", (dir.path() / "pack.zip").string()}, dir.path());
  ASSERT_TRUE(listed.ok()) << listed.problem;
  EXPECT_EQ(listed.out, "sub dir/\nsub dir/long name.text\nb.txt\n");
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
