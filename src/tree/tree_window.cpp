#include "tree/tree_window.h"

#include "screen/text.h"
#include "tree/output_path.h"

namespace kivo {
namespace {

constexpr int kPaneTop = ScreenLayout::kTreeTop, kPaneLeft = ScreenLayout::kTreeTextColumn;
constexpr int kPaneWidth = ScreenLayout::kPaneTextWidth, kPaneRight = kPaneLeft + kPaneWidth - 1;

int PaneBottom(const MainScreen& main) { return main.layout().tree_bottom(); }

void ParkCursor(MainScreen& main) {
  main.screen().SetCursor(main.layout().park_row(), ScreenLayout::kParkColumn);
  main.screen().HideCursor();
}

// One step; false when the selection is already at that end.
bool Step(MainScreen& main, TreeState& state, int direction) {
  const int before = state.tree_selection;
  MoveTreeSelection(main, state, direction, 0);
  return state.tree_selection != before;
}

}  // namespace

std::string TreeDisplayLine(std::string_view path) {
  std::string_view dir = path;
  if (!dir.empty() && dir.back() == '\\') dir.remove_suffix(1);
  const size_t last = dir.rfind('\\');
  if (last == std::string_view::npos) return std::string(dir);  // a root: its drive alone
  // The parent path (up to and including the backslash) less one character.
  return std::string(last, ' ') + std::string(dir.substr(last));
}

std::string FitTreeLine(std::string_view line) {
  const size_t width = kPaneWidth;
  if (line.size() <= width) return std::string(line);
  const size_t blanks = line.find_first_not_of(' ');
  const std::string_view name = line.substr(blanks == std::string_view::npos ? line.size() : blanks);
  if (name.size() >= width) return std::string(name.substr(0, width));
  return std::string(width - name.size(), ' ') + std::string(name);
}

std::string TreeState::DisplayLine(int i) const { return TreeDisplayLine(tree.View(i)); }

void BuildTreeDisplay(MainScreen& main, TreeState& state) {
  // The display lines are formed as they are drawn: only the first screenful here.
  Screen& screen = main.screen();
  const uint8_t normal = main.scheme().normal_text;
  screen.PrintAt(std::string(kPaneWidth, ' '), 5, kPaneLeft, normal);
  for (int i = 1; i <= state.tree.TreeCount() && i + 3 <= PaneBottom(main); ++i) {
    screen.PrintAt(FitTreeLine(state.DisplayLine(i)), i + 3, kPaneLeft, normal);
  }
}

void PaintFirstEntryBar(MainScreen& main, const TreeState& state) {
  if (!state.HasSelection()) return;
  main.screen().PrintAt(FitTreeLine(state.DisplayLine(1)), kPaneTop, kPaneLeft, main.scheme().selection_bar);
}

void MoveTreeSelection(MainScreen& main, TreeState& state, int direction, int entry) {
  if (entry == -1) {
    ShowOutputPathLine(main, state);
    return;
  }
  if (entry == 1) {
    state.tree_selection = 1;
    state.tree_bar_offset = 0;
    ShowOutputPathLine(main, state);
    return;
  }
  if (direction == kMoveUp && state.tree_selection <= 1) return;
  if (direction == kMoveDown && state.tree_selection >= state.tree.TreeCount()) return;
  if (direction != kMoveUp && direction != kMoveDown) return;

  Screen& screen = main.screen();
  const ColourScheme& scheme = main.scheme();
  const int bottom = PaneBottom(main);
  const int row = kPaneTop + state.tree_bar_offset;
  screen.PrintAt(std::string(kPaneWidth, ' '), row, kPaneLeft, scheme.normal_text);
  screen.PrintAt(FitTreeLine(state.DisplayLine(state.tree_selection)), row, kPaneLeft,
                 scheme.normal_text);

  const int delta = direction == kMoveDown ? 1 : -1;
  state.tree_bar_offset += delta;
  state.tree_selection += delta;
  if (kPaneTop + state.tree_bar_offset > bottom) {
    screen.ScrollUp(kPaneTop, kPaneLeft, bottom, kPaneRight, 1);
    ParkCursor(main);
    state.tree_bar_offset = main.layout().tree_page_steps();  // the last pane row
  } else if (state.tree_bar_offset < 0) {
    screen.ScrollDown(kPaneTop, kPaneLeft, bottom, kPaneRight, 1);
    ParkCursor(main);
    state.tree_bar_offset = 0;
  }

  const std::string bar = state.Selected() + "*.*";
  screen.PrintAt(std::string_view(bar).substr(0, kPaneWidth), kPaneTop + state.tree_bar_offset, kPaneLeft,
                 scheme.selection_bar);
  ShowOutputPathLine(main, state);
}

void TreePage(MainScreen& main, TreeState& state, int direction) {
  for (int i = 0; i < main.layout().tree_page_steps(); ++i) {
    if (!Step(main, state, direction)) break;
  }
}

bool TreeHome(MainScreen& main, TreeState& state) {
  if (state.tree_selection <= 1) return false;
  main.RestoreScreen(MainScreen::kBlankFiles);
  while (Step(main, state, kMoveUp)) {
  }
  return true;
}

bool TreeEnd(MainScreen& main, TreeState& state) {
  if (state.tree_selection >= state.tree.TreeCount()) return false;
  main.RestoreScreen(MainScreen::kBlankFiles);
  while (Step(main, state, kMoveDown)) {
  }
  return true;
}

bool SelectPreviousDrive(MainScreen& main, TreeState& state) {
  if (state.drives.DriveCount() < 2 || !state.HasSelection() || state.tree_selection == 1) return false;
  const std::string drive = state.tree.DriveOf(state.tree_selection);
  while (state.tree.DriveOf(state.tree_selection) == drive && state.tree_selection != 1) {
    if (!Step(main, state, kMoveUp)) break;
  }
  return true;
}

bool SelectNextDrive(MainScreen& main, TreeState& state) {
  if (state.drives.DriveCount() < 2 || !state.HasSelection() || state.tree_selection == state.tree.TreeCount())
    return false;
  const std::string drive = state.tree.DriveOf(state.tree_selection);
  while (state.tree.DriveOf(state.tree_selection) == drive && state.tree_selection != state.tree.TreeCount()) {
    if (!Step(main, state, kMoveDown)) break;
  }
  return true;
}

}  // namespace kivo
