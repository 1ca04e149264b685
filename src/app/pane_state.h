// The state of the main screen's keys: which pane has them, whether the help
// is up and whether the Files window is current.
#pragma once

namespace kivo {

enum class Pane { kTree = 1, kFiles = 2 };

struct PaneState {
  Pane active_pane = Pane::kTree;  // the pane that receives the pane keys
  bool help_shown = false;         // the help box is on the screen
  bool files_loaded = false;       // the Files window lists the selected directory
};

}  // namespace kivo
