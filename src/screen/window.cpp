/*
 * Draws framed windows and the message box built on them, straight into the screen's cells.
 * DrawWindow takes the inside rectangle and puts the frame one cell outside it, blanking what was
 * there. ShowMessageAndWait cuts the lines to fit, draws the box and waits for a key; the box is
 * still in the cells on return, so putting back what it covered is left to the caller.
 */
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

void DrawWindow(Screen& screen, const Rect& inner, const FrameLook& look, std::string_view title) {
  // The cursor stays hidden afterwards; a caller that wants it must show it again.
  screen.HideCursor();
  // Style 0 is drawn as a blank frame, which still overwrites the border cells.
  const FrameChars f = CharsOf(look.style == 0 ? frame::kBlank : look.style);
  const uint8_t frame_attr = MakeAttr(look.colours.fg, look.colours.bg);
  const size_t w = static_cast<size_t>(inner.width());

  std::string top_row = f.top_left + std::string(w, f.horizontal) + f.top_right;
  const std::string middle_row = f.vertical + std::string(w, ' ') + f.vertical;
  const std::string bottom_row = f.bottom_left + std::string(w, f.horizontal) + f.bottom_right;

  // The corners, the brackets and at least one horizontal character must fit beside the title; a
  // longer title is left out whole, not cut. "Dir Files" in an inside width of 20 needs 14 of 22
  // cells, with its brackets at positions 1 and 11.
  const bool show_title = !title.empty() && title.size() + 5 <= w + 2;
  if (show_title) {
    top_row[1] = '[';
    top_row.replace(2, title.size(), title);
    top_row[title.size() + 2] = ']';
  }

  screen.PrintAt(top_row, inner.top - 1, inner.left - 1, frame_attr);
  // The title is printed again over the same cells, because PrintAt takes one attribute for a
  // whole text and the brackets keep the frame's.
  if (show_title) screen.PrintAt(title, inner.top - 1, inner.left + 1, MakeAttr(look.title_colour, look.colours.bg));
  for (int r = inner.top; r <= inner.bottom; ++r) screen.PrintAt(middle_row, r, inner.left - 1, frame_attr);
  screen.PrintAt(bottom_row, inner.bottom + 1, inner.left - 1, frame_attr);
}

// The title is passed on uncut, as DrawWindow drops one that is too wide; the other lines would
// run over the frame.
MessageLines MessageLines::Fitted(std::string_view title, std::string_view line2, std::string_view line3) {
  return {std::string(title), std::string(line2.substr(0, kLine2Width)), std::string(line3.substr(0, kLine3Width))};
}

void ShowMessageBox(Screen& screen, const ColourScheme& scheme, const MessageLines& lines) {
  // The frame starts at column 13, so column 12 is what remains of this shadow once the window is
  // drawn.
  screen.PaintBox({10, 12, 13, 14}, scheme.message_shadow);
  DrawWindow(screen, {10, 14, 12, 69}, {frame::kDoubleHorizontal, scheme.message_frame, scheme.message_title},
             lines.title);
  screen.PaintBox({14, 12, 14, 68}, scheme.message_shadow);
  screen.PrintAt(lines.line2, 10, 17, scheme.message_text);
  screen.PrintAt(lines.line3, 12, 37, scheme.message_text);
}

void ShowMessageAndWait(Screen& screen, const ColourScheme& scheme, ModalLoop& loop, const MessageLines& lines) {
  ShowMessageBox(screen, scheme, MessageLines::Fitted(lines.title, lines.line2, lines.line3));
  // The loop brings the terminal up to date before it waits, so no refresh is needed here. Keys
  // typed ahead are not dropped, so one of them can close the box.
  loop.WaitKey(ModalOptions{.clock_runs = false});
}

}  // namespace kivo
