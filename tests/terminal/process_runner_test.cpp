// Handing the real terminal to external programs, in a pseudo-terminal.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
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
    std::string error;
    auto t = Terminal::Open(25, &error);
    if (!t) _exit(10);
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
      std::string error;
      auto t = Terminal::Open(25, &error);
      if (!t) _exit(10);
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
    std::string error;
    auto t = Terminal::Open(25, &error);
    if (!t) _exit(10);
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

}  // namespace
}  // namespace kivo
