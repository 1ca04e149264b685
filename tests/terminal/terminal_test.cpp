// The terminal backend driven through a pseudo-terminal: a child process owns
// the terminal side, the test reads every byte it writes and types at it.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "host/host_file.h"
#include "host/temp_files.h"
#include "support/test_support.h"
#include "terminal/pty_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace kivo {
namespace {

using testing::Child;
using testing::PtyRun;

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

CellGrid SampleGrid() {
  CellGrid g(25);
  const std::string title = "\xc9\xcd[Dir Files]\xcd\xbb";  // framed title in code page 437
  for (size_t i = 0; i < title.size(); ++i) g.at(1, static_cast<int>(i) + 1) = Cell{static_cast<uint8_t>(title[i]), 0x1E};
  g.at(25, 80) = Cell{'Z', 0x70};
  return g;
}

TEST(Terminal, SendsOnlyWhatChangedAndRestoresTheModes) {
  PtyRun run("xterm-256color", 80, 25, [](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    child.Step(std::to_string(t->ColourCount()));
    CellGrid g = SampleGrid();
    CursorState hidden;
    t->Present(g, hidden);
    child.Step();
    t->Present(g, hidden);
    child.Step();
    g.at(12, 40) = Cell{0xB1, 0x1E};
    t->Present(g, hidden);
    child.Step();
    t->Present(g, CursorState{5, 10, true, true});
    child.Step();
    t->Present(g, CursorState{5, 10, true, false});
    child.Step();
  });
  std::string colours;
  run.UntilStep(&colours);
  EXPECT_EQ(colours, "256");
  run.Go();
  const std::string first = run.UntilStep();
  EXPECT_TRUE(Contains(first, "\xe2\x95\x94\xe2\x95\x90[Dir Files]\xe2\x95\x90\xe2\x95\x97")) << first;
  EXPECT_TRUE(Contains(first, "Z"));
  run.Go();
  EXPECT_EQ(run.UntilStep(), "") << "an unchanged screen is sent again";
  run.Go();
  const std::string one = run.UntilStep();
  EXPECT_TRUE(Contains(one, "\xe2\x96\x92")) << one;  // the medium shade
  EXPECT_LT(one.size(), 40u) << one;  // move, colours, the character, back to normal
  run.Go();
  const std::string cursor = run.UntilStep();
  EXPECT_TRUE(Contains(cursor, "\x1b[?25h")) << cursor;
  EXPECT_TRUE(Contains(cursor, "\x1b[2 q")) << cursor;  // block shape
  EXPECT_TRUE(Contains(cursor, "\x1b[5;10H")) << cursor;
  run.Go();
  EXPECT_EQ(run.UntilStep(), "\x1b[4 q") << "only the shape changed: underline";
  const std::string leaving = run.Finish();
  EXPECT_TRUE(Contains(leaving, "\x1b[?1049l")) << "alternate screen left: " << leaving;
  EXPECT_TRUE(Contains(leaving, "\x1b[2 q")) << "the terminal's own cursor shape: " << leaving;
  EXPECT_TRUE(run.ModesRestored());
}

// A terminal without cursor-style controls (the Linux console's type) shows
// the insert (block) cursor as its very visible cursor and overwrite as the normal one.
TEST(Terminal, WithoutCursorStylesTheShapesAreVeryVisibleAndNormal) {
  PtyRun run("linux", 80, 25, [](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    const CellGrid g = SampleGrid();
    t->Present(g, CursorState{});
    child.Step();
    t->Present(g, CursorState{5, 10, true, true});
    child.Step();
    t->Present(g, CursorState{5, 10, true, false});
    child.Step();
  });
  run.UntilStep();
  run.Go();
  EXPECT_TRUE(Contains(run.UntilStep(), "\x1b[?8c")) << "cvvis for the block";
  run.Go();
  EXPECT_TRUE(Contains(run.UntilStep(), "\x1b[?0c")) << "cnorm for the underline";
  run.Finish();
  EXPECT_TRUE(run.ModesRestored());
}

TEST(Terminal, DecodesTypedKeysAndWaitsWithoutSpinning) {
  PtyRun run("xterm-256color", 80, 25, [](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    child.Step();
    std::string keys;
    for (int i = 0; i < 4; ++i) {
      const Key k = t->Wait();
      keys += k.extended() ? "x" + std::to_string(k.scan) + " " : std::to_string(int{static_cast<uint8_t>(k.ch)}) + " ";
    }
    child.Step(keys);
    // Nothing typed: the wait sleeps for its whole timeout using almost no CPU.
    const clock_t cpu = clock();
    const auto start = std::chrono::steady_clock::now();
    const bool none = !t->Poll(std::chrono::milliseconds(300));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const double cpu_ms = 1000.0 * static_cast<double>(clock() - cpu) / CLOCKS_PER_SEC;
    child.Step(std::to_string(none) + " " + std::to_string(waited.count() >= 290) + " " + std::to_string(cpu_ms < 30));
    // A lone Escape comes within a short delay.
    const auto esc_start = std::chrono::steady_clock::now();
    const Key esc = t->Wait();
    const auto esc_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - esc_start);
    child.Step(std::to_string(int{static_cast<uint8_t>(esc.ch)}) + " " + std::to_string(esc_ms.count() < 200));
  });
  run.UntilStep();
  run.Go();
  run.Type("\x03\x1b[1;5Dq\x7f");  // Ctrl+C arrives as a key: raw mode
  std::string keys;
  run.UntilStep(&keys);
  EXPECT_EQ(keys, "3 x115 113 8 ");
  run.Go();
  std::string idle;
  run.UntilStep(&idle);
  EXPECT_EQ(idle, "1 1 1");
  run.Go();
  run.Type("\x1b");
  std::string esc;
  run.UntilStep(&esc);
  EXPECT_EQ(esc, "27 1");
  run.Finish();
  EXPECT_TRUE(run.ModesRestored());
}

