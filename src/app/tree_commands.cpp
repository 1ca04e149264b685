#include "app/tree_commands.h"

#include "app/kivo.h"
#include "screen/window.h"
#include "tree/output_path.h"

namespace kivo {
namespace {

// The end of a multi-line move: the Files window for the new selection, then
// a fresh copy of the main screen. A key that abandons the load is handled next.
void ReloadFilesAndSave(Kivo& k) {
  if (k.LoadFiles(ListArea::kBlankFirst)) k.main_screen().SaveMainScreen();
}

}  // namespace

void DrawTreeProblem(Screen& screen, const ColourScheme& scheme, const TreeProblem& problem) {
  const auto text = TreeProblemText(problem);
  ShowMessageBox(screen, scheme, MessageLines{" Drive " + problem.drive + " ", text[0], text[1]});
}

void ShowTreeProblems(Kivo& k, const std::vector<TreeProblem>& problems) {
  Screen& screen = k.screen();
  const Rect area = k.main_screen().layout().main_area();
  for (const TreeProblem& problem : problems) {
    const std::vector<Cell> under = screen.SaveRect(area);
    DrawTreeProblem(screen, k.scheme(), problem);
    k.loop().Refresh();  // on the terminal even when a key is already waiting
    k.loop().WaitKey(ModalOptions{.clock_runs = false});
    screen.RestoreRect(under, area);
  }
}

void StepTree(Kivo& k, const Key& key) {
  TreeWindow& tree = k.tree_window();
  PaneState& panes = k.panes();
  if (key != Key::Extended(scan::kUp) && key != Key::Extended(scan::kDown)) {
    if (!k.loop().KeyWaiting()) panes.files_loaded = false;
    return;
  }
  // A cursor key waiting (a held key repeating) is one more step the same
  // way; any other key typed meanwhile waits for its turn.
  do {
    if (key.scan == scan::kUp) {
      tree.StepUp();
    } else {
      tree.StepDown();
    }
  } while (k.loop().TakeWaitingKeyIf({Key::Extended(scan::kUp), Key::Extended(scan::kDown)}));
  panes.files_loaded = false;
}

void PageTreeUp(Kivo& k, const Key&) {
  if (!k.tree().HasSelection()) return;
  k.tree_window().PageUp();
  ReloadFilesAndSave(k);
}

void PageTreeDown(Kivo& k, const Key&) {
  if (!k.tree().HasSelection()) return;
  k.tree_window().PageDown();
  ReloadFilesAndSave(k);
}

void GoTreeHome(Kivo& k, const Key&) {
  if (k.tree_window().Home()) ReloadFilesAndSave(k);
}

void GoTreeEnd(Kivo& k, const Key&) {
  if (k.tree_window().End()) ReloadFilesAndSave(k);
}

void GoPreviousDrive(Kivo& k, const Key&) {
  if (k.tree_window().PreviousDrive()) ReloadFilesAndSave(k);
}

void GoNextDrive(Kivo& k, const Key&) {
  if (k.tree_window().NextDrive()) ReloadFilesAndSave(k);
}

void RescanDrive(Kivo& k, const Key&) {
  TreeState& state = k.tree();
  if (!state.HasSelection()) return;
  MainScreen& main = k.main_screen();
  // The new tree file replaces the old one only once it is wholly written.
  const std::string drive = state.dirs.DriveOf(state.selection());

  main.DrawTreePane();
  const auto problems =
      LoadDriveTrees(main, k.host().fs, k.loop().pace(), state, k.options().tail, k.TreeLoadFor(true, drive));
  // F10 or a request to quit during the scan: the program ends.
  if (k.quit_in_scan() || k.loop().QuitRequested()) {
    k.EndProgram();
    return;
  }
  std::vector<TreeProblem> own;
  for (const TreeProblem& p : problems)
    if (p.drive == drive) own.push_back(p);
  ShowTreeProblems(k, own);
  main.DrawTreePane();
  k.tree_window().ShowNewTree();
  if (!k.LoadFiles(ListArea::kBlankFirst)) return;
  k.UpdateStatusLine();
  k.files().Reset();
  main.SaveMainScreen();
  state.output.output_path_locked = false;
}

void ToggleOutputPathLock(Kivo& k, const Key&) { LockOutputPath(k.main_screen(), k.tree(), k.host().fs); }

void OpenHelp(Kivo& k, const Key&) {
  k.help().Show(k.panes().help_shown);
  k.panes().help_shown = true;
}

void CloseHelp(Kivo& k, const Key&) {
  k.main_screen().RestoreMainScreen();
  k.panes().help_shown = false;
}

void HelpKey(Kivo& k, const Key& key) { k.help().MoveBar(key); }

}  // namespace kivo
