// Local date and time: the clock interface, and a fixed clock for tests.
#pragma once

namespace kivo {

struct LocalTime {
  int year = 1989, month = 1, day = 4;  // month 1-12, day 1-31
  int weekday = 3;                      // 0 = Sunday
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  // Milliseconds of a clock that never goes back, for measuring intervals.
  virtual long long MonotonicMs() const = 0;
};

// A clock for tests: the wall time stays as Set; the monotonic time moves
// only by Advance (the scripted keys advance it by every wait).
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime t = {}) : time_(t) {}
  void Set(LocalTime t) { time_ = t; }
  LocalTime Now() const override { return time_; }
  long long MonotonicMs() const override { return monotonic_ms_; }
  void Advance(long long ms) { monotonic_ms_ += ms; }

 private:
  LocalTime time_;
  long long monotonic_ms_ = 0;
};

}  // namespace kivo
