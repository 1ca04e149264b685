// Caps, Num and Scroll Lock as the keyboard shows them.
#pragma once

#include <memory>

namespace kivo {

struct LockStates {
  bool caps = false, num = false, scroll = false;
};

class LockSource {
 public:
  virtual ~LockSource() = default;
  virtual LockStates Read() = 0;
};

class FixedLocks : public LockSource {
 public:
  explicit FixedLocks(LockStates s = {}) : states_(s) {}
  void Set(LockStates s) { states_ = s; }
  LockStates Read() override { return states_; }

 private:
  LockStates states_;
};

// Opens the host's lock lights: the Linux console's LEDs when standard input
// is a virtual console, else the keyboard LEDs under /sys/class/leds when
// readable, else a source that reports every lock off.
std::unique_ptr<LockSource> OpenHostLockSource();

}  // namespace kivo
