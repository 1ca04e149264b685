#include "archive/listing_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

#include "archive/arc_reader.h"
#include "archive/zip_reader.h"
#include "pure/cp437.h"
#include "pure/field_sort.h"
#include "screen/text.h"

namespace kivo {
namespace {

std::string UnsignedNumberText(uint64_t value) {
  std::string text(1, ' ');
  text += std::to_string(value);
  return text;
}

// The largest integer not above x, in plain arithmetic (no maths library).
double Floor(double x) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52: from here on every double is whole
  if (!(x > -kWhole && x < kWhole)) return x;
  const double t = static_cast<double>(static_cast<long long>(x));
  return t > x ? t - 1 : t;
}

// Rounds to the nearest integer, exact halves to the even neighbour, whatever
// the floating-point environment says.
double RoundHalfEven(double x) {
  const double floor = Floor(x);
  const double rest = x - floor;
  if (rest > 0.5) return floor + 1;
  if (rest < 0.5) return floor;
  const bool even = Floor(floor / 2) * 2 == floor;  // halving a double is exact
  return even ? floor : floor + 1;
}

// A size in the ten columns of its field: the bytes, or past ten digits in
// KiB, MiB ... rounded ("10485760K"). Members of the libarchive formats can
// pass 9,999,999,999 bytes (disk images), and the first ten digits of such
// a size would read as a tenth of it.
std::string SizeText(uint64_t bytes) {
  std::string text = std::to_string(bytes);
  constexpr const char* kUnits = "KMGTPE";
  for (unsigned u = 1; text.size() > 10 && u <= 6; ++u) {
    const unsigned shift = 10 * u;
    const uint64_t rounded = (bytes >> shift) + ((bytes >> (shift - 1)) & 1);
    text = std::to_string(rounded) + kUnits[u - 1];
  }
  return " " + text;
}

std::string Line(std::string_view name, std::string_view unpacked, std::string_view method, std::string_view packed,
                 std::string_view saving) {
  std::string line = PadRight(name, 12);
  line += "  " + RightJustify(unpacked, 10);
  line += "    " + PadRight(method, 8);
  line += "   " + RightJustify(packed, 10);
  line += "    " + RightJustify(saving, 4);
  line.resize(kListingLineWidth, ' ');
  return line;
}

// The key of the name field ShownNameField makes of a member with this
// name, format and character set, taken from the name's bytes directly when
// they show as they are (no zero byte past the first, and in a UTF-8 name no
// byte past ASCII), as nearly every name does: the 12 bytes are looked at as
// two words. Nothing for the others.
std::optional<FieldKey> PlainNameFieldKey(std::string_view name, ArchiveFormat format, bool utf8, uint32_t index) {
  if (format == ArchiveFormat::kLibarchive) name = OwnName(name);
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
  if (zero || (utf8 && past_ascii)) return std::nullopt;
  FieldKey key;
  key.index = index;
  key.high = kLittle ? __builtin_bswap64(first) : first;
  key.low = kLittle ? __builtin_bswap32(last) : last;
  return key;
}

}  // namespace

std::string ListingName(std::string_view name) {
  if (name.size() > 1) {
    const size_t zero = name.find('\0', 1);
    if (zero != std::string_view::npos) name = name.substr(0, zero);
  }
  return std::string(name.substr(0, 12));
}

double SavingPercent(uint64_t unpacked, uint64_t packed) {
  if (unpacked == 0) return 0;
  // The difference is exact in integers; only the division is in floating point.
  const double diff = unpacked >= packed ? static_cast<double>(unpacked - packed)
                                         : -static_cast<double>(packed - unpacked);
  const double percent = RoundHalfEven(diff / static_cast<double>(unpacked) * 100.0);
  return percent == 0 ? 0.0 : percent;  // no "-0" from a tiny growth
}

std::string SavingField(uint64_t unpacked, uint64_t packed) {
  const double percent = SavingPercent(unpacked, packed);
  char digits[40];  // a saving is at least -(2^64 x 100), 22 digits
  std::snprintf(digits, sizeof digits, "%.0f", percent);
  std::string text(percent < 0 ? "" : " ");
  text += digits;
  text += '%';
  return RightJustify(text, 4);
}

std::string ListingLine(std::string_view name, uint64_t unpacked, std::string_view method, uint64_t packed) {
  return ListingLine(name, unpacked, method, UnsignedNumberText(packed), SavingField(unpacked, packed));
}

std::string ListingLine(std::string_view name, uint64_t unpacked, std::string_view method, std::string_view packed,
                        std::string_view saving) {
  return Line(name, UnsignedNumberText(unpacked), method, packed, saving);
}

std::string_view OwnName(std::string_view stored_name) {
  if (!stored_name.empty() && stored_name.back() == '/') stored_name.remove_suffix(1);
  const size_t slash = stored_name.rfind('/');
  return slash == std::string_view::npos ? stored_name : stored_name.substr(slash + 1);
}

std::string DisplayName(const EntryView& entry) {
  return entry.utf8_name ? Utf8ToCp437(entry.name()) : std::string(entry.name());
}

std::string ShownName(const EntryView& entry) {
  if (entry.format != ArchiveFormat::kLibarchive) return ListingName(DisplayName(entry));
  const std::string_view own = OwnName(entry.stored_name);
  return ListingName(entry.utf8_name ? Utf8ToCp437(own) : std::string(own));
}

