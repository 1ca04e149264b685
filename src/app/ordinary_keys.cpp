// One-character keys of the main loop.
#include "app/key_tables.h"
#include "app/kivo.h"
#include "app/tree_commands.h"

namespace kivo {
namespace {

bool Always(const Kivo&) { return true; }
bool HelpShown(const Kivo& k) { return k.loop().HelpShown; }
bool TreeKeys(const Kivo& k) { return !k.loop().HelpShown && k.loop().ActivePane == Pane::kTree; }

// TAB: the other pane gets the keys and the focus mark.
Next SwitchPane(Kivo& k) {
  LoopState& loop = k.loop();
  loop.ActivePane = loop.ActivePane == Pane::kTree ? Pane::kFiles : Pane::kTree;
  k.main_screen().ShowPaneFocus();
  k.main_screen().SaveMainScreen();
  return Next::kLoopHead;
}

constexpr OrdinaryKeyRow kRows[] = {
    {'\x1b', HelpShown, CloseHelp, "Close the help"},
    // Files window rows (SPACE, Z, A), F and S come here.
    {'\r', TreeKeys, ToggleOutputPathLock, "Lock or unlock the output path on the selected directory"},
    {'\t', Always, SwitchPane, "Switch between the tree and the Files window"},
    {'-', TreeKeys, GoPreviousDrive, "Tree: to the last directory of the previous drive"},
    {'+', TreeKeys, GoNextDrive, "Tree: to the root of the next drive"},
};

}  // namespace

std::span<const OrdinaryKeyRow> OrdinaryKeyTable() { return kRows; }

}  // namespace kivo
