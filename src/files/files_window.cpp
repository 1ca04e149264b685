/*
 * Draws the file list and its selection bar, and turns key moves into scroller calls. Home, End
 * and the page moves go through MoveTo, which the scroller carries out; it keeps the position in
 * bar_, which selected() reads, and paints rows back through DrawRow. Drawing and tagging work on
 * the same list.
 */
#include "files/files_window.h"

namespace kivo {

FilesWindow::FilesWindow(MainScreen& main)
    : main_(main),
      scroller_(main.screen(), main.layout().file_list(), *this, bar_,
            ListRules{.pages = ListRules::Pages::kSteps,
                      .page_steps = main.layout().list_page_steps(),
                      .redraw_bar_at_end = true,
                      .wraps = false,
                      .park_after_scroll = main.layout().park()}) {}

void FilesWindow::ParkCursor() { main_.screen().ParkCursor(main_.layout().park()); }

void FilesWindow::DrawEntry(int entry, int row, uint8_t attr) {
  // Entry 0 is let through because DrawList uses it for the one-blank bar of an empty directory.
  if (entry < 0 || entry > list.file_count()) return;  // nothing loaded yet
  main_.screen().PrintAt(list.Line(entry), row, ScreenLayout::kListLeft, attr);
}

void FilesWindow::DrawRow(int entry, int screen_row, bool bar) {
  if (entry < 1) return;
  DrawEntry(entry, screen_row, bar ? main_.scheme().selection_bar : main_.scheme().normal_text);
}

void FilesWindow::Reset() {
  ParkCursor();
  scroller_.Reset();
}

void FilesWindow::StepUp() {
  ParkCursor();
  scroller_.StepUp();
}

void FilesWindow::StepDown() {
  ParkCursor();
  scroller_.StepDown();
}

void FilesWindow::MoveTo(int entry) {
  if (list.file_count() == 0 || entry == selected()) return;
  ParkCursor();
  scroller_.MoveTo(entry);
}

void FilesWindow::Home() { MoveTo(1); }

void FilesWindow::End() { MoveTo(list.file_count()); }

void FilesWindow::PageUp() {
  // The target is passed on unclamped: with a page step of 17, entry 5 asks for -12, and the
  // scroller stops at entry 1.
  if (selected() > 1) MoveTo(selected() - main_.layout().list_page_steps());
}

void FilesWindow::PageDown() {
  if (selected() < list.file_count()) MoveTo(selected() + main_.layout().list_page_steps());
}

void FilesWindow::WalkTagged(const std::function<void(int entry)>& act) {
  const int first = list.FirstTagged();
  if (first == 0) return;
  MoveTo(first);
  for (int i = selected(); i <= list.file_count(); ++i) {
    main_.SaveMainScreen();
    if (list.Tagged(i)) act(i);
    // Restored before the step, so the bar moves over the list and not over what act drew; the
    // next round then saves the moved bar.
    main_.RestoreMainScreen();
    StepDown();
  }
}

void FilesWindow::TagSelectedFile() {
  if (selected() < 1 || selected() > list.file_count()) return;
  // The flip itself draws nothing; the step after it repaints the line, on the last entry too.
  list.ToggleTag(selected());
  StepDown();
}

void FilesWindow::DrawList() {
  if (list.file_count() == 0) return;
  const uint8_t normal = main_.scheme().normal_text;
  const Rect area = scroller_.area();
  for (int i = 1; i <= list.file_count() && i <= area.height(); ++i) DrawEntry(i, area.top + i - 1, normal);
  // An empty directory highlights the empty entry 0: one blank, so the placeholder keeps the normal colour.
  DrawEntry(list.IsPlaceholder() ? 0 : 1, area.top, main_.scheme().selection_bar);
}

}  // namespace kivo