std::string ListingLine(const EntryView& entry) {
  switch (entry.format) {
    case ArchiveFormat::kZip: return ListingLine(ShownName(entry), entry.unpacked, ZipMethodName(entry.method), entry.packed);
    case ArchiveFormat::kArc:
      return ListingLine(ShownName(entry), entry.unpacked, ArcMethodName(static_cast<uint8_t>(entry.method)),
                         entry.packed);
    case ArchiveFormat::kLibarchive: break;
  }
  const std::string_view method = entry.method_name.substr(0, 8);
  const std::string unpacked = SizeText(entry.unpacked);
  switch (entry.packed_size) {
    case PackedSize::kKnown:
      return Line(ShownName(entry), unpacked, method, SizeText(entry.packed), SavingField(entry.unpacked, entry.packed));
    case PackedSize::kInStream: return Line(ShownName(entry), unpacked, method, "in stream", "n/a");
    case PackedSize::kUnknown: break;
  }
  return Line(ShownName(entry), unpacked, method, "unknown", "n/a");
}

const char* ListingHeader(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kZip: return " --Filename--   Reg_Size      Method     ZIP_Size    Saved    Tagged ";
    case ArchiveFormat::kArc: return " --Filename--   Reg_Size      Method     Arc_Size    Saved    Tagged ";
    case ArchiveFormat::kLibarchive: break;
  }
  return " --Filename--   Reg_Size      Method       Packed    Saved    Tagged ";
}

std::array<char, 12> ShownNameField(const EntryView& entry) {
  std::array<char, 12> field;
  field.fill(' ');
  std::string_view name = entry.name();
  if (entry.format == ArchiveFormat::kLibarchive) name = OwnName(name);
  // As ShownName: the name in code page 437, cut before a zero byte past the
  // first character, its first 12 characters; without building strings.
  size_t n = 0, i = 0;
  while (n < field.size() && i < name.size()) {
    char c = name[i++];
    if (entry.utf8_name && static_cast<uint8_t>(c) >= 0x80) {
      const auto lead = static_cast<uint8_t>(c);
      const size_t extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
      char32_t cp = extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
      bool ok = extra < 4 && i - 1 + extra < name.size();
      for (size_t k = 0; ok && k < extra; ++k) {
        const auto b = static_cast<uint8_t>(name[i + k]);
        ok = (b & 0xC0) == 0x80;
        cp = (cp << 6) | (b & 0x3F);
      }
      if (ok) i += extra;
      c = ok ? static_cast<char>(UnicodeToCp437(cp)) : '?';
    }
    if (c == '\0' && n > 0) break;
    field[n++] = c;
  }
  return field;
}

void SortAsListed(EntryTable& entries) {
  // The name field, the line's first 12 bytes, as two big-endian numbers
  // settles most of the order; only entries alike in it have their whole
  // lines made and compared, then their stored names, then archive order.
  const size_t n = entries.size();
  if (n < 2) return;
  const auto key_of = [&entries](size_t i) {
    const auto index = static_cast<uint32_t>(i);
    const EntryTable::NamedAs named = entries.NameOf(i);
    if (const auto key = PlainNameFieldKey(named.name, named.format, named.utf8_name, index)) return *key;
    const std::array<char, 12> shown = ShownNameField(entries[i]);
    return FieldKeyOf({shown.data(), shown.size()}, index);
  };
  // Many archives are stored in name order: one look tells, and then
  // nothing moves unless some name fields are alike.
  bool in_order = true, alike = false;
  FieldKey last = key_of(0);
  for (size_t i = 1; i < n && in_order; ++i) {
    const FieldKey key = key_of(i);
    in_order = key.high > last.high || (key.high == last.high && key.low >= last.low);
    alike = alike || key.SameField(last);
    last = key;
  }
  if (in_order && !alike) return;

  std::vector<FieldKey> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = key_of(i);
  if (!in_order) SortFieldKeys(order);  // equal fields in archive order
  std::vector<std::string> lines;
  for (size_t run = 0; run < order.size();) {
    size_t end = run + 1;
    while (end < order.size() && order[end].SameField(order[run])) ++end;
    if (end - run > 1) {
      // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp-like).
      lines.clear();
      for (size_t k = run; k < end; ++k) lines.push_back(ListingLine(entries[order[k].index]));
      std::vector<size_t> at(end - run);
      std::iota(at.begin(), at.end(), size_t{0});
      std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
        if (const int c = lines[a].compare(lines[b]); c != 0) return c < 0;
        return entries[order[run + a].index].stored_name < entries[order[run + b].index].stored_name;
      });
      std::vector<FieldKey> sorted_run(end - run);
      for (size_t k = 0; k < at.size(); ++k) sorted_run[k] = order[run + at[k]];
      std::copy(sorted_run.begin(), sorted_run.end(), order.begin() + static_cast<std::ptrdiff_t>(run));
    }
    run = end;
  }
  // Only the table's order moves: no record and no name is copied.
  std::vector<uint32_t> from(n);
  for (size_t i = 0; i < n; ++i) from[i] = order[i].index;
  entries.Reorder(std::move(from));
}

std::vector<std::string> SortByListingLine(EntryTable& entries) {
  SortAsListed(entries);
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const auto& entry : entries) lines.push_back(ListingLine(entry));
  return lines;
}

}  // namespace kivo
