// Handing the real terminal to external programs, in a pseudo-terminal.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host_env.h"
#include "host/process_runner.h"
#include "support/test_support.h"
#include "terminal/pty_run.h"
#include "terminal/terminal.h"

namespace kivo {
namespace {

using testing::Child;
using testing::PtyRun;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

CellGrid MarkedGrid() {
  CellGrid g(25);
  const std::string mark = "KIVO-SCREEN";
  for (size_t i = 0; i < mark.size(); ++i) g.at(3, static_cast<int>(i) + 5) = Cell{static_cast<uint8_t>(mark[i]), 0x1E};
  return g;
}

// The child writes to the terminal, reads a line typed at it (it must be in
// the foreground to get it) and records the terminal modes it was given.
// Afterwards kivo's modes are back and the whole screen is drawn again; the
// shell's modes as seen by stty are the same before kivo, during the child
// and after kivo.
TEST(ProcessRunnerPty, ChildGetsTheShellModesAndTheForegroundThenTheScreenComesBack) {
  testing::TempDir dir;
  const auto before = dir.path() / "before", during = dir.path() / "during", after = dir.path() / "after";
  PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
    const HostEnv env = HostEnv::FromProcess();
    HostProcessRunner bare(nullptr, env);
    const ProcessSpec stty{{"/bin/sh", "-c", "stty -g > \"$0\"", before.string()}, dir.path(),
                           Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true};
    if (!bare.Run(stty).started) _exit(11);
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(MarkedGrid(), CursorState{});
    child.Step("opened");
    termios kivo_modes{};
    tcgetattr(STDIN_FILENO, &kivo_modes);
    HostProcessRunner runner(t.get(), env);
    const ProcessResult r = runner.Run(ProcessSpec{
        {"/bin/sh", "-c", "stty -g > \"$0\"; echo child-wrote; read line; echo \"got:$line\"; exit 7", during.string()},
        dir.path(), Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true});
    termios back{};
    tcgetattr(STDIN_FILENO, &back);
    const bool fg = tcgetpgrp(STDIN_FILENO) == getpgrp();
    child.Step(std::to_string(r.started) + " " + std::to_string(r.exit_status) + " " +
               (SameModes(back, kivo_modes) ? "modes" : "changed") + " " + (fg ? "fg" : "bg"));
    t.reset();
    ProcessSpec last = stty;
    last.argv[3] = after.string();
    if (!bare.Run(last).started) _exit(12);
  });
  std::string note;
  run.UntilStep(&note);
  ASSERT_EQ(note, "opened");
  run.Go();
  // The child is waiting for its line; everything before is on the terminal.
  for (int i = 0; i < 50 && ReadText(during).empty(); ++i) usleep(20000);
  run.Type("typed-line\r");
  const std::string out = run.UntilStep(&note);
  EXPECT_EQ(note, "1 7 modes fg");
  EXPECT_TRUE(Contains(out, "child-wrote")) << out;
  EXPECT_TRUE(Contains(out, "got:typed-line")) << out;
  const std::string redraw = out.substr(out.find("got:typed-line"));
  EXPECT_TRUE(Contains(redraw, "KIVO-SCREEN")) << "the screen is not drawn again: " << redraw;
  run.Finish();
  EXPECT_FALSE(ReadText(before).empty());
  EXPECT_EQ(ReadText(during), ReadText(before));
  EXPECT_EQ(ReadText(after), ReadText(before));
  EXPECT_TRUE(run.ModesRestored());
}

// A child that stops itself is continued in the foreground; the run returns
// only when it has exited.
TEST(ProcessRunnerPty, StoppedChildIsContinuedAndWaitedFor) {
  for (const char* sig : {"TSTP", "STOP"}) {
    SCOPED_TRACE(sig);
    PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
      auto opened = Terminal::Open(25);
      if (!opened) _exit(10);
      std::unique_ptr<Terminal> t = *std::move(opened);
      t->Present(MarkedGrid(), CursorState{});
      HostProcessRunner runner(t.get(), HostEnv::FromProcess());
      const std::string script = std::string("echo stopping; kill -") + sig + " $$; echo resumed; read line; exit 5";
      const ProcessResult r = runner.Run(ProcessSpec{{"/bin/sh", "-c", script}, "/", Stream::kTerminal,
                                                     Stream::kTerminal, Stream::kTerminal, true});
      child.Step(std::to_string(r.started) + " " + std::to_string(r.exit_status) + " " +
                 (tcgetpgrp(STDIN_FILENO) == getpgrp() ? "fg" : "bg"));
    });
    usleep(300000);
    run.Type("x\r");  // only a child in the foreground reads it
    std::string note;
    const std::string out = run.UntilStep(&note);
    EXPECT_EQ(note, "1 5 fg");
    EXPECT_TRUE(Contains(out, "resumed")) << out;
    run.Finish();
    EXPECT_TRUE(run.ModesRestored());
  }
}

// A missing program is an error value; the screen is never left for it.
TEST(ProcessRunnerPty, MissingProgramLeavesTheScreenAlone) {
  PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(MarkedGrid(), CursorState{});
    child.Step();
    HostProcessRunner runner(t.get(), HostEnv::FromProcess());
    const ProcessResult r = runner.Run(ProcessSpec{{"kivo-no-such-program"}, "/", Stream::kTerminal,
                                                   Stream::kTerminal, Stream::kTerminal, true});
    child.Step(std::to_string(r.started) + " " + r.error);
  });
  run.UntilStep();
  run.Go();
  std::string note;
  const std::string out = run.UntilStep(&note);
  EXPECT_EQ(note, "0 cannot find the program kivo-no-such-program");
  EXPECT_EQ(out, "") << "the screen was left or redrawn";
  run.Finish();
}

