/*
 * Draws the tree pane and moves its bar, turning each stored path into an indented line only when
 * a row is painted. The moves work out a target entry and hand it to MoveTo, which passes it to
 * the scrolling list; the list calls back into DrawRow for the rows that change. The list and this
 * window share the bar in TreeState, so a move shows up in selection() without being copied back.
 * ShowNewTree has to run after the tree is loaded, as it paints its rows directly instead of
 * through the list.
 */
#include "tree/tree_window.h"

#include "screen/text.h"
#include "tree/output_path.h"

namespace kivo {
namespace {

constexpr int kPaneWidth = ScreenLayout::kPaneTextWidth;

ListRules TreeRules(const ScreenLayout& at) {
  return ListRules{.pages = ListRules::Pages::kSteps,
                   .page_steps = at.tree_page_steps(),
                   .redraw_bar_at_end = false,
                   .wraps = false,
                   .park_after_scroll = at.park()};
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
  // A line of nothing but blanks leaves an empty name and comes out as a full row of blanks.
  const size_t blanks = line.find_first_not_of(' ');
  const std::string_view name = line.substr(blanks == std::string_view::npos ? line.size() : blanks);
  if (name.size() >= width) return std::string(name.substr(0, width));
  // With 60 blanks before \UTIL the line is 65 long; the 5-character name keeps 50 blanks and ends
  // in column 55.
  return std::string(width - name.size(), ' ') + std::string(name);
}

TreeWindow::TreeWindow(MainScreen& main, TreeState& state)
    : main_(main), state_(state), list_(main.screen(), main.layout().tree_text(), *this, state.bar,
                                        TreeRules(main.layout())) {}

std::string TreeState::DisplayLine(int i) const { return TreeDisplayLine(dirs.View(i)); }

void TreeWindow::ShowNewTree() {
  // The display lines are formed as they are drawn: only the first screenful here.
  // The first screenful is written over the blank pane, each line as long as
  // it is; the blanks over the scan message are the only others.
  Screen& screen = main_.screen();
  const Rect pane = main_.layout().tree_text();
  const uint8_t normal = main_.scheme().normal_text;
  screen.PrintAt(std::string(kPaneWidth, ' '), pane.top + 1, pane.left, normal);
  for (int i = 1; i <= state_.dirs.count() && i <= pane.height(); ++i)
    screen.PrintAt(FitTreeLine(state_.DisplayLine(i)), pane.top + i - 1, pane.left, normal);

  // SelectFirst paints no row, so the bar is drawn over the plain first line afterwards.
  SelectFirst();
  if (state_.HasSelection())
    screen.PrintAt(FitTreeLine(state_.DisplayLine(1)), pane.top, pane.left, main_.scheme().selection_bar);
}

void TreeWindow::SelectFirst() {
  list_.Reset();
  ShowOutputPathLine(main_, state_);
}

void TreeWindow::DrawRow(int entry, int screen_row, bool bar) {
  if (entry < 1 || entry > Count()) return;
  const int left = ScreenLayout::kTreeTextColumn;
  if (bar) {
    const std::string text = state_.dirs[entry] + "*.*";
    main_.screen().PrintAt(std::string_view(text).substr(0, kPaneWidth), screen_row, left, main_.scheme().selection_bar);
  } else {
    // Padded to the full width so that the longer bar text, path and "*.*", is wiped when the bar
    // leaves the row.
    main_.screen().PrintAt(PadRight(FitTreeLine(state_.DisplayLine(entry)), kPaneWidth), screen_row, left,
                           main_.scheme().normal_text);
  }
}

void TreeWindow::MoveTo(int entry) {
  // Read before the move, because the list changes the same bar that selection() reads.
  const int before = state_.selection();
  list_.MoveTo(entry);
  if (state_.selection() != before) ShowOutputPathLine(main_, state_);
}

bool TreeWindow::StepUp() {
  if (state_.selection() <= 1) return false;
  MoveTo(state_.selection() - 1);
  return true;
}

bool TreeWindow::StepDown() {
  if (state_.selection() >= Count()) return false;
  MoveTo(state_.selection() + 1);
  return true;
}

// The target may fall below 1 (entry 5 less 11 steps is -6); MoveTo keeps it within the tree.
void TreeWindow::PageUp() { MoveTo(state_.selection() - main_.layout().tree_page_steps()); }

void TreeWindow::PageDown() { MoveTo(state_.selection() + main_.layout().tree_page_steps()); }

bool TreeWindow::Home() {
  if (state_.selection() <= 1) return false;
  main_.RestoreScreen(MainScreen::kBlankFiles);
  MoveTo(1);
  return true;
}

bool TreeWindow::End() {
  if (state_.selection() >= Count()) return false;
  main_.RestoreScreen(MainScreen::kBlankFiles);
  MoveTo(Count());
  return true;
}

bool TreeWindow::PreviousDrive() {
  if (state_.drives.count() < 2 || !state_.HasSelection() || state_.selection() == 1) return false;
  const std::string drive = state_.dirs.DriveOf(state_.selection());
  // Relies on the entries of a drive standing together: with C: at 1 to 3 and D: at 4 to 6, entry
  // 5 goes to 3, and entry 2 to 1.
  int to = state_.selection();
  while (to > 1 && state_.dirs.DriveOf(to) == drive) --to;
  MoveTo(to);
  return true;
}

bool TreeWindow::NextDrive() {
  if (state_.drives.count() < 2 || !state_.HasSelection() || state_.selection() == Count()) return false;
  const std::string drive = state_.dirs.DriveOf(state_.selection());
  // In the same tree entry 2 goes to 4, the first of D:, while entry 5 finds no further drive and
  // stops at 6.
  int to = state_.selection();
  while (to < Count() && state_.dirs.DriveOf(to) == drive) ++to;
  MoveTo(to);
  return true;
}

}  // namespace kivo
