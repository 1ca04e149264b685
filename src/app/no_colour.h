// The NO_COLOR convention: set and not empty means the user wants no colours.
#pragma once

#include "host/host_env.h"

namespace kivo {

// True when NO_COLOR is set to a non-empty value. An empty NO_COLOR counts
// as not set.
inline bool NoColourWanted(const HostEnv& env) {
  const auto value = env.Get("NO_COLOR");
  return value.has_value() && !value->empty();
}

}  // namespace kivo
