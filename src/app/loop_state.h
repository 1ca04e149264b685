// The state of the key loop: which pane has the keys, the key read ahead,
// whether the help is up and whether the Files window is current.
#pragma once

#include <cstdint>
#include <optional>

#include "pure/keys.h"

namespace kivo {

enum class Pane { kTree = 1, kFiles = 2 };

struct LoopState {
  std::optional<Key> pending_key;  // the key last read and not yet dispatched
  uint8_t scan_code = 0;          // scan code of the extended key being dispatched
  Pane active_pane = Pane::kTree;  // the pane that receives the pane keys
  bool help_shown = false;         // the help box is on the screen
  bool files_loaded = false;       // the Files window lists the selected directory
  bool insert = false;            // insert (true) or overwrite; flipped by the Ins key
};

// Where the key loop goes on after a command.
enum class Next {
  kLoopHead,         // clear ScanCode, then poll
  kStatusEntry,      // refresh the status line, then poll
  kDispatchPending,  // a command read a key ahead: dispatch pending_key as an ordinary key
  kExit,             // the program ends
};

}  // namespace kivo
