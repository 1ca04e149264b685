// A list shown in a rectangle of the screen, one entry per row, with a bar
// on one entry: the moves of the bar (step, page, home, end), scrolling the
// rows at the edges. The window that owns the list draws its rows; what the
// keys do at the ends and on the page keys are the rules it gives.
//
// No move does work that grows with the list: rows scroll by moving the
// cells of the area, and only the rows that change are drawn, at most one
// screenful.
#pragma once

#include <optional>

#include "pure/cell_grid.h"
#include "screen/screen.h"

namespace kivo {

// The entries of a list and how a row of it looks; the window implements it.
class ListRows {
 public:
  virtual ~ListRows() = default;
  // The entries are 1 to Count(); 0 for an empty list.
  virtual int Count() const = 0;
  // Draws entry on the screen row, plain or under the bar. The entry can be
  // past the end: a blank row of a whole page (ListRules::kWholePages), or
  // the bar of an empty list.
  virtual void DrawRow(int entry, int screen_row, bool bar) = 0;
  // Whether the bar may rest on the entry; the steps pass over the others.
  virtual bool Selectable(int /*entry*/) const { return true; }
};

// The entry under the bar and the bar's row.
// Invariant: 0 <= row < the list's rows, and entry - row >= 1 (the entry on
// the first row); while the list has entries, 1 <= entry <= Count().
struct ListBar {
  int entry = 1;  // the entry under the bar, from 1
  int row = 0;    // the bar's row below the list's first row
  int first_shown() const { return entry - row; }
  bool operator==(const ListBar&) const = default;
};

// A window's particular rules.
struct ListRules {
  enum class Pages {
    // PgUp, PgDn, Home and End end where that many single steps would: the
    // bar runs to the edge of the area and then the rows scroll under it.
    kSteps,
    // A page at a time with the bar on its first row; Home and End show the
    // first and last pages. PgDn on the last page does nothing, and shows
    // blank rows after the last entry otherwise.
    kWholePages,
  };
  Pages pages = Pages::kSteps;
  // kSteps: the steps of PgUp and PgDn; 0 for the rows less one.
  int page_steps = 0;
  // Down on the last entry draws the bar again in place (the row may have changed).
  bool redraw_bar_at_end = false;
  // Up on the first entry goes to the last and Down on the last to the first.
  bool wraps = false;
  // Where the hidden cursor goes after the rows have scrolled; nowhere when absent.
  std::optional<CursorAt> park_after_scroll;
};

class ScrollingList {
 public:
  // area: the rows the entries are shown on (and scroll in). The references
  // must outlive the list; bar is where the list keeps its state.
  ScrollingList(Screen& screen, const Rect& area, ListRows& rows, ListBar& bar, ListRules rules = {});

  const ListBar& bar() const { return bar_; }
  int entry() const { return bar_.entry; }
  const Rect& area() const { return area_; }
  // The screen row of the bar.
  int bar_screen_row() const { return area_.top + bar_.row; }

  // Entry 1 on the first row; nothing is drawn.
  void Reset();
  // Draws the entries from the first one shown down the rows (rows past the
  // end are left as they are), then the bar.
  void DrawPage();
  // Draws the bar's row again.
  void RedrawBar();

  // One step up or down to the next entry the bar may rest on; false when
  // there is none that way (and, unless the rules say otherwise, nothing is drawn).
  bool StepUp();
  bool StepDown();
  void PageUp();
  void PageDown();
  void Home();
  void End();
  // Moves the bar to the entry (kept within the list) as single steps would:
  // the bar runs to the edge of the area, then the rows scroll.
  void MoveTo(int entry);

 private:
  int Rows() const { return area_.height(); }
  int PageSteps() const { return rules_.page_steps > 0 ? rules_.page_steps : Rows() - 1; }
  // Puts the bar on entry at row and draws the whole page; entries past the
  // end are drawn (blank) only with blank_past_end.
  void ShowPage(int entry, int row, bool blank_past_end);
  void Scroll(int lines);

  Screen& screen_;
  Rect area_;
  ListRows& rows_;
  ListBar& bar_;
  ListRules rules_;
};

}  // namespace kivo
