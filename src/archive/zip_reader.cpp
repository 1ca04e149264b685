// ZIP directory reader.
//
// Format summary (all numbers little-endian):
//   end record, 22 bytes, within the last 22 + 65,535 bytes of the file:
//     0 signature 50 4B 05 06, 4 disk, 6 directory's disk, 8 entries on this
//     disk, 10 total entries (2 bytes each), 12 directory size (4),
//     16 directory offset (4), 20 comment length (2), then the comment.
//   ZIP64 locator, 20 bytes just before the end record: 0 signature
//     50 4B 06 07, 4 disk, 8 offset of the ZIP64 end record (8), 16 disks.
//   ZIP64 end record, 56 bytes: 0 signature 50 4B 06 06, ..., 32 total
//     entries (8), 40 directory size (8), 48 directory offset (8).
//   central directory header, 46 bytes, then name, extra field, comment:
//     0 signature 50 4B 01 02, 4 version made by (high byte: the host
//     system), 8 flags (bit 11: UTF-8 name), 10 method,
//     12 time, 14 date (DOS format, 2 each), 16 CRC-32 (4),
//     20 compressed size (4), 24 uncompressed size (4), 28 name length,
//     30 extra length, 32 comment length (2 each), 38 external attributes
//     (4), 42 local header offset. Time, date and CRC are not read: the
//     listing shows none of them, and the extractors check the CRC.
//   extra field: blocks of id (2), length (2), data; id 1 (ZIP64) holds 8-byte
//     values for the header fields stored as FFFFFFFF: uncompressed size,
//     compressed size, local header offset, in that order. Id 7075 (Unicode
//     Path): version 1 (1), CRC-32 of the stored name (4), the name in UTF-8.
//
// Names: flagged UTF-8; else the Unicode Path when its CRC matches the name
// as stored; else, from a host whose names are in a DOS code page (MS-DOS,
// OS/2 HPFS, NTFS, VFAT), code page 437; from any other host (Unix, macOS,
// ...) the system's character set: UTF-8 where the bytes are valid UTF-8,
// else code page 437 as before.
#include "archive/zip_reader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/listing_line.h"
#include "archive/little_endian.h"
#include "pure/cp437.h"

namespace kivo {
namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kMaxComment = 65535;
constexpr uint64_t kCentralSize = 46;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kZip64EndSize = 56;
constexpr uint16_t kMax16 = 0xFFFF;
constexpr uint32_t kMax32 = 0xFFFFFFFF;
constexpr uint16_t kUtf8NameFlag = 1 << 11;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kUnicodePathId = 0x7075;
constexpr uint64_t kMostReserved = 1 << 20;  // members room is made for before any is read

// Where the directory is, as the end records tell it.
struct DirectoryPlace {
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
  uint64_t end = 0;  // where the directory should end: the first end record after it
};

// The archive read in large blocks into one buffer: the end records, then
// the central directory, each header looked at in place with its name and
// extra field; every byte is read from the archive once, whatever the
// number of headers.
class BlockReader {
 public:
  explicit BlockReader(const ByteSource& src) : src_(src) {}
  uint64_t size() const { return src_.size(); }

  // The n bytes at pos, in memory; nothing when the archive does not hold
  // them all. The bytes stay valid until the next call.
  const uint8_t* At(uint64_t pos, size_t n) {
    if (pos >= start_ && pos - start_ <= held_ && n <= held_ - (pos - start_)) return block_.get() + (pos - start_);
    const uint64_t size = src_.size();
    if (pos > size || n > size - pos) return nullptr;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(std::max(n, kBlock), size - pos));
    if (block_size_ < length) {
      // A whole block at least, so that the end records' read and the
      // directory's share one buffer; a small archive is held whole.
      block_size_ = pos + length == size ? length : std::max(length, kBlock);
      block_ = std::make_unique_for_overwrite<uint8_t[]>(block_size_);
    }
    held_ = 0;
    if (!src_.ReadExact(pos, std::span(block_.get(), length))) return nullptr;  // the file shrank
    start_ = pos;
    held_ = length;
    return block_.get();
  }

