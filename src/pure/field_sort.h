// Sorting entries by a fixed 12-byte field (a name padded with blanks, as
// the Files window and the archive window show names), fast for a million.
#pragma once

#include <cstdint>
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
};

// The key of a field of up to 12 bytes; a shorter one counts as padded with blanks.
FieldKey FieldKeyOf(std::string_view field, uint32_t index);

// Sorts the keys by their fields in unsigned byte order; keys of equal
// fields keep the order they were given in. A radix sort from the last
// byte, leaving out the passes over bytes every field shares.
void SortFieldKeys(std::vector<FieldKey>& keys);

}  // namespace kivo
