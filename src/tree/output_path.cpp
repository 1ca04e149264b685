/*
 * Holds the output path as an index into the directory table plus a locked flag; while unlocked,
 * the path line and OutputDir use the selected directory instead. LockOutputPath and
 * MakeSelectedDirCurrent both go through LockSelected, which also changes the current drive and
 * directory; the latter then drops the lock.
 */
#include "tree/output_path.h"

#include "screen/text.h"

namespace kivo {
namespace {

// The lock step: the selected directory becomes the output path and, when
// it can be entered, the current drive and directory.
void LockSelected(MainScreen& main, TreeState& state, DosFileSystem& fs) {
  OutputPathState& out = state.output;
  out.output_path = state.selection();
  out.output_path_locked = true;
  ShowOutputPathLine(main, state);
  // The table returns a new string here; binding it to a const reference keeps it alive until the
  // function ends.
  const std::string& path = state.dirs[out.output_path];
  fs.SelectDrive(path.substr(0, 2));
  std::string dir = path.substr(0, path.empty() ? 0 : path.size() - 1);
  // "C:\DOS\" is entered as "C:\DOS", but the root, cut to "C:", needs its backslash back: a bare
  // "C:" means the drive's current directory in DOS.
  if (dir.size() < 3) dir += '\\';
  if (fs.ChangeDir(dir) != 0) out.output_path_locked = false;
}

}  // namespace

void ShowOutputPathLine(MainScreen& main, const TreeState& state) {
  const OutputPathState& out = state.output;
  const std::string& path = out.output_path_locked ? state.dirs[out.output_path] : state.Selected();
  main.screen().PrintAt(PadRight(path, ScreenLayout::kPaneTextWidth), main.layout().path_row(),
                        ScreenLayout::kTreeTextColumn, main.scheme().selection_bar);
}

void LockOutputPath(MainScreen& main, TreeState& state, DosFileSystem& fs) {
  if (!state.HasSelection()) return;
  OutputPathState& out = state.output;
  if (out.output_path_locked && out.output_path == state.selection()) {
    out.output_path = 0;
    out.output_path_locked = false;
    return;
  }
  LockSelected(main, state, fs);
}

std::string OutputDir(const TreeState& state) {
  return state.output.output_path_locked ? state.dirs[state.output.output_path] : state.Selected();
}

void MakeSelectedDirCurrent(MainScreen& main, TreeState& state, DosFileSystem& fs) {
  if (!state.HasSelection()) return;
  LockSelected(main, state, fs);
  state.output.output_path_locked = false;
}

}  // namespace kivo
