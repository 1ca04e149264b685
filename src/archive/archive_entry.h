// One listed archive member and the table of one archive's members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pure/field_sort.h"

namespace kivo {

// The most members one archive listing holds; the readers stop there.
inline constexpr size_t kMaxArchiveEntries = 256;

// Width of a listing line.
inline constexpr size_t kListingLineWidth = 58;

// kLibarchive: the formats read through libarchive (tar in every
// compression, 7z, RAR, LHA, ISO 9660, cpio, xar, cab).
enum class ArchiveFormat : uint8_t { kZip, kArc, kLibarchive };

// What the archive says of a member's packed size.
enum class PackedSize : uint8_t {
  kKnown,     // `packed` holds it
  kInStream,  // the member lies inside one compressed stream (a tarball): it has none of its own
  kUnknown,   // the format keeps one, but the reader cannot tell it
};

// One member of an archive, as its directory describes it. The listing line
// is built from these fields (listing_line.h). Text is the type of its
// names: std::string for a member held on its own (ArchiveEntry),
// std::string_view for one read where it lies (EntryView: in an EntryTable,
// or in the bytes a reader is looking at).
template <class Text>
struct BasicArchiveEntry {
  ArchiveFormat format = ArchiveFormat::kZip;
  Text stored_name;  // the member's full name as stored in the archive, bytes unaltered
  // ZIP: the name the Unicode Path extra field gives (UTF-8), when its CRC
  // matches the stored name; empty otherwise. It is the member's name then.
  Text unicode_path;
  // The member's name (unicode_path, else stored_name) is UTF-8: ZIP flag bit
  // 11, a Unicode Path, or valid UTF-8 from a host whose names are not in a
  // DOS code page. Otherwise it is code page 437.
  bool utf8_name = false;
  // ZIP "version made by": the host system (0 MS-DOS, 3 Unix, 11 NTFS, ...)
  // and the external attributes (the Unix mode in the upper 16 bits from
  // hosts that keep one). 0 for ARC, whose names are DOS names. The formats
  // read through libarchive keep the member's Unix file type there too (a
  // hard link as a symbolic one: neither is extracted).
  uint8_t host_system = 0;
  uint32_t external_attributes = 0;
  uint64_t unpacked = 0;    // uncompressed size (ARC method 1: the packed size)
  uint64_t packed = 0;      // compressed size
  uint16_t method = 0;      // ZIP compression method, or ARC method (header version) byte
  uint16_t flags = 0;       // ZIP general purpose flags; 0 for ARC
  PackedSize packed_size = PackedSize::kKnown;
  Text method_name;         // kLibarchive: the method as the listing names it, at most 8 characters

  BasicArchiveEntry() = default;
  // A view of an owned member is made freely (as a std::string_view of a
  // std::string); an owned copy of a view only when asked for.
  template <class Other>
    requires(!std::is_same_v<Other, Text>)
  explicit(!std::is_same_v<Text, std::string_view>) BasicArchiveEntry(const BasicArchiveEntry<Other>& other)
      : format(other.format),
        stored_name(other.stored_name),
        unicode_path(other.unicode_path),
        utf8_name(other.utf8_name),
        host_system(other.host_system),
        external_attributes(other.external_attributes),
        unpacked(other.unpacked),
        packed(other.packed),
        method(other.method),
        flags(other.flags),
        packed_size(other.packed_size),
        method_name(other.method_name) {}

