// One-character keys of the main loop.
#include "app/file_commands.h"
#include "app/key_tables.h"
#include "app/kivo.h"
#include "app/tree_commands.h"
#include "app/view_or_run.h"

namespace kivo {
namespace {

bool Always(const Kivo&) { return true; }
bool HelpShown(const Kivo& k) { return k.loop().help_shown; }
bool TreeKeys(const Kivo& k) { return !k.loop().help_shown && k.loop().active_pane == Pane::kTree; }
// SPACE and TAB would draw over the help box (and TAB save it as the main
// screen), so while the help is up they wait like the other pane keys.
bool FilesKeys(const Kivo& k) { return !k.loop().help_shown && k.loop().active_pane == Pane::kFiles; }
bool HelpHidden(const Kivo& k) { return !k.loop().help_shown; }

// TAB: the other pane gets the keys and the focus mark; the Files window is
// read again with its first entry selected.
Next SwitchPane(Kivo& k) {
  LoopState& loop = k.loop();
  loop.active_pane = loop.active_pane == Pane::kTree ? Pane::kFiles : Pane::kTree;
  if (loop.active_pane == Pane::kFiles) k.files().selected_entry = 1;
  k.main_screen().ShowPaneFocus();
  k.files().MoveFileSelection(FilesWindow::kReset);
  if (loop.active_pane == Pane::kFiles) k.LoadFileList(false);
  k.main_screen().SaveMainScreen();
  return Next::kLoopHead;
}

constexpr OrdinaryKeyRow kRows[] = {
    {'\x1b', HelpShown, CloseHelp},
    {' ', FilesKeys, TagFile},
    {'Z', FilesKeys, CreateZipArchive},
    {'A', FilesKeys, CreateArcArchive},
    {'F', HelpHidden, LocateFileCommand},
    {'S', Always, ShellCommand},
    {'\r', FilesKeys, ViewOrRun},
    {'\r', TreeKeys, ToggleOutputPathLock},
    {'\t', HelpHidden, SwitchPane},
    {'-', TreeKeys, GoPreviousDrive},
    {'+', TreeKeys, GoNextDrive},
};

}  // namespace

std::span<const OrdinaryKeyRow> OrdinaryKeyTable() { return kRows; }

}  // namespace kivo
