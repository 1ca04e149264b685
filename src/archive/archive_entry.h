// One listed archive member and the table of one archive's members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// is built from these fields (listing_line.h).
struct ArchiveEntry {
  ArchiveFormat format = ArchiveFormat::kZip;
  std::string stored_name;  // the member's full name as stored in the archive, bytes unaltered
  // ZIP: the name the Unicode Path extra field gives (UTF-8), when its CRC
  // matches the stored name; empty otherwise. It is the member's name then.
  std::string unicode_path;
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
  uint16_t dos_date = 0;    // last modification date and time, DOS format, as stored
  uint16_t dos_time = 0;
  uint32_t crc = 0;         // ZIP: CRC-32; ARC: CRC-16
  uint16_t flags = 0;       // ZIP general purpose flags; 0 for ARC
  PackedSize packed_size = PackedSize::kKnown;
  std::string method_name;  // kLibarchive: the method as the listing names it, at most 8 characters

  // The member's own name: the Unicode Path when there is one, else the stored name.
  const std::string& name() const { return unicode_path.empty() ? stored_name : unicode_path; }
};

// The members of one archive in archive order, at most kMaxArchiveEntries.
using EntryTable = std::vector<ArchiveEntry>;

}  // namespace kivo
