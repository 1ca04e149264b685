// Sorting entries by a fixed 12-byte field (a name padded with blanks, as
// the Files window and the archive window show names), fast for a million.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kivo {

// The first 12 bytes of a field as two big-endian numbers, whose order is
// the unsigned byte order of the fields, and the entry the field belongs to.
struct FieldKey {
  uint64_t high = 0;  // bytes 0-7
  uint32_t low = 0;   // bytes 8-11
  uint32_t index = 0;
  bool SameField(const FieldKey& other) const { return high == other.high && low == other.low; }
  // Whether the field comes after the other's in unsigned byte order.
  bool FieldAfter(const FieldKey& other) const {
    return high > other.high || (high == other.high && low > other.low);
  }
};

// The key of a field of up to 12 bytes; a shorter one counts as padded with blanks.
FieldKey FieldKeyOf(std::string_view field, uint32_t index);

// The key of the field a name shows as, taken from the name's bytes
// directly when they show as they are, as nearly every name does: no zero
// byte past the first (a zero cuts the shown name there), and in a UTF-8
// name no byte past ASCII (those show converted). The 12 bytes are looked at
// as two words. False for the other names; key is then left as it was.
inline bool PlainFieldKey(std::string_view name, bool utf8, FieldKey& key) {
  char field[12];
  const char* bytes = name.data();
  if (name.size() < sizeof field) {
    std::memset(field, ' ', sizeof field);
    if (!name.empty()) std::memcpy(field, name.data(), name.size());
    bytes = field;
  }
  uint64_t first;
  uint32_t last;
  std::memcpy(&first, bytes, sizeof first);
  std::memcpy(&last, bytes + 8, sizeof last);
  constexpr bool kLittle = std::endian::native == std::endian::little;
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  constexpr uint64_t kFirstByte = kLittle ? 0xFFu : 0xFF00000000000000u;
  const auto has_zero = [](uint64_t word, uint64_t ones, uint64_t highs) {
    return ((word - ones) & ~word & highs) != 0;
  };
  // The blanks of a short name are no zeros, so all twelve bytes but the first are looked at.
  const bool zero =
      has_zero(first | kFirstByte, kOnes, kHighs) || has_zero(last, kOnes & 0xFFFFFFFFu, kHighs & 0xFFFFFFFFu);
  const bool past_ascii = ((first | last) & kHighs) != 0;
  if (zero || (utf8 && past_ascii)) return false;
  key.high = kLittle ? __builtin_bswap64(first) : first;
  key.low = kLittle ? __builtin_bswap32(last) : last;
  return true;
}

// Sorts the keys by their fields in unsigned byte order; keys of equal
// fields keep the order they were given in. A radix sort from the last
// byte, leaving out the passes over bytes every field shares.
void SortFieldKeys(std::vector<FieldKey>& keys);

}  // namespace kivo
