/*
 * Moves a bar through a list and draws only the rows a move changes. The state lives in the
 * owner's ListBar, and the text comes from its ListRows. Steps look for a selectable entry and
 * hand it to MoveTo, which scrolls; page keys go to MoveTo under kSteps, or to ShowPage, which
 * draws a full page, under kWholePages. Both set the bar before drawing it last, over its plain
 * row.
 */
#include "screen/scrolling_list.h"

#include <algorithm>

namespace kivo {

ScrollingList::ScrollingList(Screen& screen, const Rect& area, ListRows& rows, ListBar& bar, ListRules rules)
    : screen_(screen), area_(area), rows_(rows), bar_(bar), rules_(rules) {}

void ScrollingList::Reset() { bar_ = ListBar{}; }

void ScrollingList::DrawPage() {
  const int first = bar_.first_shown();
  for (int r = 0; r < Rows() && first + r <= rows_.Count(); ++r) rows_.DrawRow(first + r, area_.top + r, false);
  RedrawBar();
}

void ScrollingList::RedrawBar() { rows_.DrawRow(bar_.entry, bar_screen_row(), true); }

bool ScrollingList::StepUp() {
  const int n = rows_.Count();
  if (n == 0) return false;
  int to = bar_.entry - 1;
  while (to >= 1 && !rows_.Selectable(to)) --to;
  if (to < 1) {
    if (!rules_.wraps) return false;
    // The search comes down from the end and stops at the bar's own entry, which means that no
    // other entry can be chosen.
    for (to = n; to > bar_.entry && !rows_.Selectable(to); --to) {
    }
    if (to == bar_.entry) return false;
  }
  MoveTo(to);
  return true;
}

bool ScrollingList::StepDown() {
  const int n = rows_.Count();
  if (n == 0) return false;
  int to = bar_.entry + 1;
  while (to <= n && !rows_.Selectable(to)) ++to;
  if (to > n && rules_.wraps) {
    for (to = 1; to < bar_.entry && !rows_.Selectable(to); ++to) {
    }
    // A full circle without a find is turned into "past the end", so it takes the same exit as a
    // list that does not wrap.
    if (to == bar_.entry) to = n + 1;
  }
  if (to > n) {
    if (rules_.redraw_bar_at_end) RedrawBar();
    return false;
  }
  MoveTo(to);
  return true;
}

void ScrollingList::PageUp() {
  const int n = rows_.Count();
  if (rules_.pages == ListRules::Pages::kSteps) return MoveTo(bar_.entry - PageSteps());
  if (n == 0) return;
  if (bar_.entry - Rows() < 1) return Home();
  ShowPage(bar_.entry - Rows(), 0, false);
}

void ScrollingList::PageDown() {
  const int n = rows_.Count();
  if (rules_.pages == ListRules::Pages::kSteps) return MoveTo(bar_.entry + PageSteps());
  if (n == 0) return;
  if (Rows() > n + 1) return End();
  // The jump counts from the bar's entry, not from the first row shown. With 25 entries and 10
  // rows, entry 1 goes to 11 and then 21, where the page has five blank rows and a further PgDn
  // does nothing.
  if (bar_.entry + Rows() >= n) return;  // the last page is shown
  ShowPage(bar_.entry + Rows(), 0, true);
}

void ScrollingList::Home() {
  if (rules_.pages == ListRules::Pages::kSteps) return MoveTo(1);
  if (rows_.Count() == 0) return;
  ShowPage(1, 0, false);
}

void ScrollingList::End() {
  const int n = rows_.Count();
  if (rules_.pages == ListRules::Pages::kSteps) return MoveTo(n);
  if (n == 0) return;
  // With 25 entries and 10 rows the bar lands on row 9 and the page starts at entry 16; with 4
  // entries it lands on row 3 and starts at 1.
  ShowPage(n, std::min(n, Rows()) - 1, false);
}

void ScrollingList::MoveTo(int entry) {
  const int n = rows_.Count();
  if (n == 0) return;
  const int to = std::clamp(entry, 1, n);
  if (to == bar_.entry) return;
  const ListBar from = bar_;
  // The bar moves as far as the area allows and the rest becomes scrolling. In 5 rows, going from
  // entry 7 on row 4 to entry 10 keeps row 4, and the first entry shown goes from 3 to 6, a scroll
  // of 3.
  const int row = std::clamp(from.row + (to - from.entry), 0, Rows() - 1);
  const int first = to - row;
  // This must come before the scroll: the bar's look would otherwise move with the row, and from
  // the top row its attribute would fill the blank lines.
  rows_.DrawRow(from.entry, bar_screen_row(), false);
  Scroll(first - from.first_shown());
  bar_ = {to, row};
  // Single steps would leave every row the bar passed over, and every row
  // that scrolled in, drawn plain: those still shown are drawn so now.
  const int lo = std::max(std::min(from.entry, to), first);
  const int hi = std::min(std::max(from.entry, to), first + Rows() - 1);
  for (int e = lo; e <= hi; ++e)
    if (e != to) rows_.DrawRow(e, area_.top + e - first, false);
  RedrawBar();
}

void ScrollingList::ShowPage(int entry, int row, bool blank_past_end) {
  bar_ = {entry, row};
  const int first = bar_.first_shown();
  for (int r = 0; r < Rows(); ++r)
    if (first + r <= rows_.Count() || blank_past_end) rows_.DrawRow(first + r, area_.top + r, false);
  RedrawBar();
}

void ScrollingList::Scroll(int lines) {
  if (lines == 0) return;
  // More lines than the area has blank it, as that many single lines would.
  if (lines > 0) screen_.ScrollUp(area_, std::min(lines, Rows()));
  if (lines < 0) screen_.ScrollDown(area_, std::min(-lines, Rows()));
  // Scrolling leaves the cursor at the area's top-left corner, so parking has to follow it.
  if (rules_.park_after_scroll) screen_.ParkCursor(*rules_.park_after_scroll);
}

}  // namespace kivo