// Waits up to five seconds for a file the child writes once it runs.
bool AppearsSoon(const std::filesystem::path& path) {
  for (int i = 0; i < 250; ++i) {
    if (std::filesystem::exists(path)) return true;
    usleep(20000);
  }
  return false;
}

// A request to quit while an archiver runs (no terminal) stops it: SIGTERM
// to its process group, SIGKILL for one that ignores it once the grace time
// is over. Afterwards nothing more starts.
TEST(ProcessRunnerPty, QuitStopsAProgramWithoutTheTerminal) {
  struct Case {
    const char* script;
    int status;  // how the program ended
  };
  for (const Case c : {Case{"touch running; exec sleep 20", 128 + SIGTERM},
                       Case{"trap '' TERM; touch running; sleep 20; exit 0", 128 + SIGKILL}}) {
    SCOPED_TRACE(c.script);
    testing::TempDir dir;
    PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
      auto opened = Terminal::Open(25);
      if (!opened) _exit(10);
      std::unique_ptr<Terminal> t = *std::move(opened);
      t->Present(MarkedGrid(), CursorState{});
      HostProcessRunner runner(t.get(), HostEnv::FromProcess(), std::chrono::milliseconds(300));
      const ProcessResult r = runner.Run(
          ProcessSpec{{"/bin/sh", "-c", c.script}, dir.path(), Stream::kNull, Stream::kNull, Stream::kNull, false});
      const ProcessResult next = runner.Run(
          ProcessSpec{{"/bin/sh", "-c", "touch second"}, dir.path(), Stream::kNull, Stream::kNull, Stream::kNull, false});
      child.Step(std::to_string(r.started) + " " + std::to_string(r.exit_status) + " " +
                 std::to_string(t->QuitRequested()) + " " + std::to_string(next.started) + " " + next.error);
    });
    ASSERT_TRUE(AppearsSoon(dir.path() / "running"));
    run.Signal(SIGTERM);
    std::string note;
    run.UntilStep(&note);
    EXPECT_EQ(note, "1 " + std::to_string(c.status) + " 1 0 kivo is ending: /bin/sh was not started");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "second"));
    run.Finish();
    EXPECT_TRUE(run.ModesRestored());
  }
}

// A program that has the terminal keeps it through a request to quit
// (SIGTERM waits for it), but a hangup is passed on to its process group.
TEST(ProcessRunnerPty, HangupIsPassedToTheProgramWithTheTerminal) {
  testing::TempDir dir;
  PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(MarkedGrid(), CursorState{});
    HostProcessRunner runner(t.get(), HostEnv::FromProcess(), std::chrono::milliseconds(2000));
    const ProcessResult r = runner.Run(ProcessSpec{
        {"/bin/sh", "-c",
         "trap 'echo term >> got' TERM; trap 'echo hup >> got; exit 9' HUP; touch running;"
         "i=0; while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done"},
        dir.path(), Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true, "Press any key to continue "});
    child.Step(std::to_string(r.started) + " " + std::to_string(r.exit_status) + " " +
               std::to_string(t->QuitRequested()));
  });
  ASSERT_TRUE(AppearsSoon(dir.path() / "running"));
  run.Signal(SIGTERM);
  usleep(300000);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "got")) << "the request to quit reached the program";
  run.Signal(SIGHUP);
  std::string note;
  const std::string out = run.UntilStep(&note);
  EXPECT_EQ(note, "1 9 1");
  EXPECT_EQ(ReadText(dir.path() / "got"), "hup\n");
  EXPECT_FALSE(Contains(out, "Press any key")) << "a prompt shown with nobody to answer it";
  run.Finish();
  EXPECT_TRUE(run.ModesRestored());
}

// A program asked to start on a cleared screen gets one, the cursor at the
// top left, before its first byte; the prompt after it stands on a line of its own.
TEST(ProcessRunnerPty, ClearScreenComesBeforeTheProgramsOutput) {
  PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(MarkedGrid(), CursorState{});
    child.Step();
    HostProcessRunner runner(t.get(), HostEnv::FromProcess());
    ProcessSpec spec{{"/bin/sh", "-c", "printf program-output"}, "/", Stream::kTerminal, Stream::kTerminal,
                     Stream::kTerminal, true, "Press any key to continue "};
    spec.clear_screen = true;
    const ProcessResult r = runner.Run(spec);
    child.Step(std::to_string(r.started) + " " + std::to_string(r.exit_status));
  });
  run.UntilStep();
  run.Go();
  // The prompt waits for a key: type one once the output is there.
  usleep(300000);
  run.Type("x");
  std::string note;
  const std::string out = run.UntilStep(&note);
  EXPECT_EQ(note, "1 0");
  const size_t clear = out.find("\x1b[H\x1b[2J"), output = out.find("program-output");
  ASSERT_NE(output, std::string::npos) << out;
  EXPECT_LT(clear, output) << out;
  const size_t prompt = out.find("Press any key to continue ");
  ASSERT_NE(prompt, std::string::npos) << out;
  const std::string between = out.substr(output + 14, prompt - output - 14);
  EXPECT_TRUE(between.find_first_not_of("\r\n") == std::string::npos && Contains(between, "\n")) << out;
  run.Finish();
}

}  // namespace
}  // namespace kivo
