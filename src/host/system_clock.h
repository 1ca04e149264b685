// The system's local time and monotonic clock.
#pragma once

#include "pure/clock.h"

namespace kivo {

class SystemClock : public Clock {
 public:
  LocalTime Now() const override;
  long long MonotonicMs() const override;
};

}  // namespace kivo
