// Lists the members of a ZIP archive (also QWK and REP mail packets).
#pragma once

#include <variant>
#include <vector>

#include "archive/archive_entry.h"
#include "archive/byte_source.h"

namespace kivo {

// The archive has no end-of-central-directory record: it is not a ZIP archive.
struct NoEndRecord {
  bool operator==(const NoEndRecord&) const = default;
};

// What reading a ZIP directory gives: no end record, or the members.
using ZipDirectory = std::variant<NoEndRecord, EntryTable>;

// Reads the central directory into listing entries, in directory order, at
// most `capacity` of them; left_out, when given, counts the members past
// them. Reads only the end records and the central directory, never member
// data; a damaged directory gives the entries before the damage.
ZipDirectory ReadZipDirectory(const ByteSource& archive, size_t capacity = kMaxArchiveEntries,
                              size_t* left_out = nullptr);

// The members a first page of the listing shows, found in one walk over the
// central directory without a table of them all: the `count` that come
// first in the listing's order (as SortAsListed puts them) of those
// ReadZipDirectory would give with the same capacity, the number of those,
// and how many it would leave out.
struct FirstMembers {
  std::vector<ArchiveEntry> first;
  size_t members = 0;
  size_t left_out = 0;
};
using ZipFirstPage = std::variant<NoEndRecord, FirstMembers>;
ZipFirstPage ReadZipFirstPage(const ByteSource& archive, size_t capacity, size_t count);

// Whether names made on the host system (the high byte of "version made by")
// are in a DOS code page: MS-DOS and OS/2 FAT, OS/2 HPFS, Windows NTFS and VFAT.
bool DosCodePageHost(uint8_t host);

// Returns the 8-character name of a ZIP compression method ("Unknown " for
// methods without one).
const char* ZipMethodName(uint16_t method);

}  // namespace kivo
