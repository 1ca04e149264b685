// Framed windows and the message box.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "screen/colour_scheme.h"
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

// The message box lines: 1 = title, 2 and 3 = text lines (index 0 unused).
using MessageLines = std::array<std::string, 4>;

// Draws the fixed message box (inside rows 10-12, columns 14-69) with its shadow.
void ShowMessageBox(Screen& screen, const ColourScheme& scheme, const MessageLines& lines);

}  // namespace kivo
