// Lists the members of a ZIP archive (also QWK and REP mail packets).
#pragma once

#include <variant>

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

// Whether names made on the host system (the high byte of "version made by")
// are in a DOS code page: MS-DOS and OS/2 FAT, OS/2 HPFS, Windows NTFS and VFAT.
bool DosCodePageHost(uint8_t host);

// Returns the 8-character name of a ZIP compression method ("Unknown " for
// methods without one).
const char* ZipMethodName(uint16_t method);

}  // namespace kivo
