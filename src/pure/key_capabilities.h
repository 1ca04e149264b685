// The terminfo key capabilities kivo reads from the terminal's description,
// and the key each stands for.
#pragma once

#include <span>

#include "pure/keys.h"

namespace kivo {

struct KeyCapability {
  const char* name;  // terminfo capability name: "kcuu1" (key_up), "kLFT5" (Ctrl+Left) ...
  Key key;
};

// The cursor and editing keys, F1-F12, Shift+Tab, and the Ctrl+cursor keys
// of the common extended capabilities.
std::span<const KeyCapability> KeyCapabilities();

}  // namespace kivo