TEST(Terminal, TooSmallShowsTheSizeNeededAndRecoversOnEnlarge) {
  PtyRun run("xterm-256color", 80, 25, [](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(SampleGrid(), CursorState{});
    child.Step();
    t->Poll(std::chrono::milliseconds(300));  // the resize is handled inside the wait
    child.Step();
    t->Poll(std::chrono::milliseconds(300));
    child.Step();
  });
  run.UntilStep();
  run.Resize(70, 20);
  run.Go();
  const std::string small = run.UntilStep();
  EXPECT_TRUE(Contains(small, "kivo needs a terminal of at least 80 x 25; this one is 70 x 20")) << small;
  EXPECT_TRUE(Contains(small, "press F10 to leave kivo")) << small;
  EXPECT_FALSE(Contains(small, "Dir Files"));
  run.Resize(100, 30);
  run.Go();
  const std::string large = run.UntilStep();
  EXPECT_TRUE(Contains(large, "[Dir Files]")) << large;
  run.Finish();
}

TEST(Terminal, SuspendGivesTheShellModesBackAndResumeRepaints) {
  PtyRun run("xterm-256color", 80, 25, [](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(SampleGrid(), CursorState{});
    child.Step();
    t->Suspend();
    child.Step();
    t->Resume();
    child.Step();
  });
  run.UntilStep();
  EXPECT_FALSE(run.ModesRestored()) << "raw mode while kivo runs";
  run.Go();
  const std::string suspended = run.UntilStep();
  EXPECT_TRUE(Contains(suspended, "\x1b[?1049l")) << suspended;
  EXPECT_TRUE(run.ModesRestored());
  run.Go();
  const std::string resumed = run.UntilStep();
  EXPECT_TRUE(Contains(resumed, "[Dir Files]")) << "everything repainted: " << resumed;
  EXPECT_FALSE(run.ModesRestored());
  run.Finish();
  EXPECT_TRUE(run.ModesRestored());
}

// Every signal whose default would end kivo at once is a request to quit:
// the wait ends and kivo leaves through its own path, the terminal restored.
TEST(Terminal, TerminationSignalsEndTheWaitAndLeaveCleanly) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                  SIGXCPU, SIGRTMIN, SIGRTMAX}) {
    PtyRun run("xterm-256color", 80, 25, [](Child& child) {
      signal(SIGPIPE, SIG_DFL);  // the test runner ignores it; kivo starts with the default
      auto opened = Terminal::Open(25);
      if (!opened) _exit(10);
      std::unique_ptr<Terminal> t = *std::move(opened);
      child.Step();
      const Key k = t->Wait();
      child.Step(std::to_string(k == Key{}) + " " + std::to_string(t->QuitRequested()));
    });
    run.UntilStep();
    run.Go();
    usleep(50 * 1000);
    run.Signal(sig);
    std::string note;
    run.UntilStep(&note);
    EXPECT_EQ(note, "1 1") << "signal " << sig;
    run.Finish();
    EXPECT_TRUE(run.ModesRestored()) << "signal " << sig;
  }
}

