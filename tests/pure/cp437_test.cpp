/*
 * Checks the mappings from code page 437 bytes to line glyphs and to plain ASCII, and the test for
 * well-formed UTF-8. Samples pin the glyphs; a sweep over all 256 bytes then holds the ASCII form
 * to the glyph of the same byte, so a change to one mapping has to be matched in the other. The
 * UTF-8 table stands apart from both.
 */
#include "pure/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

// Single, double and mixed lines share a glyph when their arms point the same way: 0xDA, 0xC9,
// 0xD5 and 0xD6 all give the upper left corner.
TEST(Cp437, LineGlyphsKeepTheArmsOfEachBoxCharacter) {
  using G = LineGlyph;
  struct Case {
    uint8_t ch;
    G glyph;
  };
  for (const Case c : {
           Case{0xB3, G::kVLine}, {0xBA, G::kVLine},        // │ ║
           {0xC4, G::kHLine}, {0xCD, G::kHLine},             // ─ ═
           {0xDA, G::kUlCorner}, {0xC9, G::kUlCorner}, {0xD5, G::kUlCorner}, {0xD6, G::kUlCorner},  // ┌ ╔ ╒ ╓
           {0xBF, G::kUrCorner}, {0xBB, G::kUrCorner}, {0xB7, G::kUrCorner}, {0xB8, G::kUrCorner},  // ┐ ╗ ╖ ╕
           {0xC0, G::kLlCorner}, {0xC8, G::kLlCorner}, {0xD3, G::kLlCorner}, {0xD4, G::kLlCorner},  // └ ╚ ╙ ╘
           {0xD9, G::kLrCorner}, {0xBC, G::kLrCorner}, {0xBD, G::kLrCorner}, {0xBE, G::kLrCorner},  // ┘ ╝ ╜ ╛
           {0xC3, G::kLTee}, {0xCC, G::kLTee}, {0xC6, G::kLTee}, {0xC7, G::kLTee},                  // ├ ╠ ╞ ╟
           {0xB4, G::kRTee}, {0xB9, G::kRTee}, {0xB5, G::kRTee}, {0xB6, G::kRTee},                  // ┤ ╣ ╡ ╢
           {0xC2, G::kTTee}, {0xCB, G::kTTee}, {0xD1, G::kTTee}, {0xD2, G::kTTee},                  // ┬ ╦ ╤ ╥
           {0xC1, G::kBTee}, {0xCA, G::kBTee}, {0xCF, G::kBTee}, {0xD0, G::kBTee},                  // ┴ ╩ ╧ ╨
           {0xC5, G::kPlus}, {0xCE, G::kPlus}, {0xD7, G::kPlus}, {0xD8, G::kPlus},                  // ┼ ╬ ╫ ╪
           {0xB0, G::kCheckerBoard}, {0xB2, G::kCheckerBoard},                                     // ░ ▓
           {0xAF, G::kNone}, {0xDB, G::kNone}, {'-', G::kNone}, {0xFB, G::kNone},                  // » █ - √
       }) {
    EXPECT_EQ(Cp437LineGlyph(c.ch), c.glyph) << int{c.ch};
  }
}

TEST(Cp437, EveryByteHasAPrintableAsciiStandIn) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const char a = Cp437ToAscii(static_cast<uint8_t>(b));
    EXPECT_TRUE(a >= 32 && a <= 126) << b;
    if (b >= 32 && b < 127) {
      EXPECT_EQ(a, b);
    }
    // The box characters agree with their line glyph.
    switch (Cp437LineGlyph(static_cast<uint8_t>(b))) {
      case LineGlyph::kNone: break;
      case LineGlyph::kVLine: EXPECT_EQ(a, '|') << b; break;
      case LineGlyph::kHLine: EXPECT_EQ(a, '-') << b; break;
      case LineGlyph::kCheckerBoard: EXPECT_EQ(a, '#') << b; break;
      // Corners, tees and the cross all end up here.
      default: EXPECT_EQ(a, '+') << b; break;
    }
  }
  const std::string accents = "\x80\x81\x82\x8E\x94\x99\x9A\xA4\xA5\xE1";  // Ç ü é Ä ö Ö Ü ñ Ñ ß
  std::string got;
  for (char c : accents) got += Cp437ToAscii(static_cast<uint8_t>(c));
  // One byte gives one character, which keeps columns aligned: 0x81 becomes "u", not "ue".
  EXPECT_EQ(got, "CueAoOUnNB");
  EXPECT_EQ(Cp437ToAscii(0), ' ');
  EXPECT_EQ(Cp437ToAscii(0xFF), ' ');
  EXPECT_EQ(Cp437ToAscii(0xFB), 'v');   // the tag mark √
  EXPECT_EQ(Cp437ToAscii(0x10), '>');   // ►
  EXPECT_EQ(Cp437ToAscii(0xDB), '#');   // █
  EXPECT_EQ(Cp437ToAscii(0xF8), 'o');   // °
}

TEST(Utf8, TellsWellFormedTextFromTheRest) {
  struct Case {
    // Literals such as "\xC3\xBC" "ber" are split because b and e are hex digits and would be read
    // as part of the escape.
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain.txt", true},
      {"\xC3\xBC" "ber", true},            // 2 bytes
      {"\xE2\x82\xAC", true},              // 3 bytes, the euro sign
      {"\xF0\x9F\x98\x80", true},          // 4 bytes
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF, the last
      {"\xFC" "ber", false},               // Latin-1
      {"\xC3", false},                     // cut short
      {"\xE2\x82", false},
      {"\x82", false},                     // a continuation alone
      {"\xC0\x80", false},                 // overlong NUL
      {"\xE0\x9F\xBF", false},             // overlong 3-byte
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},     // 5-byte form
      {"a\xC3(b", false},                  // a broken continuation
  };
  // Correct lead and continuation bits are not enough: F4 8F BF BF is U+10FFFF and passes, F4 90
  // 80 80 has the same shape but is U+110000 and fails.
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace kivo