  // The member's own name: the Unicode Path when there is one, else the stored name.
  const Text& name() const { return unicode_path.empty() ? stored_name : unicode_path; }
};

using ArchiveEntry = BasicArchiveEntry<std::string>;
using EntryView = BasicArchiveEntry<std::string_view>;

// The members of one archive, kept compactly: a fixed 16-byte record of
// numbers for each, every name in one buffer, and the fields most members
// share (method, flags, host, attributes ...) once for each kind of member,
// so that a table of a hundred thousand members is a few allocations.
// Members are read as views (valid while the table lives and is not
// changed) and are in archive order until Reorder.
class EntryTable {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = EntryView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = EntryView;
    Iterator() = default;
    Iterator(const EntryTable* table, size_t at) : table_(table), at_(at) {}
    EntryView operator*() const { return (*table_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const EntryTable* table_ = nullptr;
    size_t at_ = 0;
  };

  EntryTable() = default;
  EntryTable(std::initializer_list<EntryView> entries);

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  // The i-th member, from 0, in the table's order.
  EntryView operator[](size_t i) const { return View(order_.empty() ? i : order_[i]); }
  // What ordering the members by name looks at, read without the rest: the
  // member's name (its Unicode Path, else its stored name), its format and
  // whether the name is UTF-8.
  struct NamedAs {
    std::string_view name;
    ArchiveFormat format;
    bool utf8_name;
  };
  NamedAs NameOf(size_t i) const {
    const size_t number = order_.empty() ? i : order_[i];
    const uint8_t bits = kinds_[records_[number].kind].bits;
    const Names names = NamesOf(number, bits);
    // Chosen part by part: a choice of whole views costs a trip through memory.
    const bool unicode = !names.unicode_path.empty();
    const char* data = unicode ? names.unicode_path.data() : names.stored.data();
    const size_t size = unicode ? names.unicode_path.size() : names.stored.size();
    return {std::string_view(data, size), static_cast<ArchiveFormat>(bits & 3), (bits & kUtf8Name) != 0};
  }
  EntryView front() const { return (*this)[0]; }
  EntryView back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // Room for this many members and bytes of names, so that a large table is
  // not copied as it grows.
  void reserve(size_t members, size_t name_bytes = 0);
  // Whether the table can take the member: its names, with all held
  // already, stay below 4 GiB, and it is fewer than 2^32 members.
  bool CanHold(const EntryView& entry) const {
    const uint64_t bytes = uint64_t{kSizesBytes} + entry.stored_name.size() + entry.unicode_path.size() +
                           entry.method_name.size();
    return records_.size() < kMaxMembers && bytes <= kMaxNameBytes - names_.size();
  }
  // Adds the member at the end, its names copied into the table. Pre: CanHold(entry).
  void push_back(const EntryView& entry) {
    if (entry.unpacked >= kWide || entry.packed >= kWide || !entry.unicode_path.empty() ||
        !entry.method_name.empty()) {
      PushOther(entry);
      return;
    }
    // The usual member, here as readers add them one after another: its
    // stored name alone (an append copes with a name of this very table),
    // sizes of 32 bits, most often of the kind of the member before it.
    WatchField(entry.stored_name, entry.format, entry.utf8_name);
    const Kind kind = KindOf(entry);
    if (kinds_.empty() || !(kinds_[last_kind_] == kind)) last_kind_ = KindNumber(kind);
    records_.push_back({static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(entry.unpacked),
                        static_cast<uint32_t>(entry.packed), last_kind_});
    names_ += entry.stored_name;
    if (!order_.empty()) order_.push_back(static_cast<uint32_t>(records_.size() - 1));
  }

  // What members of one kind share, as a reader gives it to PushUsual.
  struct Shared {
    ArchiveFormat format = ArchiveFormat::kZip;
    bool utf8_name = false;
    uint8_t host_system = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t external_attributes = 0;
  };
  // Adds the usual member the way push_back would, from the fields a
  // reader has at hand: its stored name alone (not one of this table's),
  // sizes of 32 bits below 0xFFFFFFFF, a known packed size. Pre:
  // CanHoldUsual(stored_name.size()).
  bool CanHoldUsual(size_t name_size) const {
    return records_.size() < kMaxMembers && name_size <= kMaxNameBytes - names_.size();
  }
  void PushUsual(std::string_view stored_name, const Shared& shared, uint32_t unpacked, uint32_t packed) {
    const Kind kind{shared.external_attributes, shared.method, shared.flags, shared.host_system,
                    static_cast<uint8_t>(static_cast<uint8_t>(shared.format) | (shared.utf8_name ? kUtf8Name : 0))};
    WatchField(stored_name, shared.format, shared.utf8_name);
    if (kinds_.empty() || !(kinds_[last_kind_] == kind)) last_kind_ = KindNumber(kind);
    records_.push_back({static_cast<uint32_t>(names_.size()), unpacked, packed, last_kind_});
    names_ += stored_name;
    if (!order_.empty()) order_.push_back(static_cast<uint32_t>(records_.size() - 1));
  }

  // Whether the members' name fields, as the listing shows and orders them
  // (12 bytes, blank-padded), rise strictly in the table's order, known from
  // the names as they were added (names whose bytes do not show as they are
  // count as not rising): such a table is in the listing's order already.
  bool NameFieldsRise() const { return fields_rise_ && order_.empty(); }

  // Puts the members in a new order: the i-th becomes the one that was the
  // from[i]-th. Only the order moves, never a record or a name. Pre: from
  // holds each of 0 .. size() - 1 once.
  void Reorder(std::vector<uint32_t> from);
  // Puts the members back in archive order.
  void ArchiveOrder() { order_.clear(); }

 private:
  // A member's names run from its record's `names` to the next member's
  // (the buffer's end for the last): the stored name alone, or with
  // kSizesAhead the sizes of the Unicode Path and of the method name (4
  // bytes each), then the stored name, the Unicode Path and the method name.
  // kWideSizes: a size does not fit in 32 bits, and `unpacked` tells where
  // the two are in wide_sizes_.
  struct Record {
    uint32_t names = 0;
    uint32_t unpacked = 0;
    uint32_t packed = 0;
    uint32_t kind = 0;  // its entry in kinds_
  };
  static_assert(sizeof(Record) == 16);
  // What members of one kind share.
  struct Kind {
    uint32_t external_attributes = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    uint8_t host_system = 0;
    uint8_t bits = 0;  // format (2 bits), kUtf8Name, packed_size (2 bits), kSizesAhead, kWideSizes
    uint16_t unused = 0;  // no padding: kinds compare as their bytes, a word at a time
    bool operator==(const Kind& other) const { return std::memcmp(this, &other, sizeof(Kind)) == 0; }
  };
  static_assert(std::has_unique_object_representations_v<Kind>);
  static constexpr uint8_t kUtf8Name = 1 << 2, kSizesAhead = 1 << 5, kWideSizes = 1 << 6;
  static constexpr unsigned kPackedSizeShift = 3;
  static constexpr size_t kSizesBytes = 8;
  static constexpr uint64_t kMaxNameBytes = 0xFFFFFFFF, kMaxMembers = 0xFFFFFFFF;
  static constexpr uint64_t kWide = 0xFFFFFFFF;  // sizes from here on are kept in wide_sizes_
  static constexpr size_t kKindCache = 64;

  // The names of the record-th member.
  struct Names {
    std::string_view stored, unicode_path, method;
  };
  Names NamesOf(size_t number, uint8_t bits) const {
    const Record& record = records_[number];
    const size_t end = number + 1 < records_.size() ? records_[number + 1].names : names_.size();
    const char* at = names_.data() + record.names;
    size_t stored = end - record.names, unicode = 0, method = 0;
    if ((bits & kSizesAhead) != 0) {
      uint32_t sizes[2];
      std::memcpy(sizes, at, sizeof sizes);
      unicode = sizes[0];
      method = sizes[1];
      at += kSizesBytes;
      stored -= kSizesBytes + unicode + method;
    }
    return {{at, stored}, {at + stored, unicode}, {at + stored + unicode, method}};
  }
  EntryView View(size_t number) const {
    const Record& record = records_[number];
    const Kind& kind = kinds_[record.kind];
    const Names names = NamesOf(number, kind.bits);
    EntryView view;
    view.format = static_cast<ArchiveFormat>(kind.bits & 3);
    view.stored_name = names.stored;
    view.unicode_path = names.unicode_path;
    view.method_name = names.method;
    view.utf8_name = (kind.bits & kUtf8Name) != 0;
    view.host_system = kind.host_system;
    view.external_attributes = kind.external_attributes;
    if ((kind.bits & kWideSizes) != 0) {
      view.unpacked = wide_sizes_[2 * size_t{record.unpacked}];
      view.packed = wide_sizes_[2 * size_t{record.unpacked} + 1];
    } else {
      view.unpacked = record.unpacked;
      view.packed = record.packed;
    }
    view.method = kind.method;
    view.flags = kind.flags;
    view.packed_size = static_cast<PackedSize>((kind.bits >> kPackedSizeShift) & 3);
    return view;
  }
  static Kind KindOf(const EntryView& entry) {
    return {entry.external_attributes, entry.method, entry.flags, entry.host_system,
            static_cast<uint8_t>(static_cast<uint8_t>(entry.format) | (entry.utf8_name ? kUtf8Name : 0) |
                                 static_cast<uint8_t>(entry.packed_size) << kPackedSizeShift)};
  }
  // The number of the kind in kinds_, added when the recent kinds do not hold it.
  uint32_t KindNumber(const Kind& kind);
  // Keeps fields_rise_ for a member added after the others.
  void WatchField(std::string_view name, ArchiveFormat format, bool utf8) {
    if (!fields_rise_) return;
    FieldKey key;
    // The formats read through libarchive show the name's last part.
    if (format == ArchiveFormat::kLibarchive || !PlainFieldKey(name, utf8, key) ||
        (!records_.empty() && !key.FieldAfter(last_field_))) {
      fields_rise_ = false;
      return;
    }
    // Field by field: a copy of the whole key would wait for the parts just written.
    last_field_.high = key.high;
    last_field_.low = key.low;
  }
  // Adds a member with a size past 32 bits, a Unicode Path or a method name.
  void PushOther(const EntryView& entry);

  std::vector<Record> records_;  // in archive order
  std::string names_;
  std::vector<Kind> kinds_;
  std::vector<uint32_t> recent_kinds_;  // kKindCache numbers in kinds_, by a hash of the kind
  uint32_t last_kind_ = 0;              // the kind of the member added last
  std::vector<uint64_t> wide_sizes_;    // unpacked and packed of the kWideSizes members
  std::vector<uint32_t> order_;         // the table's order as record numbers; empty: archive order
  bool fields_rise_ = true;             // NameFieldsRise, in archive order
  FieldKey last_field_;                 // the name field of the member added last
};

}  // namespace kivo
