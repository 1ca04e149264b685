// One-character keys of the main loop.
#include "app/key_tables.h"
#include "app/kivo.h"

namespace kivo {
namespace {

bool Always(const Kivo&) { return true; }

// TAB: the other pane gets the keys and the focus mark.
Next SwitchPane(Kivo& k) {
  LoopState& loop = k.loop();
  loop.ActivePane = loop.ActivePane == Pane::kTree ? Pane::kFiles : Pane::kTree;
  k.main_screen().ShowPaneFocus();
  k.main_screen().SaveMainScreen();
  return Next::kLoopHead;
}

constexpr OrdinaryKeyRow kRows[] = {
    {'\t', Always, SwitchPane, "Switch between the tree and the Files window"},
};

}  // namespace

std::span<const OrdinaryKeyRow> OrdinaryKeyTable() { return kRows; }

}  // namespace kivo
