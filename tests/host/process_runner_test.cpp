// The process runner without a terminal to hand over: what a child gets.
#include "host/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "support/test_support.h"

namespace kivo {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProcessSpec Script(const std::string& script, const std::filesystem::path& cwd) {
  return ProcessSpec{{"sh", "-c", script}, cwd, Stream::kNull, Stream::kNull, Stream::kNull, false};
}

// A child without the terminal: the null device as input, no controlling
// terminal to ask on, signals at their defaults, none of kivo's descriptors,
// started in its directory and with the runner's environment.
TEST(ProcessRunner, ChildWithoutTheTerminalCanAskNothingAndInheritsNothing) {
  testing::TempDir dir;
  const int stray = open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(stray, 3);
  struct sigaction ignore {}, old_int {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, &old_mask);

  HostEnv env = HostEnv::FromProcess();
  env.Set("KIVO_PROBE", "from-env");
  HostProcessRunner runner(nullptr, env);
  const std::string fd = std::to_string(stray);
  const ProcessResult r = runner.Run(Script(
      "read line; echo \"in:[$line]\" > out;"
      "if ( : < /dev/tty ) 2>/dev/null; then echo tty >> out; else echo no-tty >> out; fi;"
      "grep -E '^Sig(Ign|Blk)' /proc/self/status >> out;"
      "if [ -e /proc/$$/fd/" + fd + " ]; then echo leaked >> out; else echo closed >> out; fi;"
      "pwd >> out; echo $KIVO_PROBE >> out",
      dir.path()));
  sigaction(SIGINT, &old_int, nullptr);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  close(stray);

  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_status, 0);
  const std::string out = ReadText(dir.path() / "out");
  EXPECT_EQ(out, "in:[]\nno-tty\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\nclosed\n" +
                     std::filesystem::canonical(dir.path()).string() + "\nfrom-env\n");
}

// Captured streams come back in the result, both in one, cut at the limit,
// the child never blocked on a full pipe; the environment changes of the
// spec apply to that child alone.
TEST(ProcessRunner, CapturesOutputAndChangesTheChildsEnvironment) {
  testing::TempDir dir;
  HostEnv env = HostEnv::FromProcess();
  env.Set("KIVO_GONE", "still here");
  env.Set("KIVO_KEPT", "kept");
  HostProcessRunner runner(nullptr, env);
  ProcessSpec spec{{"sh", "-c", "echo out; echo err >&2; echo \"$KIVO_GONE|$KIVO_KEPT|$KIVO_NEW\""}, dir.path(),
                   Stream::kNull, Stream::kCapture, Stream::kCapture, false};
  spec.unset_env = {"KIVO_GONE"};
  spec.set_env = {{"KIVO_NEW", "new"}};
  ProcessResult r = runner.Run(spec);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.captured, "out\nerr\n|kept|new\n");

  spec.set_env.clear();
  spec.unset_env.clear();
  spec.error = Stream::kNull;
  spec.argv = {"sh", "-c", "echo hidden >&2; head -c 100000 /dev/zero; exit 7"};
  r = runner.Run(spec);
  EXPECT_EQ(r.exit_status, 7);
  EXPECT_EQ(r.captured, std::string(kCapturedBytes, '\0'));

  spec.argv = {"sh", "-c", "echo \"$KIVO_GONE\""};
  EXPECT_EQ(runner.Run(spec).captured, "still here\n");
}

