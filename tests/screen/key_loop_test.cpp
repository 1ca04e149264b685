#include "screen/key_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kivo {
namespace {

using std::chrono::milliseconds;

// A console that notes the clock's time at every refresh.
class TimingConsole : public Console {
 public:
  explicit TimingConsole(const Clock& clock) : clock_(clock) {}
  void Present(const CellGrid&, const CursorState&) override { at.push_back(clock_.MonotonicMs()); }
  int ColourCount() const override { return 16; }
  std::vector<long long> at;

 private:
  const Clock& clock_;
};

// Scripted keys on a fixed clock, a screen on that console and the loop.
struct LoopFixture {
  LoopFixture() { keys.UseClock(clock); }
  FixedClock clock;
  TimingConsole console{clock};
  ScriptedKeys keys;
  Screen screen{console, 25};
  KeyLoop loop{keys, clock, screen};
};

// A window that notes each key, can do some work per key and has idle work
// to do once when `rest` is set. q ends it.
struct NotingWindow : ModalWindow {
  bool HandleKey(const Key& key) override {
    seen.push_back(key);
    if (on_key) on_key(key);
    return key == Key::Char('q');
  }
  std::optional<milliseconds> IdleWorkRest() const override { return rest; }
  void DoIdleWork() override {
    work_at.push_back(clock->MonotonicMs());
    rest.reset();
  }
  std::vector<Key> seen;
  std::function<void(const Key&)> on_key;
  std::optional<milliseconds> rest;
  const Clock* clock = nullptr;
  std::vector<long long> work_at;
};

// Work between keys sees what is waiting without taking it; a key taken
// ahead is one of those asked for, and every other is handed on in order.
TEST(KeyLoopTest, WaitingKeysStayForTheWindowUnlessTakenAhead) {
  LoopFixture f;
  NotingWindow window;
  int taken = 0;
  window.on_key = [&](const Key& key) {
    if (key != Key::Extended(scan::kDown)) return;
    while (f.loop.TakeWaitingKeyIf({Key::Extended(scan::kDown), Key::Extended(scan::kUp)})) ++taken;
    EXPECT_TRUE(f.loop.KeyWaiting());
  };
  for (uint8_t code : {scan::kDown, scan::kUp, scan::kDown, scan::kIns}) f.keys.PushExtended(code);
  f.keys.PushText("xq");
  f.loop.Run(window);
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(window.seen, (std::vector<Key>{Key::Extended(scan::kDown), Key::Extended(scan::kIns), Key::Char('x'),
                                           Key::Char('q')}));
  EXPECT_TRUE(f.loop.InsertOn());  // Ins counted once, when it was read
}

// While keys stream in and each takes 15 ms of work, the terminal still
// shows the screen every 40 ms, and not more often.
TEST(KeyLoopTest, StreamingKeysRefreshAtTheOnePace) {
  LoopFixture f;
  NotingWindow window;
  window.on_key = [&](const Key&) { f.clock.Advance(15); };
  for (int i = 0; i < 20; ++i) f.keys.PushText("x");
  f.keys.PushText("q");
  f.loop.Refresh();
  f.loop.Run(window);
  ASSERT_GE(f.console.at.size(), 7u);  // 300 ms of keys
  for (size_t i = 1; i < f.console.at.size(); ++i) {
    const long long gap = f.console.at[i] - f.console.at[i - 1];
    EXPECT_GE(gap, RefreshPace::kIntervalMs) << i;
    EXPECT_LE(gap, RefreshPace::kIntervalMs + 15) << i;
  }
}

// Idle, a window whose clock runs sleeps in the keyboard's wait until the
// clock's next second, ticking before each wait; one whose clock stands
// still waits for the key without ticking. The screen is shown before each wait.
TEST(KeyLoopTest, IdleWaitsLastUntilTheNextSecond) {
  struct Case {
    bool clock_runs;
    int ticks;
    std::vector<long long> shown_at;
  };
  for (const Case& c : {Case{true, 3, {0, 750, 1500}}, Case{false, 0, {0}}}) {
    LoopFixture f;
    f.clock.Set(LocalTime{.hour = 21, .minute = 5, .second = 7, .millisecond = 250});
    int ticks = 0;
    f.loop.SetClockTick([&] { ++ticks; });
    NotingWindow window;
    f.keys.Push(Key::Char('q'), milliseconds(2000));
    f.loop.Run(window, ModalOptions{.clock_runs = c.clock_runs, .flush_first = false});
    EXPECT_EQ(ticks, c.ticks) << c.clock_runs;
    EXPECT_EQ(f.clock.MonotonicMs(), 2000) << c.clock_runs;
    EXPECT_EQ(f.console.at, c.shown_at) << c.clock_runs;
  }
}

// Idle work waits for the keyboard's rest: a key within it comes first, and
// the work runs once the keyboard has been quiet that long.
TEST(KeyLoopTest, IdleWorkRunsAfterTheRest) {
  LoopFixture f;
  NotingWindow window;
  window.clock = &f.clock;
  window.rest = milliseconds(60);
  size_t work_done_at_x = 99;
  window.on_key = [&](const Key& key) {
    if (key == Key::Char('x')) work_done_at_x = window.work_at.size();
  };
  f.keys.Push(Key::Char('x'), milliseconds(30));
  f.keys.Push(Key::Char('q'), milliseconds(500));
  f.loop.Run(window);
  EXPECT_EQ(work_done_at_x, 0u);
  EXPECT_EQ(window.work_at, std::vector<long long>{90});
  EXPECT_EQ(window.seen.size(), 2u);
}

// A request to quit gives the window ESC, and Run returns.
TEST(KeyLoopTest, AQuitGivesTheWindowEsc) {
  struct QuitKeys : ScriptedKeys {
    bool QuitRequested() const override { return true; }
  } keys;
  FixedClock clock;
  TimingConsole console(clock);
  Screen screen(console, 25);
  KeyLoop loop(keys, clock, screen);
  NotingWindow window;
  keys.PushText("x");
  loop.Run(window);
  EXPECT_EQ(window.seen, std::vector<Key>{Key::Char(keych::kEsc)});
}

}  // namespace
}  // namespace kivo
