#include "pure/field_sort.h"

#include <algorithm>

namespace kivo {

FieldKey FieldKeyOf(std::string_view field, uint32_t index) {
  FieldKey key;
  key.index = index;
  for (size_t i = 0; i < 12; ++i) {
    const auto c = static_cast<unsigned char>(i < field.size() ? field[i] : ' ');
    if (i < 8) {
      key.high = (key.high << 8) | c;
    } else {
      key.low = (key.low << 8) | c;
    }
  }
  return key;
}

namespace {

// One radix pass per `bits` bits from the field's last byte: 96 / bits passes.
template <int kBits>
void RadixSort(std::vector<FieldKey>& keys) {
  constexpr uint32_t kMask = (1u << kBits) - 1;
  constexpr int kLowPasses = 32 / kBits, kPasses = 96 / kBits;
  const auto digit = [](const FieldKey& k, int pass) -> uint32_t {
    if (pass < kLowPasses) return (k.low >> (kBits * pass)) & kMask;
    return static_cast<uint32_t>((k.high >> (kBits * (pass - kLowPasses))) & kMask);
  };
  std::vector<FieldKey> other(keys.size());
  std::vector<uint32_t> count(size_t{kMask} + 2);
  for (int pass = 0; pass < kPasses; ++pass) {
    std::fill(count.begin(), count.end(), 0);
    for (const FieldKey& k : keys) ++count[digit(k, pass) + 1];
    if (count[digit(keys.front(), pass) + 1] == keys.size()) continue;  // the same in every field
    for (size_t d = 1; d < count.size(); ++d) count[d] += count[d - 1];
    for (const FieldKey& k : keys) other[count[digit(k, pass)]++] = k;
    keys.swap(other);
  }
}

}  // namespace

void SortFieldKeys(std::vector<FieldKey>& keys) {
  if (keys.size() < 2) return;
  // Two bytes a pass pays for its counts past a quarter of a million keys; one byte below.
  if (keys.size() >= 262'144) {
    RadixSort<16>(keys);
  } else {
    RadixSort<8>(keys);
  }
}

}  // namespace kivo
