#include <gtest/gtest.h>

#include "support/kivo_harness.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

using testing::KivoHarness;
using std::chrono::milliseconds;

TEST(KeyLoop, StartsOnTheTreeAndTabSwitchesTheFocusMark) {
  KivoHarness h;
  h.Start();
  h.Run();
  EXPECT_EQ(h.kivo().panes().active_pane, Pane::kTree);
  EXPECT_EQ(h.grid().at(3, 3).attr, 0x4E);
  h.Type("\t");
  EXPECT_EQ(h.kivo().panes().active_pane, Pane::kFiles);
  EXPECT_EQ(h.grid().at(3, 3).attr, 0x1F);
  EXPECT_EQ(h.grid().at(3, 61).attr, 0x4E);
  h.Type("\t");
  EXPECT_EQ(h.kivo().panes().active_pane, Pane::kTree);
  EXPECT_EQ(h.grid().at(3, 3).attr, 0x4E);
}

TEST(KeyLoop, UnknownKeysAndEscWithoutHelpChangeNothing) {
  KivoHarness h;
  h.Start();
  h.Run();
  const std::string before = h.grid().Dump();
  h.Type("7\x1b" "q");
  h.Press(scan::kF5);
  EXPECT_EQ(h.grid().Dump(), before);
  EXPECT_FALSE(h.kivo().ended());
}

TEST(KeyLoop, InsFlipsTheStatusLineAndF10Ends) {
  KivoHarness h;
  h.Start();
  h.Run();
  EXPECT_EQ(h.Text(25, 39, 8), " TYPEON ");
  h.Press(scan::kIns);
  EXPECT_EQ(h.Text(25, 39, 8), " INSERT ");
  h.keys.PushExtended(scan::kF10);
  h.keys.PushText("\t");  // never read: the program has ended
  h.Run();
  EXPECT_TRUE(h.kivo().ended());
  EXPECT_EQ(h.keys.pending(), 1u);
}

TEST(KeyLoop, StatusLineFollowsTheClockWhileIdle) {
  KivoHarness h;
  h.Start();
  h.Run();
  EXPECT_EQ(h.Text(25, 27, 12), " 9:05:07pm \xB3");
  h.clock.Set(LocalTime{.year = 1989, .month = 1, .day = 4, .weekday = 3, .hour = 21, .minute = 5, .second = 8});
  h.locks.Set({.caps = true, .num = false, .scroll = false});
  h.Run();
  EXPECT_EQ(h.Text(25, 27, 12), " 9:05:08pm \xB3");
  EXPECT_EQ(h.Text(25, 48, 10), " CAPS ON  ");
}

// A tree of C:\ and C:\A\ to C:\E\, each directory holding a file named
// after it, with every presented frame kept.
struct HeldKeyFixture {
  HeldKeyFixture() {
    std::string tree = TreeFileLine("C:\\");
    for (char d = 'A'; d <= 'E'; ++d) {
      h.drive_dir('C').WriteFile(std::string(1, d) + "/IN_" + d + ".TXT", "x");
      tree += TreeFileLine(std::string("C:\\") + d + "\\");
    }
    h.drive_dir('C').WriteFile("kivotree.lst", tree);
    h.Start();
    h.Run();
    h.console.KeepFrames();
  }
  // Down, `count` times, each `apart` after the one before.
  void HoldDown(int count, milliseconds apart) {
    for (int i = 0; i < count; ++i) h.keys.PushExtended(scan::kDown, apart);
    h.Run();
  }
  // Whether the Files window of some presented frame listed the directory's file.
  bool Listed(char dir) const {
    const std::string name = std::string(" IN_") + dir + ".TXT";
    for (const CellGrid& frame : h.console.frames())
      if (frame.Text(5, 62, static_cast<int>(name.size())) == name) return true;
    return false;
  }
  KivoHarness h;
};

// A held cursor key repeats faster than the keyboard's rest: the tree moves
// and no directory on the way is read; the last is read once the keys stop.
TEST(KeyLoop, AHeldCursorKeyInTheTreeReadsNoDirectoryOnTheWay) {
  HeldKeyFixture f;
  f.HoldDown(5, milliseconds(30));
  EXPECT_EQ(f.h.kivo().tree().selection(), 6);
  for (char dir : {'A', 'B', 'C', 'D'}) EXPECT_FALSE(f.Listed(dir)) << dir;
  EXPECT_TRUE(f.Listed('E'));
  EXPECT_TRUE(f.h.kivo().panes().files_loaded);
}

// Keys further apart than the rest: each directory is read as the bar reaches it.
TEST(KeyLoop, EveryDirectoryIsReadOnceTheKeyboardRests) {
  HeldKeyFixture f;
  f.HoldDown(5, milliseconds(100));
  for (char dir : {'A', 'B', 'C', 'D', 'E'}) EXPECT_TRUE(f.Listed(dir)) << dir;
}

// Bright backgrounds need 16 colours and no /CO: the tree bar shows it.
TEST(KeyLoop, BrightBackgroundsOnlyWithSixteenColoursAndWithoutCo) {
  struct Case {
    int colours;
    const char* tail;
    uint8_t bar;
  };
  for (const Case c : {Case{16, "", 0xE1}, {256, "", 0xE1}, {16, "/co", 0x71}, {8, "", 0x71}, {16, "/BW", 0x70}}) {
    KivoHarness h(c.colours);
    h.Start(c.tail);
    EXPECT_EQ(h.grid().at(4, 3).attr, c.bar) << c.colours << " " << c.tail;
  }
}

TEST(KeyLoop, NoColourGivesTheMonochromeScheme) {
  KivoHarness h;
  h.env.Set("NO_COLOR", "1");
  h.Start();
  EXPECT_EQ(h.grid().at(1, 1).attr, 0x70);
  EXPECT_EQ(h.grid().at(25, 1).attr, 0x70);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A keyboard whose user asks kivo to end (SIGTERM) while a prompt waits.
class QuittingKeys : public ScriptedKeys {
 public:
  std::optional<Key> Poll(std::chrono::milliseconds timeout) override {
    if (empty() && timeout.count() > 0) {
      quit_ = true;  // the signal comes while the program waits
      return std::nullopt;
    }
    return ScriptedKeys::Poll(timeout);
  }
  bool QuitRequested() const override { return quit_; }

 private:
  bool quit_ = false;
};

TEST(KeyLoop, AQuitWhileTheDeleteDialogWaitsDeletesNothing) {
  HeadlessConsole console;
  QuittingKeys keys;
  FixedClock clock;
  FixedLocks locks;
  HostEnv env;
  FakeProcessRunner processes(&console);
  testing::TempDir c;
  c.WriteFile("KEEP.TXT", "x");
  DosFileSystem dos({{'C', c.path()}}, 'C');
  Kivo k(Host{console, keys, clock, locks, dos, env, processes}, ParseOptions(""));
  k.Start();
  keys.PushText("\t");
  keys.PushExtended(scan::kDel);  // the dialog then waits: the quit comes instead of a key
  k.RunKeyLoop();
  EXPECT_TRUE(k.ended());
  EXPECT_TRUE(std::filesystem::exists(c.path() / "KEEP.TXT"));
}

}  // namespace
}  // namespace kivo
