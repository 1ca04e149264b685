// Framed windows and the message box.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "screen/colour_scheme.h"
#include "screen/modal.h"
#include "screen/screen.h"

namespace kivo {

namespace frame {
inline constexpr int kSingle = 1, kDouble = 2, kDoubleVertical = 3, kDoubleHorizontal = 4, kBlank = 5;
}

// Blanks the inner rectangle and draws a frame one cell outside it; a title
// of at most (width + 2) - 5 characters stands bracketed in the top line.
// Style 0 is treated as the blank frame 5. The cursor is hidden.
void DrawWindow(Screen& screen, int top, int left, int bottom, int right, int style, int fg, int bg,
                int title_colour, std::string_view title);

// The three lines of the message box: its title and two text lines.
struct MessageLines {
  std::string title;
  std::string line2;  // from column 17, up to 53 characters inside the frame
  std::string line3;  // from column 37, up to 33 characters
};

// Draws the fixed message box (inside rows 10-12, columns 14-69) with its shadow.
void ShowMessageBox(Screen& screen, const ColourScheme& scheme, const MessageLines& lines);

// Draws the message box with its lines cut to the box and waits for any key,
// the clock on the status line standing still. The caller puts back what it covers.
void ShowMessageAndWait(Screen& screen, const ColourScheme& scheme, ModalLoop& loop, MessageLines lines);

}  // namespace kivo
