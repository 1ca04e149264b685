#include "pure/field_sort.h"

#include <algorithm>
#include <array>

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

// The d-th digit of kBits bits from the field's last byte.
template <int kBits>
uint32_t Digit(const FieldKey& k, int d) {
  constexpr uint32_t kMask = (1u << kBits) - 1;
  constexpr int kLowDigits = 32 / kBits;
  if (d < kLowDigits) return (k.low >> (kBits * d)) & kMask;
  return static_cast<uint32_t>((k.high >> (kBits * (d - kLowDigits))) & kMask);
}

// One radix pass per digit of `bits` bits from the field's last byte,
// 96 / bits of them, leaving out the digits every field shares.
template <int kBits>
void RadixSort(std::vector<FieldKey>& keys) {
  constexpr uint32_t kDigits = 96 / kBits;
  constexpr size_t kValues = size_t{1} << kBits;
  std::vector<FieldKey> other(keys.size());
  std::vector<uint32_t> count(kValues + 1);
  for (uint32_t d = 0; d < kDigits; ++d) {
    std::fill(count.begin(), count.end(), 0);
    for (const FieldKey& k : keys) ++count[Digit<kBits>(k, static_cast<int>(d)) + 1];
    if (count[Digit<kBits>(keys.front(), static_cast<int>(d)) + 1] == keys.size()) continue;  // the same in every field
    for (size_t v = 1; v < count.size(); ++v) count[v] += count[v - 1];
    for (const FieldKey& k : keys) other[count[Digit<kBits>(k, static_cast<int>(d))]++] = k;
    keys.swap(other);
  }
}

// The same with bytes for digits, every byte's counts taken in one look at
// the keys, before the passes.
void ByteRadixSort(std::vector<FieldKey>& keys) {
  constexpr int kDigits = 12;
  std::vector<std::array<uint32_t, 257>> count(kDigits);
  for (auto& c : count) c.fill(0);
  for (const FieldKey& k : keys) {
    for (int d = 0; d < 4; ++d) ++count[static_cast<size_t>(d)][((k.low >> (8 * d)) & 0xFF) + 1];
    for (int d = 4; d < kDigits; ++d) ++count[static_cast<size_t>(d)][((k.high >> (8 * (d - 4))) & 0xFF) + 1];
  }
  std::vector<FieldKey> other;
  for (int d = 0; d < kDigits; ++d) {
    std::array<uint32_t, 257>& c = count[static_cast<size_t>(d)];
    if (c[Digit<8>(keys.front(), d) + 1] == keys.size()) continue;  // the same in every field
    if (other.empty()) other.resize(keys.size());
    for (size_t v = 1; v < c.size(); ++v) c[v] += c[v - 1];
    for (const FieldKey& k : keys) other[c[Digit<8>(k, d)]++] = k;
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
    ByteRadixSort(keys);
  }
}

}  // namespace kivo
