// Code page 437: the PC character set of every screen cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// Returns the Unicode code point shown for a code page 437 byte (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t ch);

// Returns the code page 437 byte for a code point, or '?' when the set lacks it.
uint8_t UnicodeToCp437(char32_t cp);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// The line-drawing shape a code page 437 byte shows, as a terminal's
// line-drawing set has it: single and double lines alike become the single
// line with the same arms; the three shades are the checker board.
enum class LineGlyph : uint8_t {
  kNone, kVLine, kHLine, kUlCorner, kUrCorner, kLlCorner, kLrCorner,
  kLTee, kRTee, kTTee, kBTee, kPlus, kCheckerBoard,
};
LineGlyph Cp437LineGlyph(uint8_t ch);

// The nearest printable ASCII character to a code page 437 glyph (32-126;
// 0 and 255 are blanks): the letter without its accent, '*' for the small
// symbols, '#' for the blocks; box drawing gives '|', '-' and '+'.
char Cp437ToAscii(uint8_t ch);

// Converts code page 437 bytes to UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Converts UTF-8 text to code page 437, character by character ("?" where
// the set lacks a character or the input is not valid UTF-8).
std::string Utf8ToCp437(std::string_view text);

}  // namespace kivo
