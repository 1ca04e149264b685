#include "screen/window.h"

namespace kivo {
namespace {

struct FrameChars {
  char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

FrameChars CharsOf(int style) {
  switch (style) {
    case frame::kSingle: return {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
    case frame::kDouble: return {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};
    case frame::kDoubleVertical: return {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'};
    case frame::kDoubleHorizontal: return {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xBE'};
    default: return {' ', ' ', ' ', ' ', ' ', ' '};
  }
}

}  // namespace

void DrawWindow(Screen& screen, int top, int left, int bottom, int right, int style, int fg, int bg,
                int title_colour, std::string_view title) {
  screen.HideCursor();
  const FrameChars f = CharsOf(style == 0 ? frame::kBlank : style);
  const uint8_t frame_attr = MakeAttr(fg, bg);
  const size_t w = static_cast<size_t>(right - left + 1);

  std::string top_row = f.top_left + std::string(w, f.horizontal) + f.top_right;
  const std::string middle_row = f.vertical + std::string(w, ' ') + f.vertical;
  const std::string bottom_row = f.bottom_left + std::string(w, f.horizontal) + f.bottom_right;

  const bool show_title = !title.empty() && title.size() + 5 <= w + 2;
  if (show_title) {
    top_row[1] = '[';
    top_row.replace(2, title.size(), title);
    top_row[title.size() + 2] = ']';
  }

  screen.PrintAt(top_row, top - 1, left - 1, frame_attr);
  if (show_title) screen.PrintAt(title, top - 1, left + 1, MakeAttr(title_colour, bg));
  for (int r = top; r <= bottom; ++r) screen.PrintAt(middle_row, r, left - 1, frame_attr);
  screen.PrintAt(bottom_row, bottom + 1, left - 1, frame_attr);
}

void ShowMessageBox(Screen& screen, const ColourScheme& scheme, const MessageLines& lines) {
  screen.PaintBox(10, 12, 13, 14, scheme.message_shadow);
  DrawWindow(screen, 10, 14, 12, 69, frame::kDoubleHorizontal, scheme.message_frame.fg, scheme.message_frame.bg,
             scheme.message_title, lines.title);
  screen.PaintBox(14, 12, 14, 68, scheme.message_shadow);
  screen.PrintAt(lines.line2, 10, 17, scheme.message_text);
  screen.PrintAt(lines.line3, 12, 37, scheme.message_text);
}

void ShowMessageAndWait(Screen& screen, const ColourScheme& scheme, ModalLoop& loop, MessageLines lines) {
  constexpr size_t kLine2Width = 69 - 17 + 1, kLine3Width = 69 - 37 + 1;
  if (lines.line2.size() > kLine2Width) lines.line2.resize(kLine2Width);
  if (lines.line3.size() > kLine3Width) lines.line3.resize(kLine3Width);
  ShowMessageBox(screen, scheme, lines);
  loop.WaitKey(ModalOptions{.clock_runs = false});
}

}  // namespace kivo
