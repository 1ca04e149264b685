#include "files/files_window.h"

#include "screen/text.h"

namespace kivo {

FilesWindow::FilesWindow(MainScreen& main, size_t capacity)
    : main_(main),
      capacity_(capacity),
      scroller_(main.screen(), main.layout().file_list(), *this, bar_,
            ListRules{.pages = ListRules::Pages::kSteps,
                      .page_steps = main.layout().list_page_steps(),
                      .redraw_bar_at_end = true,
                      .wraps = false,
                      .park_after_scroll = main.layout().park()}) {}

void FilesWindow::ParkCursor() { main_.screen().ParkCursor(main_.layout().park()); }

void FilesWindow::DrawEntry(int entry, int row, uint8_t attr) {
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
  if (selected() > 1) MoveTo(selected() - main_.layout().list_page_steps());
}

void FilesWindow::PageDown() {
  if (selected() < list.file_count()) MoveTo(selected() + main_.layout().list_page_steps());
}

void FilesWindow::WalkTagged(const std::function<void(int entry)>& act, const std::function<bool()>& stop) {
  // The bar walks down a line at a time; over the entries between two tagged
  // ones nothing but the bar changes, so it moves there in one go, ending as
  // the single steps would, and a walk costs the tagged entries, not the list.
  int i = list.FirstTagged();
  if (i == 0) return;
  MoveTo(i);
  for (;;) {
    main_.SaveMainScreen();
    act(i);
    main_.RestoreMainScreen();
    StepDown();
    if (stop && stop()) return;
    const int next = list.NextTagged(i);
    if (next == 0) break;
    MoveTo(next);
    i = next;
  }
  if (i == list.file_count()) return;
  // On past the last tagged entry to the end of the list, as the steps go.
  MoveTo(list.file_count());
  main_.SaveMainScreen();
  StepDown();
}

void FilesWindow::TagSelectedFile() {
  if (selected() < 1 || selected() > list.file_count()) return;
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
  DrawLeftOutNotice();
}

std::string FilesWindow::LeftOutCount(size_t shown, size_t left_out) {
  if (left_out == 0) return "";
  constexpr size_t kWidth = ScreenLayout::kFilesRight - ScreenLayout::kFilesLeft + 1;
  const std::string of = GroupedNumber(shown) + " of " + GroupedNumber(shown + left_out);
  if (of.size() + 6 <= kWidth) return of + " files";
  if (of.size() <= kWidth) return of;
  return (std::to_string(shown) + "/" + std::to_string(shown + left_out)).substr(0, kWidth);
}

void FilesWindow::DrawLeftOutNotice() {
  // The pane as DrawWindow draws it, where no notice stands.
  Screen& screen = main_.screen();
  const ColourScheme& scheme = main_.scheme();
  const uint8_t frame = MakeAttr(scheme.pane_frame.fg, scheme.pane_frame.bg);
  const Rect pane = main_.layout().files_pane();
  const auto width = static_cast<size_t>(pane.width());
  const std::string count = LeftOutCount(static_cast<size_t>(list.file_count()), list.left_out());
  if (count.empty()) {
    screen.PrintAt(std::string(width, ' '), pane.top, pane.left, frame);
    screen.PrintAt(std::string(width, '\xCD'), pane.bottom + 1, pane.left, frame);
    return;
  }
  const size_t before = (width - count.size()) / 2;
  screen.PrintAt(std::string(before, ' '), pane.top, pane.left, frame);
  screen.PrintAt(count, pane.top, pane.left + static_cast<int>(before), scheme.normal_text);
  screen.PrintAt(std::string(width - before - count.size(), ' '), pane.top,
                 pane.left + static_cast<int>(before + count.size()), frame);
  // The caption stands bracketed in the bottom line, as the title does in the top one.
  std::string bottom(width, '\xCD');
  bottom.replace(0, kLeftOutCaption.size() + 2, "[" + std::string(kLeftOutCaption) + "]");
  screen.PrintAt(bottom, pane.bottom + 1, pane.left, frame);
  screen.PrintAt(kLeftOutCaption, pane.bottom + 1, pane.left + 1, MakeAttr(scheme.pane_title, scheme.pane_frame.bg));
}

}  // namespace kivo
