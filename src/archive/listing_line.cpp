#include "archive/listing_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <bit>
#include <cstdio>
#include <cstring>

#include "archive/arc_reader.h"
#include "archive/zip_reader.h"
#include "pure/cp437.h"
#include "pure/field_sort.h"
#include "screen/text.h"

namespace kivo {
namespace {

// Where the columns past the name begin in a line, and their widths.
constexpr size_t kNameWidth = 12, kUnpackedAt = 14, kMethodAt = 28, kPackedAt = 39, kSavingAt = 53;
constexpr size_t kSizeWidth = 10, kMethodWidth = 8, kSavingWidth = 4;

// A text of up to 40 characters made without the heap.
struct ShortText {
  char bytes[40];
  size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

// Writes the text into width columns from at, left-justified (as PadRight does).
void PutLeft(char* at, std::string_view text, size_t width) {
  const size_t n = std::min(text.size(), width);
  std::memcpy(at, text.data(), n);
  std::memset(at + n, ' ', width - n);
}

// Writes the text into width columns from at, right-justified (as RightJustify does).
void PutRight(char* at, std::string_view text, size_t width) {
  if (text.size() > width && !text.empty() && text.front() == ' ') text.remove_prefix(1);
  const size_t n = std::min(text.size(), width);
  std::memset(at, ' ', width - n);
  std::memcpy(at + width - n, text.data(), n);
}

// The number text of an unsigned value: a blank, then its digits.
ShortText NumberText(uint64_t value) {
  ShortText text;
  text.bytes[0] = ' ';
  text.size = static_cast<size_t>(std::to_chars(text.bytes + 1, text.bytes + sizeof text.bytes, value).ptr - text.bytes);
  return text;
}

std::string UnsignedNumberText(uint64_t value) { return std::string(NumberText(value).view()); }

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
ShortText SizeText(uint64_t bytes) {
  ShortText text = NumberText(bytes);
  constexpr const char* kUnits = "KMGTPE";
  for (unsigned u = 1; text.size > kSizeWidth + 1 && u <= 6; ++u) {
    const unsigned shift = 10 * u;
    const uint64_t rounded = (bytes >> shift) + ((bytes >> (shift - 1)) & 1);
    text = NumberText(rounded);
    text.bytes[text.size++] = kUnits[u - 1];
  }
  return text;
}

// The saving's number text and "%", before it is justified.
ShortText SavingText(uint64_t unpacked, uint64_t packed) {
  const double percent = SavingPercent(unpacked, packed);
  ShortText text;
  if (percent >= 0) text.bytes[text.size++] = ' ';
  char* const end = text.bytes + sizeof text.bytes - 1;  // room for the "%"
  // A saving is whole; one within 15 digits is its integer's digits (as
  // "%.0f" writes them), a larger one (a member that grew a billionfold
  // and more) is printed as the double it is.
  if (percent > -1e15 && percent < 1e15) {
    text.size = static_cast<size_t>(std::to_chars(text.bytes + text.size, end, static_cast<long long>(percent)).ptr -
                                    text.bytes);
  } else {
    const int n = std::snprintf(text.bytes + text.size, static_cast<size_t>(end - (text.bytes + text.size)), "%.0f",
                                percent);
    text.size += static_cast<size_t>(std::max(n, 0));
  }
  text.bytes[text.size++] = '%';
  return text;
}

// Writes the columns past the name into the line: each text in its field,
// blanks between them and to the end.
void PutColumns(char* line, std::string_view unpacked, std::string_view method, std::string_view packed,
                std::string_view saving) {
  std::memset(line + kNameWidth, ' ', kListingLineWidth - kNameWidth);
  PutRight(line + kUnpackedAt, unpacked, kSizeWidth);
  PutLeft(line + kMethodAt, method, kMethodWidth);
  PutRight(line + kPackedAt, packed, kSizeWidth);
  PutRight(line + kSavingAt, saving, kSavingWidth);
}

// The entry's columns past the name, written into its line: the method's
// name for its format; a packed size the archive does not give as "in
// stream" or "unknown", its saving as "n/a". Only the line's columns before
// `upto` are sure to be written (the texts of later ones are not made).
void PutEntryColumns(const EntryView& entry, char* line, size_t upto = kListingLineWidth) {
  const bool libarchive = entry.format == ArchiveFormat::kLibarchive;
  const ShortText unpacked = libarchive ? SizeText(entry.unpacked) : NumberText(entry.unpacked);
  if (upto <= kMethodAt) {
    std::memset(line + kNameWidth, ' ', kUnpackedAt - kNameWidth);
    PutRight(line + kUnpackedAt, unpacked.view(), kSizeWidth);
    return;
  }
  std::string_view method = entry.method_name.substr(0, kMethodWidth);
  if (entry.format == ArchiveFormat::kZip) method = ZipMethodName(entry.method);
  if (entry.format == ArchiveFormat::kArc) method = ArcMethodName(static_cast<uint8_t>(entry.method));
  if (!libarchive || entry.packed_size == PackedSize::kKnown) {
    const ShortText packed = libarchive ? SizeText(entry.packed) : NumberText(entry.packed);
    // The saving lies past column 48: the twelve columns from 36 do without it.
    const ShortText saving = upto > kPackedAt + kSizeWidth - 1 ? SavingText(entry.unpacked, entry.packed) : ShortText{};
    PutColumns(line, unpacked.view(), method, packed.view(), saving.view());
    return;
  }
  PutColumns(line, unpacked.view(), method, entry.packed_size == PackedSize::kInStream ? "in stream" : "unknown",
             "n/a");
}

std::string Line(std::string_view name, std::string_view unpacked, std::string_view method, std::string_view packed,
                 std::string_view saving) {
  std::string line(kListingLineWidth, ' ');
  PutLeft(line.data(), name, kNameWidth);
  PutColumns(line.data(), unpacked, method, packed, saving);
  return line;
}

// The key of the name field ShownNameField makes of a member with this
// name, format and character set, when its bytes show as they are
// (PlainFieldKey); false for the others.
bool PlainNameFieldKey(std::string_view name, ArchiveFormat format, bool utf8, FieldKey& key) {
  return PlainFieldKey(format == ArchiveFormat::kLibarchive ? OwnName(name) : name, utf8, key);
}

// Calls each(first, last) for every run of two or more keys alike in their
// field in keys[from, to).
template <class Each>
void ForEachAlike(const std::vector<FieldKey>& keys, size_t from, size_t to, const Each& each) {
  for (size_t run = from; run < to;) {
    size_t end = run + 1;
    while (end < to && keys[end].SameField(keys[run])) ++end;
    if (end - run > 1) each(run, end);
    run = end;
  }
}

// Few entries alike in their lines before column `at` are put in order
// with the rest of their lines written once for each, by insertion: by the
// rest of their lines, then by stored name, alike ones keeping their order.
constexpr size_t kFewAlike = 16;

void OrderFewAlike(const EntryTable& entries, std::vector<FieldKey>& order, size_t first, size_t last, size_t at) {
  struct Alike {
    FieldKey key;
    std::string_view stored_name;
    char line[kListingLineWidth];
  };
  Alike alike[kFewAlike];
  const size_t n = last - first;
  for (size_t k = 0; k < n; ++k) {
    const EntryView entry = entries[order[first + k].index];
    alike[k].key = order[first + k];
    alike[k].stored_name = entry.stored_name;
    PutEntryColumns(entry, alike[k].line);
  }
  const auto before = [at](const Alike& a, const Alike& b) {
    if (const int c = std::memcmp(a.line + at, b.line + at, kListingLineWidth - at); c != 0) return c < 0;
    return a.stored_name < b.stored_name;
  };
  for (size_t k = 1; k < n; ++k) {
    const Alike moving = alike[k];
    size_t j = k;
    for (; j > 0 && before(moving, alike[j - 1]); --j) alike[j] = alike[j - 1];
    alike[j] = moving;
  }
  for (size_t k = 0; k < n; ++k) order[first + k] = alike[k].key;
}

// Puts order[first, last), entries alike in their lines before column `at`,
// in the order of the rest of their lines, twelve columns at a time, then of
// their stored names; entries alike in all keep their order. Each round
// writes the columns past the name of the entries still alike, never a
// whole line of text.
void OrderAlike(const EntryTable& entries, std::vector<FieldKey>& order, size_t first, size_t last, size_t at) {
  if (at >= kListingLineWidth) {
    // std::string_view compares as unsigned bytes (char_traits<char>::compare is memcmp-like).
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(first),
                     order.begin() + static_cast<std::ptrdiff_t>(last), [&](const FieldKey& a, const FieldKey& b) {
                       return entries[a.index].stored_name < entries[b.index].stored_name;
                     });
    return;
  }
  if (last - first <= kFewAlike) {
    OrderFewAlike(entries, order, first, last, at);
    return;
  }
  std::vector<FieldKey> keys(last - first);
  char line[kListingLineWidth];
  const size_t width = std::min(kNameWidth, kListingLineWidth - at);
  for (size_t k = 0; k < keys.size(); ++k) {
    PutEntryColumns(entries[order[first + k].index], line, at + width);
    keys[k] = FieldKeyOf({line + at, width}, static_cast<uint32_t>(k));
  }
  if (!std::all_of(keys.begin(), keys.end(), [&](const FieldKey& k) { return k.SameField(keys.front()); })) {
    SortFieldKeys(keys);  // alike ones in the order they had
    std::vector<FieldKey> moved(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) moved[k] = order[first + keys[k].index];
    std::copy(moved.begin(), moved.end(), order.begin() + static_cast<std::ptrdiff_t>(first));
  }
  ForEachAlike(keys, 0, keys.size(), [&](size_t run, size_t end) {
    OrderAlike(entries, order, first + run, first + end, at + kNameWidth);
  });
}

// The key of the name field of a member.
FieldKey NameFieldKeyOf(const EntryView& entry, uint32_t index) {
  FieldKey key;
  key.index = index;
  if (PlainNameFieldKey(entry.name(), entry.format, entry.utf8_name, key)) return key;
  const std::array<char, 12> shown = ShownNameField(entry);
  return FieldKeyOf({shown.data(), shown.size()}, index);
}

// The same of the table's i-th member, its name read without the rest.
FieldKey NameFieldKey(const EntryTable& entries, size_t i) {
  FieldKey key;
  key.index = static_cast<uint32_t>(i);
  const EntryTable::NamedAs named = entries.NameOf(i);
  if (PlainNameFieldKey(named.name, named.format, named.utf8_name, key)) return key;
  return NameFieldKeyOf(entries[i], key.index);
}

// Of two members alike in their name fields, how the first compares with
// the second in the listing: by the rest of the line, then the stored name
// (below 0: it comes first; 0: alike in both).
int CompareRest(const EntryView& a, const EntryView& b) {
  char line_a[kListingLineWidth], line_b[kListingLineWidth];
  PutEntryColumns(a, line_a);
  PutEntryColumns(b, line_b);
  if (const int c = std::memcmp(line_a + kNameWidth, line_b + kNameWidth, kListingLineWidth - kNameWidth); c != 0) {
    return c;
  }
  return a.stored_name.compare(b.stored_name);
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
  return RightJustify(SavingText(unpacked, packed).view(), kSavingWidth);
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
  std::string line(kListingLineWidth, ' ');
  PutLeft(line.data(), ShownName(entry), kNameWidth);
  PutEntryColumns(entry, line.data());
  return line;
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
  // settles most of the order; only entries alike in it are ordered by the
  // rest of their lines, then their stored names, then archive order.
  entries.ArchiveOrder();
  const size_t n = entries.size();
  if (n < 2 || entries.NameFieldsRise()) return;  // in order, no two alike: told as the members were read
  // Many archives are stored in name order: one look tells, and then
  // nothing moves unless some name fields are alike.
  bool in_order = true, alike = false;
  FieldKey previous = NameFieldKey(entries, 0);
  for (size_t i = 1; i < n && in_order; ++i) {
    const FieldKey key = NameFieldKey(entries, i);
    in_order = key.high > previous.high || (key.high == previous.high && key.low >= previous.low);
    alike = alike || key.SameField(previous);
    previous = key;
  }
  if (in_order && !alike) return;

  std::vector<FieldKey> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = NameFieldKey(entries, i);
  if (!in_order) SortFieldKeys(order);  // equal fields in archive order
  ForEachAlike(order, 0, n, [&](size_t first, size_t last) { OrderAlike(entries, order, first, last, kNameWidth); });
  // Only the table's order moves: no record and no name is copied.
  std::vector<uint32_t> from(n);
  for (size_t i = 0; i < n; ++i) from[i] = order[i].index;
  entries.Reorder(std::move(from));
}

std::vector<ArchiveEntry> FirstAsListed(const EntryTable& entries, size_t count) {
  if (entries.NameFieldsRise()) {
    std::vector<ArchiveEntry> first;
    for (size_t i = 0; i < std::min(count, entries.size()); ++i) first.emplace_back(entries[i]);
    return first;
  }
  FirstListed first(count);
  for (const EntryView entry : entries) first.Add(entry);
  return first.Take();
}

FirstListed::FirstListed(size_t count) : count_(count) { kept_.reserve(count + 1); }

void FirstListed::Add(const EntryView& entry) {
  const FieldKey key = NameFieldKeyOf(entry, static_cast<uint32_t>(added_++));
  // Whether the new member comes before a kept one; alike in all, it came later.
  const auto before = [&](const Kept& kept) {
    if (!key.SameField(kept.key)) return kept.key.FieldAfter(key);
    return CompareRest(entry, kept.entry) < 0;
  };
  if (kept_.size() == count_ && (count_ == 0 || !before(kept_.back()))) return;
  size_t at = kept_.size();
  while (at > 0 && before(kept_[at - 1])) --at;
  kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(at), Kept{key, ArchiveEntry(entry)});
  if (kept_.size() > count_) kept_.pop_back();
}

std::vector<ArchiveEntry> FirstListed::Take() {
  std::vector<ArchiveEntry> first;
  first.reserve(kept_.size());
  for (Kept& kept : kept_) first.push_back(std::move(kept.entry));
  kept_.clear();
  return first;
}

std::vector<std::string> SortByListingLine(EntryTable& entries) {
  SortAsListed(entries);
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const auto& entry : entries) lines.push_back(ListingLine(entry));
  return lines;
}

}  // namespace kivo
