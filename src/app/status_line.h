// The bottom row: weekday, date, 12-hour time and the four lock states.
#pragma once

#include <string>

#include "pure/clock.h"
#include "pure/lock_states.h"

namespace kivo {

// Returns the whole status line before it is cut to the 80 columns (80 to 84 characters).
std::string BuildStatusLine(const LocalTime& t, bool insert, const LockStates& locks);

}  // namespace kivo
