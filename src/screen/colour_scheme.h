// The attributes and colour numbers of every kind of text on the screen.
#pragma once

#include <cstdint>

namespace kivo {

struct ColourPair {
  int fg = 7, bg = 0;
};

struct ColourScheme {
  // Attribute bytes.
  uint8_t NormalText, ActiveTitle, SelectionBar, StatusText, TitleRow1, TitleRow2, DialogText, InputField, Shadow,
      MessageText, MessageShadow;
  // Colour numbers for DrawWindow.
  ColourPair PaneFrame, DialogFrame, MessageFrame;
  int PaneTitle, DialogTitle, MessageTitle;
};

// Returns the monochrome scheme when use_colour is false, else the colour
// scheme, with its bright-background values when ega_monitor is not 0.
ColourScheme MakeColourScheme(bool use_colour, int ega_monitor);

}  // namespace kivo
