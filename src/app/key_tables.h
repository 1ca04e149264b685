// The two key tables of the main loop, as data: each row a key, the condition
// under which it acts and the action.
#pragma once

#include <cstdint>
#include <span>

#include "app/loop_state.h"

namespace kivo {

class Kivo;

// A one-character key, matched without regard to case (key holds the upper case).
struct OrdinaryKeyRow {
  char key;
  bool (*condition)(const Kivo&);
  Next (*action)(Kivo&);
};

inline constexpr int kAnyScanCode = -1;

// An extended key by scan code, or kAnyScanCode for every code not taken by an earlier row.
struct ExtendedKeyRow {
  int scan;
  bool (*condition)(const Kivo&);
  Next (*action)(Kivo&);
};

// Rows in the order they are tried; the first whose key and condition hold acts.
std::span<const OrdinaryKeyRow> OrdinaryKeyTable();
std::span<const ExtendedKeyRow> ExtendedKeyTable();

}  // namespace kivo
