// How an attribute byte looks on a terminal with a given number of colours.
#pragma once

#include <cstdint>

namespace kivo {

struct TextLook {
  int fg = -1, bg = -1;  // terminal colour numbers (ANSI order); -1 without colours
  bool bold = false, reverse = false, underline = false;
  bool operator==(const TextLook&) const = default;
};

// Returns the look of attr: with 16 or more colours the exact foreground and
// background (bit 7 a bright background); with 8, bright foregrounds as bold
// and bright backgrounds as their dark forms; with none, a light background
// as reverse video, a bright foreground as bold and 01h as underline.
TextLook LookOf(uint8_t attr, int colours);

}  // namespace kivo
