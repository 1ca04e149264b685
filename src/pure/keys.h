// Keys as the program sees them: one character, or a zero character and a scan code.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "pure/clock.h"

namespace kivo {

namespace scan {
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                         kF9 = 67, kF10 = 68;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                         kPgDn = 81, kIns = 82, kDel = 83, kShiftF1 = 84;
inline constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117;
}  // namespace scan

namespace keych {
inline constexpr char kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
}  // namespace keych

struct Key {
  char ch = 0;       // the character of an ordinary key; 0 for an extended key
  uint8_t scan = 0;  // the scan code of an extended key

  static constexpr Key Char(char c) { return Key{c, 0}; }
  static constexpr Key Extended(uint8_t code) { return Key{0, code}; }
  constexpr bool extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

// A keyboard: terminal input, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Returns the next waiting key. When none is waiting, waits up to `timeout`
  // (zero: no wait) and returns nothing if no key came.
  virtual std::optional<Key> Poll(std::chrono::milliseconds timeout) = 0;
  // Waits for the next key, however long it takes.
  virtual Key Wait() = 0;
  // Discards every key waiting.
  virtual void Flush() = 0;
  // True once the program has been asked to end (SIGTERM, SIGHUP, a lost terminal).
  virtual bool QuitRequested() const { return false; }
};

// Keys given in advance; for tests. Waiting on an empty script is a test error.
//
// With a clock (UseClock) the keys carry their times: a key pushed with a
// delay arrives that long after the key before it (or after now), and every
// wait of the program moves the clock on by as long as it waited, up to the
// arrival of the next key. Without one, every key is there at once.
class ScriptedKeys : public KeySource {
 public:
  // The clock the program reads; its monotonic time advances by each wait.
  void UseClock(FixedClock& clock) { clock_ = &clock; }
  // From now on each look at the keyboard that does not wait finds the clock
  // moved on by `each`, as if the program had worked that long since it last
  // looked: keys pushed with a delay arrive during long work (0: off).
  void WorkBetweenLooks(std::chrono::milliseconds each) { work_ms_ = each.count(); }

  // Types a key `after` the previous key arrives (after now when none is waiting).
  void Push(Key key, std::chrono::milliseconds after = std::chrono::milliseconds(0));
  void PushText(std::string_view text) {
    for (char c : text) Push(Key::Char(c));
  }
  void PushExtended(uint8_t code, std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
    Push(Key::Extended(code), after);
  }
  // Keys the user types once the program has put its question on the screen
  // and dropped what was typed before it (its next Flush): they survive that Flush.
  void PushAnswer(Key key) { answers_.push_back(key); }
  void PushAnswerText(std::string_view text) {
    for (char c : text) PushAnswer(Key::Char(c));
  }
  // A step of the script run when the program waits for a key and the keys
  // given so far are used up: it may look at the screen and push more keys.
  void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }
  size_t stages_left() const { return stages_.size(); }
  bool empty() const { return keys_.empty(); }
  size_t pending() const { return keys_.size(); }

  std::optional<Key> Poll(std::chrono::milliseconds timeout) override;
  Key Wait() override;
  // Drops the keys that have arrived; keys still to come stay.
  void Flush() override;

  // How often Poll found the script empty while asked to wait (idle passes).
  int idle_waits() const { return idle_waits_; }

 private:
  struct Timed {
    Key key;
    long long at = 0;  // arrival, in the clock's monotonic milliseconds
  };
  long long Now() const { return clock_ ? clock_->MonotonicMs() : 0; }

  static constexpr int kMaxDryPolls = 1000;
  FixedClock* clock_ = nullptr;
  std::deque<Timed> keys_;
  std::deque<Key> answers_;  // typed after the next Flush
  std::deque<std::function<void()>> stages_;
  int idle_waits_ = 0;
  long long work_ms_ = 0;
  int dry_polls_ = 0;  // timed polls in a row that found the script empty
};

}  // namespace kivo
