#include "screen/key_loop.h"

#include <algorithm>

namespace kivo {
namespace {

// A window that lets the clock stand still waits this long between looks at a request to quit.
constexpr std::chrono::milliseconds kLongWait = std::chrono::hours(1);

}  // namespace

KeyLoop::KeyLoop(KeySource& keys, const Clock& clock, Screen& screen)
    : keys_(keys), clock_(clock), pace_(screen, clock) {}

void KeyLoop::Run(ModalWindow& window, ModalOptions options) { Loop(window, options, false); }

void KeyLoop::RunUntilIdle(ModalWindow& window, ModalOptions options) { Loop(window, options, true); }

void KeyLoop::Loop(ModalWindow& window, ModalOptions options, bool until_idle) {
  // Keys typed before the window was on the screen answer nothing in it.
  if (options.flush_first) DropTypedKeys();
  for (;;) {
    // Asked to end: the window gets ESC, so nothing is confirmed on the way
    // out (a deletion is aborted), and every window around it ends the same way.
    if (QuitRequested()) {
      window.HandleKey(Key::Char(keych::kEsc));
      return;
    }
    std::optional<Key> key = TakeKey();
    if (!key) {
      if (const auto rest = window.IdleWorkRest()) {
        key = WaitForKey(*rest);
        if (!key) {
          window.DoIdleWork();
          continue;
        }
      } else {
        if (options.clock_runs && tick_) tick_();
        key = WaitForKey(options.clock_runs ? UntilNextSecond() : kLongWait);
        if (!key) {
          if (until_idle) return;
          continue;
        }
      }
    }
    if (window.HandleKey(*key)) return;
  }
}

std::optional<Key> KeyLoop::TakeKey() {
  if (!typed_ahead_.empty()) {
    const Key key = typed_ahead_.front();
    typed_ahead_.pop_front();
    return key;
  }
  const std::optional<Key> key = keys_.Poll(std::chrono::milliseconds(0));
  if (key) {
    Note(*key);
    pace_.RefreshIfDue();  // keys streaming in: the terminal still follows at the pace
  }
  return key;
}

std::optional<Key> KeyLoop::WaitForKey(std::chrono::milliseconds wait) {
  pace_.Refresh();
  const std::optional<Key> key = keys_.Poll(wait);
  if (key) Note(*key);
  return key;
}

bool KeyLoop::KeyWaiting() {
  if (!typed_ahead_.empty()) return true;
  const std::optional<Key> key = keys_.Poll(std::chrono::milliseconds(0));
  if (!key) return false;
  Note(*key);
  typed_ahead_.push_back(*key);
  return true;
}

std::optional<Key> KeyLoop::TakeWaitingKeyIf(std::initializer_list<Key> keys) {
  if (!KeyWaiting()) return std::nullopt;
  const Key waiting = typed_ahead_.front();
  if (std::find(keys.begin(), keys.end(), waiting) == keys.end()) return std::nullopt;
  typed_ahead_.pop_front();
  return waiting;
}

bool KeyLoop::TakeTypedKey(const Key& key) {
  // Every key the keyboard holds (up to a few hundred) joins the keys typed
  // ahead, so a key typed behind others is seen too.
  constexpr size_t kMaxTypedAhead = 256;
  while (typed_ahead_.size() < kMaxTypedAhead) {
    const std::optional<Key> waiting = keys_.Poll(std::chrono::milliseconds(0));
    if (!waiting) break;
    Note(*waiting);
    typed_ahead_.push_back(*waiting);
  }
  const auto found = std::find(typed_ahead_.begin(), typed_ahead_.end(), key);
  if (found == typed_ahead_.end()) return false;
  typed_ahead_.erase(found);
  return true;
}

void KeyLoop::DropTypedKeys() {
  pace_.Refresh();
  typed_ahead_.clear();
  keys_.Flush();
}

std::chrono::milliseconds KeyLoop::UntilNextSecond() const {
  return std::chrono::milliseconds(std::max(1, 1000 - clock_.Now().millisecond));
}

void KeyLoop::Note(const Key& key) {
  if (key == Key::Extended(scan::kIns)) insert_ = !insert_;
}

}  // namespace kivo
