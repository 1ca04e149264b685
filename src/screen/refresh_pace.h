// The one pace at which the terminal is brought up to date while keys
// stream in or long work runs: the key loop and the drive scan share it.
#pragma once

#include "pure/clock.h"
#include "screen/screen.h"

namespace kivo {

class RefreshPace {
 public:
  // The terminal is refreshed at least this often while there is no wait.
  static constexpr long long kIntervalMs = 40;

  RefreshPace(Screen& screen, const Clock& clock) : screen_(screen), clock_(clock) {}

  // Shows the screen now.
  void Refresh();
  // Shows the screen when kIntervalMs have passed since it was last shown.
  void RefreshIfDue();
  // Whether RefreshIfDue would show the screen now (work drawn only for the
  // terminal asks first).
  bool Due() const;

 private:
  void RefreshAt(long long now);

  Screen& screen_;
  const Clock& clock_;
  bool refreshed_ = false;
  long long last_ms_ = 0;
};

}  // namespace kivo