  // The bytes held from pos to the end of the block; none when the block
  // does not hold pos.
  std::span<const uint8_t> HeldFrom(uint64_t pos) const {
    if (pos < start_ || pos - start_ > held_) return {};
    return {block_.get() + (pos - start_), held_ - static_cast<size_t>(pos - start_)};
  }

 private:
  // As large as the end record's search window, with room to spare.
  static constexpr size_t kBlock = 128 * 1024;
  const ByteSource& src_;
  std::unique_ptr<uint8_t[]> block_;  // block_size_ bytes, of which held_ from start_ are the archive's
  size_t block_size_ = 0;
  uint64_t start_ = 0;
  size_t held_ = 0;
};

bool SignatureAt(BlockReader& src, uint64_t pos, uint32_t signature) {
  const uint8_t* sig = src.At(pos, 4);
  return sig && Le32(sig) == signature;
}

// Finds the end record, latest first: the first one whose comment fits in the
// file, else (a file cut short inside its comment) the latest one whose 22
// bytes lie in the file. Stored data and comments may hold the signature
// too, so the search runs from the end over the largest possible comment.
std::optional<uint64_t> FindEndRecord(BlockReader& src) {
  const uint64_t length = src.size();
  if (length < kEndSize) return std::nullopt;
  const uint64_t window = std::min(length, kEndSize + kMaxComment);
  const uint64_t start = length - window;
  const uint8_t* buf = src.At(start, static_cast<size_t>(window));
  if (!buf) return std::nullopt;
  std::optional<uint64_t> latest;
  for (uint64_t i = window - kEndSize + 1; i-- > 0;) {
    if (Le32(&buf[i]) != kEndSignature) continue;
    if (!latest) latest = start + i;
    if (i + kEndSize + Le16(&buf[i + 20]) <= window) return start + i;
  }
  return latest;
}

// Finds the ZIP64 end record through the locator just before the end record.
// An archive with data put in front has its recorded offset shifted; the
// record then stands right before the locator.
std::optional<uint64_t> FindZip64End(BlockReader& src, uint64_t end_pos) {
  if (end_pos < kZip64LocatorSize) return std::nullopt;
  const uint64_t locator_pos = end_pos - kZip64LocatorSize;
  const uint8_t* locator = src.At(locator_pos, kZip64LocatorSize);
  if (!locator || Le32(locator) != kZip64LocatorSignature) return std::nullopt;
  const uint64_t recorded = Le64(&locator[8]);
  if (recorded <= locator_pos && locator_pos - recorded >= kZip64EndSize &&
      SignatureAt(src, recorded, kZip64EndSignature)) {
    return recorded;
  }
  if (locator_pos >= kZip64EndSize && SignatureAt(src, locator_pos - kZip64EndSize, kZip64EndSignature)) {
    return locator_pos - kZip64EndSize;
  }
  return std::nullopt;
}

std::optional<DirectoryPlace> ReadEndRecords(BlockReader& src, uint64_t end_pos) {
  const uint8_t* end = src.At(end_pos, kEndSize);
  if (!end) return std::nullopt;
  DirectoryPlace place{Le16(&end[10]), Le32(&end[12]), Le32(&end[16]), end_pos};
  const bool at_maximum = Le16(&end[4]) == kMax16 || Le16(&end[6]) == kMax16 || Le16(&end[8]) == kMax16 ||
                          Le16(&end[10]) == kMax16 || Le32(&end[12]) == kMax32 || Le32(&end[16]) == kMax32;
  if (const auto zip64_pos = FindZip64End(src, end_pos)) {
    place.end = *zip64_pos;  // the directory ends where the ZIP64 record begins
    const uint8_t* zip64 = at_maximum ? src.At(*zip64_pos, kZip64EndSize) : nullptr;
    if (zip64) {
      place.entries = Le64(&zip64[32]);
      place.size = Le64(&zip64[40]);
      place.offset = Le64(&zip64[48]);
    }
  }
  return place;
}

