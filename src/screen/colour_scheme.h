// The attributes and colour numbers of every kind of text on the screen.
#pragma once

#include <cstdint>

namespace kivo {

struct ColourPair {
  int fg = 7, bg = 0;
};

struct ColourScheme {
  // Attribute bytes.
  uint8_t normal_text, active_title, selection_bar, status_text, title_row1, title_row2, dialog_text, input_field, shadow,
      message_text, message_shadow;
  // Colour numbers for DrawWindow.
  ColourPair pane_frame, dialog_frame, message_frame;
  int pane_title, dialog_title, message_title;
};

// Returns the monochrome scheme when use_colour is false, else the colour
// scheme, with its bright-background values when ega_monitor is not 0.
ColourScheme MakeColourScheme(bool use_colour, int ega_monitor);

}  // namespace kivo
