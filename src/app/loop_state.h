// The state of the key loop: which pane has the keys, the key read ahead,
// whether the help is up and whether the Files window is current.
#pragma once

#include <cstdint>
#include <optional>

#include "pure/keys.h"

namespace kivo {

enum class Pane { kTree = 1, kFiles = 2 };

struct LoopState {
  std::optional<Key> PendingKey;  // the key last read and not yet dispatched
  uint8_t ScanCode = 0;           // scan code of the extended key being dispatched
  Pane ActivePane = Pane::kTree;  // the pane that receives the pane keys
  bool HelpShown = false;         // the help box is on the screen
  bool FilesLoaded = false;       // the Files window lists the selected directory
  bool Insert = false;            // insert (true) or overwrite; flipped by the Ins key
};

// Where the key loop goes on after a command.
enum class Next {
  kLoopHead,         // clear ScanCode, then poll
  kStatusEntry,      // refresh the status line, then poll
  kDispatchPending,  // a command read a key ahead: dispatch PendingKey as an ordinary key
  kExit,             // the program ends
};

}  // namespace kivo
