#include "pure/dos_name.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace kivo::dosname {

namespace {

bool AllValid(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) { return IsValidChar(static_cast<unsigned char>(c)); });
}

// One part of an alias: blanks and dots dropped, letters upper-cased, other
// invalid characters (one per UTF-8 character) turned into "_", cut to max.
// Returns the number of characters written to out.
size_t AliasPart(std::string_view part, char* out, size_t max) {
  size_t size = 0;
  bool in_multibyte = false;
  for (const char ch : part) {
    if (size >= max) break;
    const auto c = static_cast<unsigned char>(ch);
    const bool continuation = c >= 0x80 && c < 0xC0;
    if (continuation && in_multibyte) continue;
    in_multibyte = c >= 0x80;
    if (c == ' ' || c == '.') continue;
    out[size++] = IsValidChar(c) ? Upper(ch) : '_';
  }
  return size;
}

void Append(ShortName& name, std::string_view text) {
  std::copy(text.begin(), text.end(), name.text.begin() + name.size);
  name.size = static_cast<uint8_t>(name.size + text.size());
}

// base (at most 6 characters), "~", the number (at most 7 digits) and the
// extension; the base gives up a character per digit past the first.
ShortName AliasWithNumber(std::string_view base, std::string_view ext, uint32_t number) {
  std::array<char, 10> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  const auto digit_count = static_cast<size_t>(end - digits.data());
  ShortName name;
  Append(name, base.substr(0, std::min(base.size(), 7 - digit_count)));
  Append(name, "~");
  Append(name, std::string_view(digits.data(), digit_count));
  if (!ext.empty()) {
    Append(name, ".");
    Append(name, ext);
  }
  return name;
}

// The base (at most 6 characters, "_" when nothing is left) and extension
// (at most 3) of a host name's aliases.
class AliasParts {
 public:
  explicit AliasParts(std::string_view name) {
    name.remove_prefix(std::min(name.find_first_not_of('.'), name.size()));
    const size_t dot = name.rfind('.');
    base_size_ = AliasPart(name.substr(0, dot), base_.data(), base_.size());
    ext_size_ = dot == std::string_view::npos ? 0 : AliasPart(name.substr(dot + 1), ext_.data(), ext_.size());
    if (base_size_ == 0) base_[base_size_++] = '_';
  }
  std::string_view base() const { return {base_.data(), base_size_}; }
  std::string_view ext() const { return {ext_.data(), ext_size_}; }

 private:
  std::array<char, 6> base_{};
  std::array<char, 3> ext_{};
  size_t base_size_ = 0, ext_size_ = 0;
};

}  // namespace

ShortNameMap::ShortNameMap(size_t max_keys) {
  size_t capacity = 16;
  while (capacity < max_keys * 2) capacity <<= 1;
  keys_.resize(capacity);
  values_.resize(capacity);
  mask_ = capacity - 1;
}

std::pair<uint32_t*, bool> ShortNameMap::Insert(std::string_view key, uint32_t value) {
  for (size_t i = HashShortName(key) & mask_;; i = (i + 1) & mask_) {
    ShortName& slot = keys_[i];
    if (slot.empty()) {
      Append(slot, key);
      values_[i] = value;
      return {&values_[i], true};
    }
    if (slot.view() == key) return {&values_[i], false};
  }
}

