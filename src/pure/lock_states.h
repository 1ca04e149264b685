// Caps, Num and Scroll Lock as the keyboard shows them.
#pragma once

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

}  // namespace kivo
