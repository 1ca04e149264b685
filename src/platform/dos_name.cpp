/*
 * Checks 8.3 names, gives long host names short aliases, and matches names against wildcard
 * patterns. AssignAliases first lets valid names claim their upper-cased form, then numbers the
 * rest around those claims, building each alias from AliasPart and AliasWithNumber. DosPattern
 * expands its pattern once into 11 blank-padded characters, 8 for the base and 3 for the
 * extension; Matches lays a name out the same way through SplitName and FillField and compares
 * position by position.
 */
#include "platform/dos_name.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace kivo::dosname {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllValid(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) { return IsValidChar(static_cast<unsigned char>(c)); });
}

// One part of an alias: blanks and dots dropped, letters upper-cased, other
// invalid characters (one per UTF-8 character) turned into "_", cut to max.
std::string AliasPart(std::string_view part, size_t max) {
  std::string out;
  bool in_multibyte = false;
  for (const char ch : part) {
    if (out.size() >= max) break;
    const auto c = static_cast<unsigned char>(ch);
    const bool continuation = c >= 0x80 && c < 0xC0;
    // Continuation bytes after a lead byte add nothing, so a two-byte letter becomes a single "_";
    // a stray one with no such byte before it gets its own "_".
    if (continuation && in_multibyte) continue;
    in_multibyte = c >= 0x80;
    if (c == ' ' || c == '.') continue;
    out += IsValidChar(c) ? Upper(ch) : '_';
  }
  return out;
}

std::string AliasWithNumber(const std::string& base, const std::string& ext, uint32_t number) {
  const std::string digits = std::to_string(number);  // at most 7 digits
  // Base, "~" and digits together stay within 8 characters: LONGNA with 1 gives LONGNA~1, with 10
  // it is cut to LONGN~10.
  std::string name(base, 0, std::min(base.size(), 7 - digits.size()));
  name.push_back('~');
  name.append(digits);
  if (!ext.empty()) name.append(1, '.').append(ext);
  return name;
}

}  // namespace

bool IsValidChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsValid83(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllValid(base)) return false;
  if (dot == std::string_view::npos) return true;
  // A second dot lands in ext and fails AllValid, since a dot is not a valid character; "A." fails
  // on the empty extension.
  const std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= 3 && AllValid(ext);
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::vector<std::string> AssignAliases(const std::vector<std::string_view>& host_names) {
  const size_t n = host_names.size();
  std::vector<std::string> result(n);

  // Valid 8.3 names claim their upper-cased form; on a clash the name first
  // in byte order keeps it and the others join the names needing an alias.
  std::unordered_map<std::string, size_t> claims;
  claims.reserve(n);
  std::vector<size_t> need_alias;
  for (size_t i = 0; i < n; ++i) {
    if (!IsValid83(host_names[i])) {
      need_alias.push_back(i);
      continue;
    }
    auto [it, inserted] = claims.try_emplace(ToUpper(host_names[i]), i);
    if (inserted) continue;
    size_t loser = i;
    // After the swap the claim belongs to i and loser holds the earlier owner, so exactly one of
    // the two goes on to need an alias.
    if (host_names[i] < host_names[it->second]) std::swap(loser, it->second);
    need_alias.push_back(loser);
  }
  for (auto& [upper, index] : claims) result[index] = upper;
  if (need_alias.empty()) return result;

  std::unordered_set<std::string> taken;
  taken.reserve(n);
  // Claimed names are taken before any number is tried: beside a host file LONGNA~1.TXT,
  // "longname1.txt" becomes LONGNA~2.TXT.
  for (auto& [upper, index] : claims) taken.insert(upper);

  // Numbers follow byte order, so the order in which distinct names are listed does not change
  // their aliases.
  std::sort(need_alias.begin(), need_alias.end(),
            [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
  // Next number to try per (base, extension), so a run of similar names costs
  // one probe each rather than a count from ~1 every time.
  std::unordered_map<std::string, uint32_t> next_number;
  for (const size_t i : need_alias) {
    std::string_view name = host_names[i];
    // Leading dots must not count as the extension's dot: ".profile" becomes PROFIL~1, and a name
    // of dots alone ends up with the base "_". The last remaining dot splits the name, so
    // "a.tar.gz" gives ATAR~1.GZ.
    name.remove_prefix(std::min(name.find_first_not_of('.'), name.size()));
    const size_t dot = name.rfind('.');
    std::string base = AliasPart(name.substr(0, dot), 6);
    const std::string ext = dot == std::string_view::npos ? std::string() : AliasPart(name.substr(dot + 1), 3);
    if (base.empty()) base.push_back('_');
    std::string group = base;
    group.append(1, '.').append(ext);
    uint32_t& number = next_number[group];
    // The set is still asked for each number, because groups can meet once bases are shortened:
    // ABCDEF and ABCDEG both give ABCDE~10. If no number is free, the result stays empty.
    for (number = std::max<uint32_t>(number, 1); number <= 9'999'999; ++number) {
      std::string alias = AliasWithNumber(base, ext, number);
      if (taken.insert(alias).second) {
        result[i] = std::move(alias);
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
  // FillField would silently cut longer parts, letting a name match on its first characters alone.
  if (base.size() > 8 || ext.size() > 3) return false;
  FillField(base, name.data(), 8, false);
  FillField(ext, name.data() + 8, 3, false);
  for (size_t i = 0; i < name.size(); ++i) {
    // A "?" also accepts the padding blank, so "A?" matches "A" as well as "AB".
    if (fields_[i] != '?' && fields_[i] != name[i]) return false;
  }
  return true;
}

}  // namespace kivo::dosname
