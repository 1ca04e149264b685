// Extended keys (a zero character and a scan code) of the main loop.
#include "app/file_commands.h"
#include "app/key_tables.h"
#include "app/kivo.h"
#include "app/tree_commands.h"
#include "pure/keys.h"

namespace kivo {
namespace {

bool Always(const Kivo&) { return true; }
bool HelpShown(const Kivo& k) { return k.loop().help_shown; }
bool TreeKeys(const Kivo& k) { return !k.loop().help_shown && k.loop().active_pane == Pane::kTree; }
bool FilesKeys(const Kivo& k) { return !k.loop().help_shown && k.loop().active_pane == Pane::kFiles; }

// F10: leave the screen as a 25-row blank page; the terminal itself is
// restored when the host lets go of it.
Next ExitProgram(Kivo& k) {
  k.screen().SetTextRows(25);
  k.screen().Clear();
  return Next::kExit;
}

Next StepTree(Kivo& k) { return StepTreeSelection(k, k.loop().scan_code); }

// F9 (a pane switch that leaves both panes dead) is deliberately not offered.
constexpr ExtendedKeyRow kRows[] = {
    {scan::kF1, Always, OpenHelp},
    {scan::kF10, Always, ExitProgram},
    {scan::kDel, TreeKeys, RescanDrive},
    {scan::kDel, FilesKeys, DeleteFilesCommand},
    {scan::kPgUp, TreeKeys, PageTreeUp},
    {scan::kPgDn, TreeKeys, PageTreeDown},
    {scan::kHome, TreeKeys, GoTreeHome},
    {scan::kEnd, TreeKeys, GoTreeEnd},
    {scan::kPgUp, FilesKeys, FilesPageUp},
    {scan::kPgDn, FilesKeys, FilesPageDown},
    {scan::kHome, FilesKeys, FilesHome},
    {scan::kEnd, FilesKeys, FilesEnd},
    {kAnyScanCode, FilesKeys, FilesStep},
    {kAnyScanCode, TreeKeys, StepTree},
    {kAnyScanCode, HelpShown, HelpKey},
};

}  // namespace

std::span<const ExtendedKeyRow> ExtendedKeyTable() { return kRows; }

}  // namespace kivo
