/*
 * Refreshes the screen at once or when the interval has run out; both ways restart the interval,
 * so a forced refresh also puts off the next due one.
 */
#include "screen/refresh_pace.h"

namespace kivo {

void RefreshPace::Refresh() { RefreshAt(clock_.MonotonicMs()); }

void RefreshPace::RefreshIfDue() {
  const long long now = clock_.MonotonicMs();
  if (!refreshed_ || now - last_ms_ >= kIntervalMs) RefreshAt(now);
}

bool RefreshPace::Due() const { return !refreshed_ || clock_.MonotonicMs() - last_ms_ >= kIntervalMs; }

// The time was read before the drawing, so a slow refresh counts towards the next interval.
void RefreshPace::RefreshAt(long long now) {
  screen_.Refresh();
  refreshed_ = true;
  last_ms_ = now;
}

}  // namespace kivo
