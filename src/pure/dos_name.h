// 8.3 names: which host names are already 8.3, the aliases of the other names
// of one directory, and DOS wildcard matching.
//
// Character rules:
// - Valid in an 8.3 name: letters (either case; shown upper-cased), digits and
//   ! # $ % & ' ( ) - @ ^ _ ` { } ~. Anything else (blank, + , ; = [ ] and
//   further dots, control characters, bytes of 128 and above) is not.
// - A valid 8.3 name is 1 to 8 valid characters, optionally followed by one
//   dot and 1 to 3 valid characters ("NAME." with an empty extension is not).
// - Alias of any other name: leading dots are dropped; the last remaining dot
//   starts the extension; blanks and dots are dropped from both parts; ASCII
//   letters are upper-cased; every other invalid character (a multi-byte UTF-8
//   character counts as one) becomes "_"; an empty base becomes "_". The alias
//   is the first 6 characters of the base, "~", a number, and the first 3
//   characters of the extension; from ~10 on the base gives up one character
//   per extra digit so the base part stays at most 8 characters.
#pragma once

#include <algorithm>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo::dosname {

// Whether the character may appear in an 8.3 name (letters of either case).
bool IsValidChar(unsigned char c);
// Whether name is a valid 8.3 name, compared without regard to case.
bool IsValid83(std::string_view name);
// ASCII upper case; other bytes unchanged.
constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ToUpper(std::string_view text);

// A DOS name held in place, at most 12 characters ("LONGFI~1.TXT"); empty
// for a name without one.
struct ShortName {
  std::array<char, 12> text{};
  uint8_t size = 0;
  std::string_view view() const { return {text.data(), size}; }
  bool empty() const { return size == 0; }
};
// text with ASCII letters upper-cased, as a short name; empty when longer than 12 characters.
ShortName UpperShortName(std::string_view text);
// A hash of a short name for open-addressing tables: any of its bits will do.
uint32_t HashShortName(std::string_view text);
// The alias of host_name numbered number (1 to 9,999,999): LONGFI~1.TXT.
ShortName AliasOf(std::string_view host_name, uint32_t number);
// The aliases of one host name, its base and extension worked out once:
// Numbered(n) is AliasOf(host_name, n).
class AliasMaker {
 public:
  explicit AliasMaker(std::string_view host_name);
  ShortName Numbered(uint32_t number) const;

 private:
  std::array<char, 6> base_{};
  std::array<char, 3> ext_{};
  uint8_t base_size_ = 0, ext_size_ = 0;
};
// Open addressing from short names to a 32-bit value, sized once for the
// most keys it will hold, so it never grows and value pointers stay valid.
class ShortNameMap {
 public:
  explicit ShortNameMap(size_t max_keys);
  // The value of key, set to value first when key is new; and whether it was new.
  std::pair<uint32_t*, bool> Insert(std::string_view key, uint32_t value);
  template <typename F>
  void ForEach(F&& f) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (!keys_[i].empty()) f(keys_[i], values_[i]);
    }
  }

 private:
  std::vector<ShortName> keys_;
  std::vector<uint32_t> values_;
  size_t mask_ = 0;
};

// The DOS names of the host names of one directory, in the order given:
// valid 8.3 names claim their upper-cased form first (the first in byte order
// wins a clash), then every other name gets an alias numbered in byte order of
// the host names. The result depends only on the set of names, not their
// order. An empty name marks a name no alias could be formed for (more than
// 9,999,999 names sharing a base), which is then not shown.
std::vector<ShortName> AssignShortNames(const std::vector<std::string_view>& host_names);

// Sorts indices into byte order of the names name_of gives them. Names mostly
// differ soon after what they all share ("IMG_0001.jpeg", "IMG_0002.jpeg"),
// so the eight bytes past the shared part, as one number, settle most
// comparisons; a shorter name counts as padded with zero bytes, which never
// puts two names out of order, and equal numbers fall back to the names.
template <typename NameOf>
void SortIndicesByName(std::vector<uint32_t>& indices, const NameOf& name_of) {
  if (indices.empty()) return;
  std::string_view shared = name_of(indices.front());
  for (const uint32_t i : indices) {
    const std::string_view name = name_of(i);
    shared = shared.substr(0, static_cast<size_t>(
                                  std::mismatch(shared.begin(), shared.end(), name.begin(), name.end()).first -
                                  shared.begin()));
  }
  struct Keyed {
    uint64_t key;
    uint32_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(indices.size());
  for (const uint32_t i : indices) {
    const std::string_view name = name_of(i);
    uint64_t key = 0;
    for (size_t k = shared.size(); k < shared.size() + 8; ++k) {
      key = (key << 8) | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
    }
    keyed.push_back(Keyed{key, i});
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    return a.key != b.key ? a.key < b.key : name_of(a.index) < name_of(b.index);
  });
  for (size_t j = 0; j < keyed.size(); ++j) indices[j] = keyed[j].index;
}

// A DOS search pattern such as "*.*", "*.", "A?C.TXT", matched the DOS way:
// the base (8) and extension (3) are filled out to fixed fields, "*" fills the
// rest of its field with "?" (characters after it are ignored), "?" matches
// any character or the end of the field. So "*." and "*" find only names
// without an extension, "*.*" finds every name. Case does not matter.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool Matches(std::string_view dos_name) const;

 private:
  std::array<char, 11> fields_{};
};

}  // namespace kivo::dosname