// The first central header: at the recorded offset, else (data put in front
// of the archive) where the directory's size says it begins; nothing when
// neither holds a header.
std::optional<uint64_t> DirectoryStart(BlockReader& src, const DirectoryPlace& place) {
  if (SignatureAt(src, place.offset, kCentralSignature)) return place.offset;
  // An empty directory has no size; the 16-bit entry count may have wrapped.
  if (place.size == 0) return std::nullopt;
  if (place.size <= place.end && SignatureAt(src, place.end - place.size, kCentralSignature)) {
    return place.end - place.size;
  }
  return std::nullopt;
}

// The data of the first extra block with the id; nothing when there is none
// (or the blocks run off the field before it).
std::optional<std::span<const uint8_t>> ExtraBlock(std::span<const uint8_t> extra, uint16_t wanted) {
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    const uint16_t id = Le16(&extra[pos]);
    const size_t length = Le16(&extra[pos + 2]);
    if (pos + 4 + length > extra.size()) return std::nullopt;
    if (id == wanted) return extra.subspan(pos + 4, length);
    pos += 4 + length;
  }
  return std::nullopt;
}

// Replaces sizes stored as FFFFFFFF with their values from the ZIP64 extra block.
void ApplyZip64Extra(std::span<const uint8_t> extra, uint64_t& unpacked, uint64_t& packed) {
  const auto data = ExtraBlock(extra, kZip64ExtraId);
  if (!data) return;
  size_t at = 0;
  if (unpacked == kMax32 && at + 8 <= data->size()) unpacked = Le64(&(*data)[at]), at += 8;
  if (packed == kMax32 && at + 8 <= data->size()) packed = Le64(&(*data)[at]);
}

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The name of the Unicode Path block, when it is version 1, its CRC is the
// stored name's and it is valid UTF-8; empty otherwise (a name changed after
// the block was written keeps its own). A view into the extra field.
std::string_view UnicodePath(std::span<const uint8_t> extra, std::string_view stored) {
  const auto data = ExtraBlock(extra, kUnicodePathId);
  if (!data || data->size() < 5 || (*data)[0] != 1 || Le32(&(*data)[1]) != Crc32(stored)) return {};
  const std::string_view name(reinterpret_cast<const char*>(data->data() + 5), data->size() - 5);
  return IsValidUtf8(name) ? name : std::string_view();
}

// Adds the usual members whose headers, with name, extra field and
// comment, lie whole in the bytes held (those at pos), one after another
// in place: sizes below FFFFFFFF, no Unicode Path, room in the table.
// Returns the position of the first header it left for the general walk.
template <class Table>
uint64_t AddUsualMembers(std::span<const uint8_t> held, uint64_t pos, size_t capacity, Table& table) {
  const uint8_t* header = held.data();
  const uint8_t* const end = header + held.size();
  while (static_cast<size_t>(end - header) >= kCentralSize && Le32(header) == kCentralSignature &&
         table.size() < capacity) {
    const size_t name_length = Le16(&header[28]);
    const size_t extra_length = Le16(&header[30]);
    const size_t length = kCentralSize + name_length + extra_length + Le16(&header[32]);
    const uint32_t packed = Le32(&header[20]), unpacked = Le32(&header[24]);
    if (length > static_cast<size_t>(end - header) || packed == kMax32 || unpacked == kMax32 ||
        !table.CanHoldUsual(name_length)) {
      break;
    }
    const std::string_view stored(reinterpret_cast<const char*>(header + kCentralSize), name_length);
    const uint16_t flags = Le16(&header[8]);
    const uint8_t host = header[5];
    bool utf8 = (flags & kUtf8NameFlag) != 0;
    // A member named by a Unicode Path is the general walk's.
    const std::span<const uint8_t> extra(header + kCentralSize + name_length, extra_length);
    if (!utf8 && extra_length > 0 && !UnicodePath(extra, stored).empty()) break;
    if (!utf8) utf8 = !DosCodePageHost(host) && IsValidUtf8(stored);
    table.PushUsual(stored, {ArchiveFormat::kZip, utf8, host, Le16(&header[10]), flags, Le32(&header[38])}, unpacked,
                    packed);
    header += length;
    pos += length;
  }
  return pos;
}

