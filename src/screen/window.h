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

// How a frame looks: its line style, its colours and its title's colour.
struct FrameLook {
  int style = frame::kSingle;
  ColourPair colours;
  int title_colour = 7;
};

// Blanks the inner rectangle and draws a frame one cell outside it; a title
// of at most (width + 2) - 5 characters stands bracketed in the top line.
// Style 0 is treated as the blank frame 5. The cursor is hidden.
void DrawWindow(Screen& screen, const Rect& inner, const FrameLook& look, std::string_view title);

// The three lines of the message box: its title and two text lines.
struct MessageLines {
  static constexpr size_t kLine2Width = 53;  // columns 17 to 69
  static constexpr size_t kLine3Width = 33;  // columns 37 to 69

  std::string title;
  std::string line2;  // from column 17, up to kLine2Width characters inside the frame
  std::string line3;  // from column 37, up to kLine3Width characters

  // The lines with each text cut to the box.
  static MessageLines Fitted(std::string_view title, std::string_view line2, std::string_view line3);
};

// Draws the fixed message box (inside rows 10-12, columns 14-69) with its shadow.
void ShowMessageBox(Screen& screen, const ColourScheme& scheme, const MessageLines& lines);

// Draws the message box with its lines cut to the box and waits for any key,
// the clock on the status line standing still. The caller puts back what it covers.
void ShowMessageAndWait(Screen& screen, const ColourScheme& scheme, ModalLoop& loop, const MessageLines& lines);

}  // namespace kivo
