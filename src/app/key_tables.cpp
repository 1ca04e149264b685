// The conditions of the two key tables.
#include "app/key_tables.h"

#include "app/kivo.h"

namespace kivo::when {

bool Always(const Kivo&) { return true; }
bool HelpShown(const Kivo& k) { return k.panes().help_shown; }
bool HelpHidden(const Kivo& k) { return !k.panes().help_shown; }
// At most one of TreeKeys and FilesKeys holds at a time, and neither with the help up, so one scan
// code can serve both panes.
bool TreeKeys(const Kivo& k) { return !k.panes().help_shown && k.panes().active_pane == Pane::kTree; }
bool FilesKeys(const Kivo& k) { return !k.panes().help_shown && k.panes().active_pane == Pane::kFiles; }

}  // namespace kivo::when
