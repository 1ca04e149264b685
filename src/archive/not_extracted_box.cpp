/*
 * Shows a paged list of refused members in a modal box. The constructor fixes the page size from
 * the screen height and the number of rows, Draw paints the frame once, and HandleKey then moves
 * first_ and has Show repaint only the rows and the count line. The box keeps references to the
 * rows and the screen, so both must outlive it.
 */
#include "archive/not_extracted_box.h"

#include <algorithm>

#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr int kTop = 7, kLeft = 7, kRight = 75;
constexpr size_t kWidth = kRight - kLeft + 1;  // 69
constexpr size_t kNameWidth = 22;

class Box final : public ModalWindow {
 public:
  Box(MainScreen& main, const std::vector<NotExtracted>& rows)
      : screen_(main.screen()), scheme_(main.scheme()), rows_(rows) {
    // On a 25-row screen this is 25 - 5 - 7 = 13 list rows, which puts the count line at row 20.
    const int most = std::max(1, main.rows() - 5 - kTop);  // list rows above the count line
    page_ = static_cast<size_t>(std::min<int>(most, static_cast<int>(rows_.size())));
    bottom_ = kTop + static_cast<int>(page_);
  }

  void Draw() {
    // The shadow goes first, so that the window covers the part they share.
    screen_.PaintBox({kTop, kLeft - 2, bottom_ + 2, kLeft + 1}, scheme_.message_shadow);
    DrawWindow(screen_, {kTop, kLeft, bottom_, kRight}, {frame::kDouble, scheme_.message_frame, scheme_.message_title},
               "Not extracted:");
    screen_.PaintBox({bottom_ + 2, kLeft - 2, bottom_ + 2, kRight - 1}, scheme_.message_shadow);
    Show();
  }

  bool HandleKey(const Key& key) override {
    // Cannot wrap below zero, as page_ is at most the number of rows.
    const size_t last_first = rows_.size() - page_;
    size_t first = first_;
    if (key.extended() && rows_.size() > page_) {
      switch (key.scan) {
        case scan::kDown: first = std::min(first_ + 1, last_first); break;
        case scan::kUp: first = first_ > 0 ? first_ - 1 : 0; break;
        case scan::kPgDn: first = std::min(first_ + page_, last_first); break;
        // Compared before subtracting because the positions are unsigned.
        case scan::kPgUp: first = first_ > page_ ? first_ - page_ : 0; break;
        case scan::kHome: first = 0; break;
        case scan::kEnd: first = last_first; break;
        default: return true;
      }
      first_ = first;
      Show();
      return false;
    }
    // When all rows fit, the arrow keys end up here too and close the box.
    return true;
  }

 private:
  void Show() {
    for (size_t i = 0; i < page_; ++i) {
      screen_.PrintAt(NotExtractedRow(rows_[first_ + i]), kTop + static_cast<int>(i), kLeft, scheme_.message_text);
    }
    const std::string count = std::to_string(rows_.size()) + (rows_.size() == 1 ? " member" : " members");
    std::string line;
    if (rows_.size() <= page_) {
      line = " " + count + " not extracted.  Press any key to go on.";
    } else {
      // With 40 rows, 13 to a page and first_ at 13, this reads "14-26 of 40 members".
      line = " " + std::to_string(first_ + 1) + "-" + std::to_string(first_ + page_) + " of " + count +
             ".  PgUp PgDn: more, another key: on";
    }
    screen_.PrintAt(PadRight(line.substr(0, kWidth), kWidth), bottom_, kLeft, scheme_.message_text);
  }

  Screen& screen_;
  const ColourScheme& scheme_;
  const std::vector<NotExtracted>& rows_;
  size_t page_ = 1;
  size_t first_ = 0;
  int bottom_ = kTop + 1;
};

}  // namespace

std::string NotExtractedRow(const NotExtracted& row) {
  // The name and two blanks take 24 columns, leaving 45 for the reason.
  std::string text = PadRight(row.name.substr(0, kNameWidth), kNameWidth) + "  " + row.reason;
  return PadRight(text.substr(0, kWidth), kWidth);
}

void ShowNotExtracted(MainScreen& main, ModalLoop& loop, const std::vector<NotExtracted>& rows) {
  if (rows.empty()) return;
  Box box(main, rows);
  box.Draw();
  loop.Run(box, ModalOptions{.clock_runs = false, .flush_first = true});
}

}  // namespace kivo