// The members as a FirstListed takes them, with the table's limits, so that
// it is given the members a table would hold.
class FirstTable {
 public:
  explicit FirstTable(size_t count) : first_(count) {}
  size_t size() const { return first_.added(); }
  void reserve(size_t, size_t) {}
  bool CanHoldUsual(size_t name_bytes) const {
    return size() < kMaxMembers && name_bytes <= kMaxNameBytes - name_bytes_;
  }
  void PushUsual(std::string_view stored_name, const EntryTable::Shared& shared, uint32_t unpacked,
                 uint32_t packed) {
    name_bytes_ += stored_name.size();
    // Most members come after those kept, as their name fields alone tell.
    if (FieldKey field; PlainFieldKey(stored_name, shared.utf8_name, field) && first_.WouldDrop(field)) {
      first_.Drop();
      return;
    }
    EntryView entry;
    entry.format = shared.format;
    entry.stored_name = stored_name;
    entry.utf8_name = shared.utf8_name;
    entry.host_system = shared.host_system;
    entry.external_attributes = shared.external_attributes;
    entry.unpacked = unpacked;
    entry.packed = packed;
    entry.method = shared.method;
    entry.flags = shared.flags;
    first_.Add(entry);
  }
  bool CanHold(const EntryView& entry) const {
    return size() < kMaxMembers && kSizesBytes + NameBytes(entry) <= kMaxNameBytes - name_bytes_;
  }
  void push_back(const EntryView& entry) {
    name_bytes_ += NameBytes(entry) + (entry.unicode_path.empty() && entry.method_name.empty() ? 0 : kSizesBytes);
    first_.Add(entry);
  }
  std::vector<ArchiveEntry> Take() { return first_.Take(); }

 private:
  // As EntryTable counts them.
  static constexpr uint64_t kMaxNameBytes = 0xFFFFFFFF, kMaxMembers = 0xFFFFFFFF, kSizesBytes = 8;
  static uint64_t NameBytes(const EntryView& entry) {
    return entry.stored_name.size() + entry.unicode_path.size() + entry.method_name.size();
  }
  FirstListed first_;
  uint64_t name_bytes_ = 0;
};