bool IsValidChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsValid83(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllValid(base)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= 3 && AllValid(ext);
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

uint32_t HashShortName(std::string_view text) {
  uint32_t h = 2166136261u;
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // The multiplications carry only upwards, so the low bits a table masks
  // would see little of the last characters; mix the high bits down.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

ShortName UpperShortName(std::string_view text) {
  ShortName name;
  if (text.size() > name.text.size()) return name;
  for (const char c : text) name.text[name.size++] = Upper(c);
  return name;
}

ShortName AliasOf(std::string_view host_name, uint32_t number) {
  const AliasParts parts(host_name);
  return AliasWithNumber(parts.base(), parts.ext(), number);
}

AliasMaker::AliasMaker(std::string_view host_name) {
  const AliasParts parts(host_name);
  std::copy(parts.base().begin(), parts.base().end(), base_.begin());
  std::copy(parts.ext().begin(), parts.ext().end(), ext_.begin());
  base_size_ = static_cast<uint8_t>(parts.base().size());
  ext_size_ = static_cast<uint8_t>(parts.ext().size());
}

ShortName AliasMaker::Numbered(uint32_t number) const {
  return AliasWithNumber({base_.data(), base_size_}, {ext_.data(), ext_size_}, number);
}

std::vector<ShortName> AssignShortNames(const std::vector<std::string_view>& host_names) {
  const size_t n = host_names.size();
  std::vector<ShortName> result(n);

  // Valid 8.3 names claim their upper-cased form; on a clash the name first
  // in byte order keeps it and the others join the names needing an alias.
  // The same map then holds every alias handed out.
  ShortNameMap taken(n);
  std::vector<uint32_t> need_alias;
  for (size_t i = 0; i < n; ++i) {
    const auto index = static_cast<uint32_t>(i);
    if (!IsValid83(host_names[i])) {
      need_alias.push_back(index);
      continue;
    }
    const auto [owner, inserted] = taken.Insert(UpperShortName(host_names[i]).view(), index);
    if (inserted) continue;
    uint32_t loser = index;
    if (host_names[i] < host_names[*owner]) std::swap(loser, *owner);
    need_alias.push_back(loser);
  }
  taken.ForEach([&](const ShortName& upper, uint32_t index) { result[index] = upper; });
  if (need_alias.empty()) return result;

  SortIndicesByName(need_alias, [&](uint32_t i) { return host_names[i]; });
  // Next number to try per (base, extension), so a run of similar names costs
  // one probe each rather than a count from ~1 every time.
  ShortNameMap next_number(need_alias.size());
  for (const uint32_t i : need_alias) {
    const AliasParts parts(host_names[i]);
    const std::string_view base_text = parts.base(), ext_text = parts.ext();
    ShortName group;
    Append(group, base_text);
    Append(group, ".");
    Append(group, ext_text);
    uint32_t& number = *next_number.Insert(group.view(), 1).first;
    for (number = std::max<uint32_t>(number, 1); number <= 9'999'999; ++number) {
      const ShortName alias = AliasWithNumber(base_text, ext_text, number);
      if (taken.Insert(alias.view(), i).second) {
        result[i] = alias;
        ++number;  // taken now: the next name of the group starts past it
        break;
      }
    }
  }
  return result;
}

namespace {

// Splits an 8.3 name or a pattern into its base and extension; "." and ".."
// are bases of their own.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
  if (name == "." || name == "..") return {name, {}};
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  const std::string_view ext = name.substr(dot + 1);
  return {name.substr(0, dot), ext.substr(0, ext.find('.'))};
}

void FillField(std::string_view part, char* field, size_t width, bool pattern) {
  for (size_t i = 0; i < width; ++i) {
    if (i >= part.size()) {
      field[i] = ' ';
    } else if (pattern && part[i] == '*') {
      std::fill(field + i, field + width, '?');
      return;
    } else {
      field[i] = Upper(part[i]);
    }
  }
}

}  // namespace

DosPattern::DosPattern(std::string_view pattern) {
  const auto [base, ext] = SplitName(pattern);
  FillField(base, fields_.data(), 8, true);
  FillField(ext, fields_.data() + 8, 3, true);
}

bool DosPattern::Matches(std::string_view dos_name) const {
  std::array<char, 11> name{};
  const auto [base, ext] = SplitName(dos_name);
  if (base.size() > 8 || ext.size() > 3) return false;
  FillField(base, name.data(), 8, false);
  FillField(ext, name.data() + 8, 3, false);
  for (size_t i = 0; i < name.size(); ++i) {
    if (fields_[i] != '?' && fields_[i] != name[i]) return false;
  }
  return true;
}

}  // namespace kivo::dosname
