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
    {scan::kF1, Always, OpenHelp, "Show the help"},
    {scan::kF10, Always, ExitProgram, "End kivo"},
    {scan::kDel, TreeKeys, RescanDrive, "Tree: scan the selected drive again"},
    {scan::kDel, FilesKeys, DeleteFilesCommand, "Files: delete the selected or the tagged files"},
    {scan::kPgUp, TreeKeys, PageTreeUp, "Tree: previous screen"},
    {scan::kPgDn, TreeKeys, PageTreeDown, "Tree: next screen"},
    {scan::kHome, TreeKeys, GoTreeHome, "Tree: first directory"},
    {scan::kEnd, TreeKeys, GoTreeEnd, "Tree: last directory"},
    {scan::kPgUp, FilesKeys, FilesPageUp, "Files: previous screen"},
    {scan::kPgDn, FilesKeys, FilesPageDown, "Files: next screen"},
    {scan::kHome, FilesKeys, FilesHome, "Files: first file"},
    {scan::kEnd, FilesKeys, FilesEnd, "Files: last file"},
    {kAnyScanCode, FilesKeys, FilesStep, "Files: Up and Down move the bar"},
    {kAnyScanCode, TreeKeys, StepTree, "Tree: Up and Down move the selection"},
    {kAnyScanCode, HelpShown, HelpKey, "Help: Up and Down move the bar"},
};

}  // namespace

std::span<const ExtendedKeyRow> ExtendedKeyTable() { return kRows; }

}  // namespace kivo
