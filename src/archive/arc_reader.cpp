// ARC directory reader.
//
// Format summary: a chain of members from offset 0, each a header followed by
// its packed data; numbers are little-endian.
//   0 marker 1A, 1 method (0: end of archive), 2 name (13 bytes, zero-
//   terminated when shorter), 15 packed size (4), 19 date (2), 21 time (2),
//   23 CRC-16 (2), 25 unpacked size (4). Date, time and CRC are not read:
//   the listing shows none of them, and the extractor checks the CRC.
//   A method-1 header is 25 bytes long and has no unpacked size (the member
//   is stored); every other header is 29 bytes.
//   The next header follows at header position + header length + packed size.
#include "archive/arc_reader.h"

#include <array>
#include <string_view>

#include "archive/little_endian.h"

namespace kivo {
namespace {

constexpr uint8_t kMarker = 0x1A;
constexpr size_t kNameField = 13;
constexpr uint32_t kLargestPackedSize = 0x7FFFFFFF;  // larger ones are negative offsets

// The name field up to its terminating zero; a field whose first byte is zero,
// or that holds none, is taken whole (the listing shows it so).
std::string_view StoredName(std::string_view field) {
  const size_t zero = field.find('\0', 1);
  return field.substr(0, zero);
}

}  // namespace

const char* ArcMethodName(uint8_t method) {
  switch (method) {
    case 1:
    case 2: return "Stored";
    case 3: return "Packed";
    case 4: return "Squeezed";
    case 5:
    case 6:
    case 7:
    case 8: return "Crunched";
    case 9: return "Squashed";
    default: return "Unknown";
  }
}

EntryTable ReadArcDirectory(const ByteSource& archive, size_t capacity, size_t* left_out) {
  if (left_out) *left_out = 0;
  EntryTable table;
  // Every step moves forward by at least 25 bytes, so the walk ends at the
  // file's end at the latest.
  uint64_t pos = 0;
  for (;;) {
    std::array<uint8_t, 29> header{};
    if (!archive.ReadExact(pos, std::span(header).first(2))) break;  // no end marker: the file just ends
    if (header[0] != kMarker) break;                                 // not a member header
    const uint8_t method = header[1];
    if (method == 0) break;  // end marker
    const size_t header_length = method == 1 ? 25 : 29;
    if (!archive.ReadExact(pos, std::span(header).first(header_length))) break;
    const uint32_t packed = Le32(&header[15]);
    // A size that is negative as the format's signed offset would walk backwards.
    if (packed > kLargestPackedSize) break;
    const uint32_t unpacked = method == 1 ? packed : Le32(&header[25]);
    if (table.size() >= capacity) {
      // Full: the members past the capacity are only counted.
      if (left_out) ++*left_out;
      pos += header_length + packed;
      continue;
    }

    const char* field = reinterpret_cast<const char*>(&header[2]);
    EntryView entry;
    entry.format = ArchiveFormat::kArc;
    entry.stored_name = StoredName(std::string_view(field, kNameField));
    entry.unpacked = unpacked;
    entry.packed = packed;
    entry.method = method;
    if (!table.CanHold(entry)) {
      capacity = table.size();  // the table is at its limit: the rest is counted
      continue;
    }
    table.push_back(entry);
    pos += header_length + packed;
  }
  return table;
}

}  // namespace kivo
