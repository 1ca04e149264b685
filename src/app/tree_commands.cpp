#include "app/tree_commands.h"

#include "app/kivo.h"
#include "pure/keys.h"
#include "screen/window.h"
#include "tree/output_path.h"
#include "tree/tree_file.h"
#include "tree/tree_window.h"

namespace kivo {
namespace {

// The end of a multi-line move: the Files window for the new selection, then
// a fresh copy of the main screen. A key that abandons the load is dispatched at once.
Next ReloadFilesAndSave(Kivo& k) {
  if (!k.LoadFileList(true)) return Next::kDispatchPending;
  k.main_screen().SaveMainScreen();
  return Next::kLoopHead;
}

}  // namespace

void DrawTreeProblem(Screen& screen, const ColourScheme& scheme, const TreeProblem& problem) {
  const auto text = TreeProblemText(problem);
  ShowMessageBox(screen, scheme, MessageLines{" Drive " + problem.drive + " ", text[0], text[1]});
}

void ShowTreeProblems(Kivo& k, const std::vector<TreeProblem>& problems) {
  Screen& screen = k.screen();
  const int bottom = k.main_screen().layout().main_bottom();
  for (const TreeProblem& problem : problems) {
    const std::vector<Cell> under = screen.SaveRect(1, 1, bottom, kScreenColumns);
    DrawTreeProblem(screen, k.scheme(), problem);
    screen.Refresh();  // on the terminal even when a key is already waiting
    k.WaitKey(ModalOptions{.clock_runs = false});
    screen.RestoreRect(under, 1, 1, bottom, kScreenColumns);
  }
}

Next StepTreeSelection(Kivo& k, uint8_t scan_code) {
  TreeState& state = k.tree();
  LoopState& loop = k.loop();
  const bool stepping = scan_code == scan::kUp || scan_code == scan::kDown;
  for (;;) {
    if (scan_code == scan::kUp && state.tree_selection > 1) {
      MoveTreeSelection(k.main_screen(), state, kMoveUp, 0);
    } else if (scan_code == scan::kDown && state.tree_selection < state.tree.TreeCount()) {
      MoveTreeSelection(k.main_screen(), state, kMoveDown, 0);
    }
    loop.pending_key = k.PollKey();
    if (!loop.pending_key) {
      loop.files_loaded = false;
      return Next::kLoopHead;
    }
    if (!stepping) return Next::kDispatchPending;
    // A cursor key waiting (a held key repeating) is one more step the same
    // way; any other key typed meanwhile is handled as itself.
    const Key waiting = *loop.pending_key;
    if (!waiting.extended() || (waiting.scan != scan::kUp && waiting.scan != scan::kDown)) {
      loop.files_loaded = false;
      return Next::kDispatchPending;
    }
    loop.pending_key.reset();
  }
}

Next PageTreeUp(Kivo& k) {
  if (!k.tree().HasSelection()) return Next::kLoopHead;
  TreePage(k.main_screen(), k.tree(), kMoveUp);
  return ReloadFilesAndSave(k);
}

Next PageTreeDown(Kivo& k) {
  if (!k.tree().HasSelection()) return Next::kLoopHead;
  TreePage(k.main_screen(), k.tree(), kMoveDown);
  return ReloadFilesAndSave(k);
}

Next GoTreeHome(Kivo& k) {
  return TreeHome(k.main_screen(), k.tree()) ? ReloadFilesAndSave(k) : Next::kLoopHead;
}

Next GoTreeEnd(Kivo& k) { return TreeEnd(k.main_screen(), k.tree()) ? ReloadFilesAndSave(k) : Next::kLoopHead; }

Next GoPreviousDrive(Kivo& k) {
  return SelectPreviousDrive(k.main_screen(), k.tree()) ? ReloadFilesAndSave(k) : Next::kLoopHead;
}

Next GoNextDrive(Kivo& k) {
  return SelectNextDrive(k.main_screen(), k.tree()) ? ReloadFilesAndSave(k) : Next::kLoopHead;
}

Next RescanDrive(Kivo& k) {
  TreeState& state = k.tree();
  if (!state.HasSelection()) return Next::kLoopHead;
  MainScreen& main = k.main_screen();
  DosFileSystem& fs = k.host().fs;
  // The new tree file replaces the old one only once it is wholly written.
  const std::string drive = state.tree.DriveOf(state.tree_selection);

  main.DrawTreePane();
  const auto problems = LoadDriveTrees(main, fs, k.host().clock, state, k.options().tail, k.TreeLoadFor(true, drive));
  if (k.quit_in_scan() || k.QuitRequested()) return Next::kExit;
  std::vector<TreeProblem> own;
  for (const TreeProblem& p : problems)
    if (p.drive == drive) own.push_back(p);
  ShowTreeProblems(k, own);
  main.DrawTreePane();
  BuildTreeDisplay(main, state);
  MoveTreeSelection(main, state, 0, 1);
  PaintFirstEntryBar(main, state);
  if (!k.LoadFileList(true)) return Next::kDispatchPending;
  k.UpdateStatusLine();
  k.files().selected_entry = 1;
  k.files().MoveFileSelection(FilesWindow::kReset);
  main.SaveMainScreen();
  state.output.output_path_locked = false;
  return Next::kLoopHead;
}

Next ToggleOutputPathLock(Kivo& k) {
  LockOutputPath(k.main_screen(), k.tree(), k.host().fs);
  return Next::kStatusEntry;
}

Next OpenHelp(Kivo& k) {
  ShowHelp(k.main_screen(), k.tree().help, k.loop().help_shown);
  k.loop().help_shown = true;
  return Next::kLoopHead;
}

Next CloseHelp(Kivo& k) {
  k.main_screen().RestoreMainScreen();
  k.loop().help_shown = false;
  k.loop().pending_key.reset();
  return Next::kStatusEntry;
}

Next HelpKey(Kivo& k) {
  MoveHelpBar(k.main_screen(), k.tree().help, k.loop().scan_code);
  return Next::kLoopHead;
}

}  // namespace kivo