// Walks the central directory, giving the table (an EntryTable, or the
// FirstTable) each member in directory order, at most `capacity`; left_out,
// when given, counts the members past them. False when there is no end record.
template <class Table>
bool WalkDirectory(const ByteSource& archive, size_t capacity, size_t* left_out, Table& table) {
  if (left_out) *left_out = 0;
  BlockReader blocks(archive);
  const auto end_pos = FindEndRecord(blocks);
  if (!end_pos) return false;
  const auto place = ReadEndRecords(blocks, *end_pos);
  const auto start = place ? DirectoryStart(blocks, *place) : std::nullopt;
  if (!start) return true;

  // Room for the members the end record announces, as far as the capacity
  // and the file (a header takes 46 bytes at least) allow, and for their
  // names as the directory's size tells them: a large table is then not
  // copied as it grows. A record that announces more than kMostReserved
  // members is not taken at its word: past them the table grows as it is read.
  const uint64_t size = archive.size();
  const uint64_t members = std::min<uint64_t>({place->entries, capacity, size / kCentralSize, kMostReserved});
  const uint64_t per_member = place->entries > 0 ? std::min(place->size, size) / place->entries : 0;
  const uint64_t name_room = per_member > kCentralSize ? std::min<uint64_t>(per_member - kCentralSize, 2 * kMax16) : 0;
  table.reserve(static_cast<size_t>(members), static_cast<size_t>(std::min(members * name_room, kMostReserved * 64)));

  // The walk only moves forward, by at least 46 bytes, so it ends at the
  // file's end at the latest.
  EntryView entry;  // one view for all: the names point into the blocks
  entry.format = ArchiveFormat::kZip;
  uint64_t pos = *start;
  for (;;) {
    // Most members are taken where they lie; the walk below takes the others
    // one at a time, and reads the next block.
    pos = AddUsualMembers(blocks.HeldFrom(pos), pos, capacity, table);
    const uint8_t* header = blocks.At(pos, kCentralSize);
    if (!header || Le32(header) != kCentralSignature) break;
    const uint16_t name_length = Le16(&header[28]);
    const uint16_t extra_length = Le16(&header[30]);
    const uint16_t comment_length = Le16(&header[32]);
    const uint64_t next = pos + kCentralSize + name_length + extra_length + comment_length;
    const uint64_t name_end = pos + kCentralSize + name_length;
    if (name_end > size) break;  // the name runs off the file
    if (table.size() >= capacity) {
      // Full: the members past the capacity are only counted.
      if (left_out) ++*left_out;
      pos = next;
      continue;
    }
    // The header with its name and the part of its extra field inside the
    // file, in memory together.
    const size_t extra_in_file = static_cast<size_t>(std::min<uint64_t>(extra_length, size - name_end));
    header = blocks.At(pos, kCentralSize + name_length + extra_in_file);
    if (!header) break;  // the file shrank
    const std::span<const uint8_t> extra(header + kCentralSize + name_length, extra_in_file);

    const std::string_view stored(reinterpret_cast<const char*>(header + kCentralSize), name_length);
    const uint16_t flags = Le16(&header[8]);
    const uint8_t host = header[5];
    const uint32_t packed = Le32(&header[20]), unpacked = Le32(&header[24]);
    bool utf8 = (flags & kUtf8NameFlag) != 0;
    std::string_view unicode;
    if (!utf8 && extra_in_file > 0) utf8 = !(unicode = UnicodePath(extra, stored)).empty();
    if (!utf8) utf8 = !DosCodePageHost(host) && IsValidUtf8(stored);
    if (unpacked != kMax32 && packed != kMax32 && unicode.empty()) {
      // The usual member: added from the header's fields directly.
      if (!table.CanHoldUsual(stored.size())) {
        capacity = table.size();  // the table's names are at their limit: the rest is left out
        continue;
      }
      const EntryTable::Shared shared{ArchiveFormat::kZip, utf8, host, Le16(&header[10]), flags, Le32(&header[38])};
      table.PushUsual(stored, shared, unpacked, packed);
      pos = next;
      continue;
    }
    entry.stored_name = stored;
    entry.unicode_path = unicode;
    entry.flags = flags;
    entry.host_system = host;
    entry.method = Le16(&header[10]);
    entry.packed = packed;
    entry.unpacked = unpacked;
    entry.external_attributes = Le32(&header[38]);
    entry.utf8_name = utf8;
    if (entry.unpacked == kMax32 || entry.packed == kMax32) ApplyZip64Extra(extra, entry.unpacked, entry.packed);
    if (!table.CanHold(entry)) {
      // The table's names are at their limit: the rest is counted as left out.
      capacity = table.size();
      continue;
    }
    table.push_back(entry);
    pos = next;
  }
  return true;
}

}  // namespace

bool DosCodePageHost(uint8_t host) { return host == 0 || host == 6 || host == 11 || host == 14; }

const char* ZipMethodName(uint16_t method) {
  switch (method) {
    case 0: return "Stored  ";
    case 1: return "Shrunk  ";
    case 2: return "Factor 1";
    case 3: return "Factor 2";
    case 4: return "Factor 3";
    case 5: return "Factor 4";
    case 6: return "Imploded";
    case 8: return "Deflated";
    case 9: return "Deflat64";
    case 12: return "BZip2   ";
    case 14: return "LZMA    ";
    case 93: return "Zstd    ";
    case 95: return "XZ      ";
    case 98: return "PPMd    ";
    case 99: return "AES     ";
    default: return "Unknown ";
  }
}

ZipDirectory ReadZipDirectory(const ByteSource& archive, size_t capacity, size_t* left_out) {
  EntryTable table;
  if (!WalkDirectory(archive, capacity, left_out, table)) return NoEndRecord{};
  return table;
}

ZipFirstPage ReadZipFirstPage(const ByteSource& archive, size_t capacity, size_t count) {
  FirstTable first(count);
  size_t left_out = 0;
  if (!WalkDirectory(archive, capacity, &left_out, first)) return NoEndRecord{};
  return FirstMembers{first.Take(), first.size(), left_out};
}


}  // namespace kivo