// A request to quit while a child writes into a captured pipe stops it as
// it stops any child without the terminal; what it wrote comes back.
TEST(ProcessRunner, AQuitRequestStopsAChildWhoseOutputIsCaptured) {
  struct Handover : TerminalHandover {
    int wake[2] = {-1, -1};
    std::atomic<bool> quit{false};
    Handover() { EXPECT_EQ(pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Handover() override {
      close(wake[0]);
      close(wake[1]);
    }
    void Leave() override {}
    void Return() override {}
    void ClearScreen() override {}
    void WaitForKey(std::string_view) override {}
    int WakeFd() const override { return wake[0]; }
    Interrupts TakeInterrupts() override {
      char drain[64];
      while (read(wake[0], drain, sizeof drain) > 0) {
      }
      return Interrupts{quit.load(), false};
    }
  } handover;
  testing::TempDir dir;
  HostProcessRunner runner(&handover, HostEnv::FromProcess(), std::chrono::milliseconds(500));
  ProcessSpec spec{{"sh", "-c", "echo started; exec sleep 30"}, dir.path(), Stream::kNull, Stream::kCapture,
                   Stream::kCapture, false};
  std::thread asker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    handover.quit = true;
    [[maybe_unused]] ssize_t n = write(handover.wake[1], "q", 1);
  });
  const ProcessResult r = runner.Run(spec);
  asker.join();
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_status, 128 + SIGTERM);
  EXPECT_EQ(r.captured, "started\n");
}

// Programs that cannot start give an error value with the reason and no
// crash; a program that runs gives its exit status, whatever it is (127 too),
// or 128 + the signal that ended it.
TEST(ProcessRunner, ReportsWhatCouldNotStartAndHowItEnded) {
  testing::TempDir dir;
  dir.WriteFile("garbage", "not a program\x01\x02");
  chmod((dir.path() / "garbage").c_str(), 0755);
  dir.WriteFile("plain", "#!/bin/sh\nexit 0\n");  // not executable
  dir.WriteFile("orphan", "#!/kivo/no/such/interpreter\n");
  chmod((dir.path() / "orphan").c_str(), 0755);
  dir.MakeDir("folder");
  const std::string at = dir.path().string() + "/";
  HostProcessRunner runner(nullptr, HostEnv::FromProcess());
  struct Case {
    std::vector<std::string> argv;
    std::filesystem::path cwd;
    bool started;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"kivo-no-such-program"}, dir.path(), false, 0, "cannot find the program kivo-no-such-program"},
      {{at + "plain"}, dir.path(), false, 0, "cannot start " + at + "plain: Permission denied"},
      {{at + "missing"}, dir.path(), false, 0, "cannot start " + at + "missing: No such file or directory"},
      {{at + "folder"}, dir.path(), false, 0, "cannot start " + at + "folder: Is a directory"},
      {{at + "garbage"}, dir.path(), false, 0, "cannot start " + at + "garbage: Exec format error"},
      {{at + "orphan"}, dir.path(), false, 0, "cannot start " + at + "orphan: No such file or directory"},
      {{"sh", "-c", "exit 127"}, dir.path(), true, 127, ""},
      {{"true"}, dir.path() / "gone", false, 0, "cannot enter the directory for true: No such file or directory"},
      {{}, dir.path(), false, 0, "no program named"},
      {{"sh", "-c", "exit 3"}, dir.path(), true, 3, ""},
      {{"sh", "-c", "kill -TERM $$"}, dir.path(), true, 128 + SIGTERM, ""},
      {{"sh", "-c", "kill -STOP $$; exit 4"}, dir.path(), true, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv.back());
    ProcessSpec spec{c.argv, c.cwd, Stream::kNull, Stream::kNull, Stream::kNull, false};
    const ProcessResult r = runner.Run(spec);
    EXPECT_EQ(r.started, c.started);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(ProcessRunner, FindsProgramsOnTheSearchPath) {
  testing::TempDir dir;
  dir.WriteFile("bin/tool", "#!/bin/sh\n");
  chmod((dir.path() / "bin/tool").c_str(), 0755);
  dir.WriteFile("other/tool", "#!/bin/sh\n");  // not executable: skipped
  const std::string bin = (dir.path() / "bin").string(), other = (dir.path() / "other").string();
  EXPECT_EQ(FindProgram("tool", other + ":" + bin), bin + "/tool");
  EXPECT_EQ(FindProgram("tool", other), "");
  EXPECT_EQ(FindProgram(bin + "/tool", ""), bin + "/tool");
  EXPECT_EQ(FindProgram("", bin), "");
}

}  // namespace
}  // namespace kivo
