#include "pure/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace kivo {
namespace {

// Glyphs of the whole set; 0 is shown as a blank.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// (code point, byte) pairs of bytes 128..255 and the control-range glyphs, sorted by code point.
const std::array<std::pair<char32_t, uint8_t>, 160>& ReverseTable() {
  // Built once, on the first call; later calls share the same array.
  static const auto table = [] {
    std::array<std::pair<char32_t, uint8_t>, 160> t{};
    size_t n = 0;
    // Byte 0 is left out because it shows as U+0020, which must map back to byte 32. The entries
    // are 31 + 1 + 128 = 160, exactly the array's size.
    for (int b = 1; b < 32; ++b) t[n++] = {kCp437[b], static_cast<uint8_t>(b)};
    t[n++] = {kCp437[127], 127};
    for (int b = 128; b < 256; ++b) t[n++] = {kCp437[b], static_cast<uint8_t>(b)};
    // UnicodeToCp437 searches by halves, so the order by code point is essential.
    std::sort(t.begin(), t.begin() + static_cast<long>(n));
    return t;
  }();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t ch) { return kCp437[ch]; }

// Tees are named for the side they sit on: ├ (195) is kLTee and ┤ (180) is kRTee.
LineGlyph Cp437LineGlyph(uint8_t ch) {
  using G = LineGlyph;
  // 179-218, by the arms each glyph has (up, down, left, right).
  static constexpr std::array<G, 40> kBoxes = {
      G::kVLine,    G::kRTee,     G::kRTee,     G::kRTee,     G::kUrCorner, G::kUrCorner,  // 179 │ ┤ ╡ ╢ ╖ ╕
      G::kRTee,     G::kVLine,    G::kUrCorner, G::kLrCorner, G::kLrCorner, G::kLrCorner,  // 185 ╣ ║ ╗ ╝ ╜ ╛
      G::kUrCorner, G::kLlCorner, G::kBTee,     G::kTTee,     G::kLTee,     G::kHLine,     // 191 ┐ └ ┴ ┬ ├ ─
      G::kPlus,     G::kLTee,     G::kLTee,     G::kLlCorner, G::kUlCorner, G::kBTee,      // 197 ┼ ╞ ╟ ╚ ╔ ╩
      G::kTTee,     G::kLTee,     G::kHLine,    G::kPlus,     G::kBTee,     G::kBTee,      // 203 ╦ ╠ ═ ╬ ╧ ╨
      G::kTTee,     G::kTTee,     G::kLlCorner, G::kLlCorner, G::kUlCorner, G::kUlCorner,  // 209 ╤ ╥ ╙ ╘ ╒ ╓
      G::kPlus,     G::kPlus,     G::kLrCorner, G::kUlCorner,                              // 215 ╫ ╪ ┘ ┌
  };
  if (ch >= 176 && ch <= 178) return G::kCheckerBoard;
  // The table starts at byte 179, so 196 (─) reads entry 17, kHLine. The solid and half blocks,
  // 219-223, lie past its end and give kNone.
  if (ch >= 179 && ch <= 218) return kBoxes[ch - 179];
  return G::kNone;
}

char Cp437ToAscii(uint8_t ch) {
  // 1-31 and 127, then 128-255.
  static constexpr char kLow[] = "oo******oo*****>"  // ☺☻♥♦♣♠•◘○◙♂♀♪♫☼ and ► at 16
                                 "<|!PS-|^v><L-^v";  // ◄↕‼¶§▬↨↑↓→←∟↔▲▼
  static constexpr char kHigh[] =
      "CueaaaaceeeiiiAA"   // 128 ÇüéâäàåçêëèïîìÄÅ
      "EaAooouuyOUcLYPf"   // 144 ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
      "aiounNao?--//!<>"   // 160 áíóúñÑªº¿⌐¬½¼¡«»
      "###|++++++|+++++"   // 176 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
      "++++-++++++++-++"   // 192 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
      "+++++++++++#####"   // 208 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
      "aBGpSsutFOOd8fen"   // 224 αßΓπΣσµτΦΘΩδ∞φε∩
      "=+><()/~o..vn2# ";  // 240 ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and the no-break blank
  static_assert(sizeof kLow == 32 && sizeof kHigh == 129);
  if (ch == 0) return ' ';
  if (ch < 32) return kLow[ch - 1];
  // Must come before the last return, where 127 - 128 would index before the start of kHigh.
  if (ch == 127) return '^';  // ⌂
  if (ch < 127) return static_cast<char>(ch);
  return kHigh[ch - 128];
}

// ASCII, control codes included, keeps its value without a search. U+2302 and U+007F therefore
// both give byte 127.
uint8_t UnicodeToCp437(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  const auto& t = ReverseTable();
  // Pairing cp with byte 0, the lowest second value, makes the search stop at the first entry
  // whose code point is not below cp; the next line tells a match from a mere neighbour.
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{cp, 0});
  if (it != t.end() && it->first == cp) return it->second;
  return '?';
}

// The value is not checked, so the caller must pass a real code point. For example U+2502 (│)
// takes the three-byte branch and becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // Only a lower bound: accented letters take two bytes and box drawing three, so the string may
  // still grow.
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// Empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= 8) {
      // Eight characters of ASCII at a time, as most names are.
      uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      // Tests the top bit of all eight bytes at once, so the machine's byte order does not matter.
      // If one is set, the code below handles a single character and the loop then tries eight
      // bytes again.
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t cp = 0, least = 0;
    // least is the smallest code point that needs this length. A continuation byte in lead
    // position, or F8 and above, matches no form and is refused.
    if ((lead & 0xE0) == 0xC0) extra = 1, cp = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, cp = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, cp = lead & 0x07, least = 0x10000;
    else return false;
    // i + extra is the index of the last byte needed: E2 94 alone has extra 2 and size 2, so it is
    // refused before anything is read past the end.
    if (i + extra >= text.size()) return false;  // the sequence runs off the end
    for (size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Well-formed bits can still carry a forbidden value: C0 80 decodes to 0, below its least of
    // 80h, and is an overlong form.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // An extra of 4 marks a byte that cannot start a sequence; ok is then false and cp goes
    // unused.
    size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
    char32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    bool ok = extra < 4 && i + extra < text.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(text[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {  // a broken sequence: one '?' for its lead byte, then resynchronise
      out += '?';
      ++i;
      continue;
    }
    // Each decoded code point yields one byte, so a combining accent becomes a "?" of its own
    // after its letter.
    out += static_cast<char>(UnicodeToCp437(cp));
    i += extra + 1;
  }
  return out;
}

}  // namespace kivo
