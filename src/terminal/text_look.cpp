#include "terminal/text_look.h"

#include <array>
#include <cstddef>

namespace kivo {
namespace {

// PC colour order (black blue green cyan red magenta brown grey) to ANSI
// order (black red green yellow blue magenta cyan white).
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TextLook LookOf(uint8_t attr, int colours) {
  TextLook look;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool bright_bg = (attr & 0x80) != 0;
  if (colours >= 16) {
    look.fg = kAnsiOf[static_cast<size_t>(fg & 7)] + (fg & 8);
    look.bg = kAnsiOf[static_cast<size_t>(bg)] + (bright_bg ? 8 : 0);
  } else if (colours >= 8) {
    look.fg = kAnsiOf[static_cast<size_t>(fg & 7)];
    look.bg = kAnsiOf[static_cast<size_t>(bg)];
    look.bold = (fg & 8) != 0;
  } else {
    look.reverse = bg != 0;
    look.bold = (fg & 8) != 0;
    look.underline = (attr & 0x77) == 0x01;
  }
  return look;
}

}  // namespace kivo
