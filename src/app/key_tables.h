// The two key tables of the main screen, as data: each row a key, the
// condition under which it acts and the command, which is handed the key.
#pragma once

#include <cstdint>
#include <span>

#include "app/pane_state.h"
#include "pure/keys.h"

namespace kivo {

class Kivo;

using KeyCondition = bool (*)(const Kivo&);
using KeyCommand = void (*)(Kivo&, const Key&);

// A one-character key, matched without regard to case (key holds the upper case).
struct OrdinaryKeyRow {
  char key;
  KeyCondition condition;
  KeyCommand command;
};

inline constexpr int kAnyScanCode = -1;

// An extended key by scan code, or kAnyScanCode for every code not taken by an earlier row.
struct ExtendedKeyRow {
  int scan;
  KeyCondition condition;
  KeyCommand command;
};

// Rows in the order they are tried; the first whose key and condition hold acts.
std::span<const OrdinaryKeyRow> OrdinaryKeyTable();
std::span<const ExtendedKeyRow> ExtendedKeyTable();

// The conditions of both tables.
namespace when {
bool Always(const Kivo& k);
bool HelpShown(const Kivo& k);
bool HelpHidden(const Kivo& k);
// The pane has the keys and no help is up.
bool TreeKeys(const Kivo& k);
bool FilesKeys(const Kivo& k);
}  // namespace when

}  // namespace kivo