// A crash, and a signal that dumps core, restores the terminal and removes
// kivo's temporary files (a private directory with what it holds, a
// temporary file) before the program dies of the signal.
TEST(Terminal, CrashRestoresTheTerminalRemovesTemporaryFilesAndStillDies) {
  struct Case {
    int sig;
    void (*crash)();
  };
  const Case cases[] = {
      {SIGABRT, [] { std::abort(); }},
      {SIGTRAP, [] {
#if defined(__x86_64__) || defined(__i386__)
         asm volatile("int3");  // a trap the processor raises, not a signal sent
#else
         raise(SIGTRAP);
#endif
       }},
      {SIGSYS, [] { raise(SIGSYS); }},
      {SIGQUIT, [] { raise(SIGQUIT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    testing::TempDir dir;
    const std::filesystem::path tree = dir.MakeDir("kivo-view-x/sub");
    dir.WriteFile("kivo-view-x/sub/copy.txt", "member");
    const std::filesystem::path file = dir.WriteFile(".kivotree.lst.new", "half");
    dir.WriteFile("keep.txt", "the user's");
    PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
      signal(c.sig, SIG_DFL);
      auto opened = Terminal::Open(25);
      if (!opened) _exit(10);
      std::unique_ptr<Terminal> t = *std::move(opened);
      const TemporaryPath private_dir(AT_FDCWD, (dir.path() / "kivo-view-x").string());
      const int root = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
      const TemporaryPath temp_file(root, ".kivotree.lst.new");
      child.Step();
      c.crash();
      _exit(20);
    });
    run.UntilStep();
    int status = 0;
    const std::string leaving = run.Finish(&status);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
    EXPECT_TRUE(Contains(leaving, "\x1b[?1049l")) << leaving;
    EXPECT_TRUE(Contains(leaving, "\x1b[?25h")) << leaving;
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "kivo-view-x"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "keep.txt"));
  }
}

// Beyond the file-size limit a write fails with EFBIG instead of ending
// kivo: the replacement file reports the error and its temporary is gone.
TEST(Terminal, FileSizeLimitIsAWriteError) {
  testing::TempDir dir;
  PtyRun run("xterm-256color", 80, 25, [&](Child& child) {
    signal(SIGXFSZ, SIG_DFL);
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int root = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    auto file = ReplacementFile::Create(root, "kivotree.lst");
    if (!file) _exit(11);
    const bool wrote = file->file().Write(std::string(10000, 'x'));
    const std::error_code committed = testing::CodeOf(file->Commit());
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    child.Step(std::to_string(wrote) + " " + std::to_string(committed.value() == EFBIG) + " " +
               std::to_string(entries));
  });
  std::string note;
  run.UntilStep(&note);
  EXPECT_EQ(note, "0 1 0");
  run.Finish();
}

// While the size notice hides the screen no key reaches the program; F10
// there is a request to quit, as the notice says.
TEST(Terminal, TooSmallDropsKeysAndF10Quits) {
  PtyRun run("xterm-256color", 70, 20, [](Child& child) {
    auto opened = Terminal::Open(25);
    if (!opened) _exit(10);
    std::unique_ptr<Terminal> t = *std::move(opened);
    t->Present(SampleGrid(), CursorState{});
    child.Step();
    const auto key = t->Poll(std::chrono::milliseconds(300));
    child.Step(std::to_string(key.has_value()) + " " + std::to_string(t->QuitRequested()));
    const Key k = t->Wait();
    child.Step(std::to_string(k == Key{}) + " " + std::to_string(t->QuitRequested()));
  });
  run.UntilStep();
  run.Type("n\x1b[A\r");
  run.Go();
  std::string note;
  run.UntilStep(&note);
  EXPECT_EQ(note, "0 0") << "a key reached the hidden screen";
  run.Go();
  run.Type("\x1b[21~");  // F10
  run.UntilStep(&note);
  EXPECT_EQ(note, "1 1");
  run.Finish();
  EXPECT_TRUE(run.ModesRestored());
}

TEST(Terminal, RefusesWhenNotATerminal) {
  // The test runner's output may be a terminal; make sure input is not.
  const int saved = dup(STDIN_FILENO);
  const int null_fd = open("/dev/null", O_RDONLY);
  dup2(null_fd, STDIN_FILENO);
  const auto t = Terminal::Open(25);
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(null_fd);
  ASSERT_FALSE(t);
  EXPECT_TRUE(Contains(t.failure().why(), "not a terminal")) << t.failure().why();
}

}  // namespace
}  // namespace kivo
