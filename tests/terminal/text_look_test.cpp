#include "terminal/text_look.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo {
namespace {

struct Case {
  uint8_t attr;
  int colours;
  TextLook look;
};

TEST(TextLook, MapsAttributesForEachKindOfTerminal) {
  // ANSI numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  const std::vector<Case> cases = {
      {0x07, 256, {7, 0}},
      {0x1E, 256, {11, 4}},   // yellow on blue: PC 14 is bright brown
      {0x4F, 16, {15, 1}},    // bright white on red
      {0xE1, 256, {4, 11}},   // blue on bright yellow: bit 7 brightens the background
      {0x78, 16, {8, 7}},     // dark grey on light grey
      {0x30, 256, {0, 6}},    // black on cyan
      {0x5D, 16, {13, 5}},    // light magenta on magenta
      {0x1E, 8, {3, 4, true}},   // bright foreground as bold
      {0xE1, 8, {4, 3}},         // bright background shown dark
      {0x07, 0, {}},
      {0x70, 0, {-1, -1, false, true}},
      {0xF0, 0, {-1, -1, false, true}},
      {0x0F, 0, {-1, -1, true}},
      {0x01, 0, {-1, -1, false, false, true}},
      {0x09, 0, {-1, -1, true, false, true}},
  };
  for (const Case& c : cases) {
    const TextLook got = LookOf(c.attr, c.colours);
    EXPECT_EQ(got, c.look) << std::hex << "attr " << int{c.attr} << " colours " << std::dec << c.colours << ": got fg "
                           << got.fg << " bg " << got.bg << " bold " << got.bold << " reverse " << got.reverse;
  }
}

}  // namespace
}  // namespace kivo
