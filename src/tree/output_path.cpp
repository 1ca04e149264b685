#include "tree/output_path.h"

#include "screen/text.h"
#include "tree/tree_window.h"

namespace kivo {
namespace {

// The lock step: the selected directory becomes the output path and, when
// it can be entered, the current drive and directory.
void LockSelected(MainScreen& main, TreeState& state, DosFileSystem& fs) {
  OutputPathState& out = state.output;
  out.OutputPath = state.TreeSelection;
  out.OutputPathLocked = true;
  MoveTreeSelection(main, state, 0, -1);
  const std::string& path = state.tree[out.OutputPath];
  fs.SelectDrive(path.substr(0, 2));
  std::string dir = path.substr(0, path.empty() ? 0 : path.size() - 1);
  if (dir.size() < 3) dir += '\\';
  if (fs.ChangeDir(dir) != 0) out.OutputPathLocked = false;
}

}  // namespace

void ShowOutputPathLine(MainScreen& main, const TreeState& state) {
  const OutputPathState& out = state.output;
  const std::string& path = out.OutputPathLocked ? state.tree[out.OutputPath] : state.Selected();
  main.screen().PrintAt(PadRight(path, 55), main.rows() - 7, 3, main.scheme().SelectionBar);
}

void LockOutputPath(MainScreen& main, TreeState& state, DosFileSystem& fs) {
  if (!state.HasSelection()) return;
  OutputPathState& out = state.output;
  if (out.OutputPathLocked && out.OutputPath == state.TreeSelection) {
    out.OutputPath = 0;
    out.OutputPathLocked = false;
    return;
  }
  LockSelected(main, state, fs);
}

void MakeSelectedDirCurrent(MainScreen& main, TreeState& state, DosFileSystem& fs) {
  if (!state.HasSelection()) return;
  LockSelected(main, state, fs);
  state.output.OutputPathLocked = false;
}

}  // namespace kivo
