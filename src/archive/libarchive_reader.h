// Lists the members of the archives kivo reads through libarchive: tar in
// every compression (gzip, bzip2, xz, lzma, zstd, compress), 7z, RAR, RAR5,
// LHA, ISO 9660, cpio, xar and cab. The format is found from the content.
#pragma once

#include <string>
#include <variant>

#include "archive/archive_entry.h"
#include "archive/byte_source.h"
#include "archive/libarchive_stream.h"
#include "pure/result.h"

namespace kivo {

// libarchive finds no format it reads in the bytes.
struct NotAnArchive {
  bool operator==(const NotAnArchive&) const = default;
};

// The members listed, and why the listing ended early when it did.
struct LibarchiveListing {
  EntryTable entries;   // archive order, directories left out, at most the limit asked for
  std::string problem;  // empty when the listing reached the archive's end or the table's limit
  bool stopped = false; // the stop request ended it
  // The table was full and more members followed. They are not counted:
  // that would read the rest of the stream, which can be the whole archive.
  bool more = false;
};

using LibarchiveDirectory = std::variant<NotAnArchive, LibarchiveListing>;

// Loads libarchive the first time it is needed (once for the process), or
// says why it cannot be loaded. Without it every file counts as no archive
// of its formats.
Result<void> LoadLibarchive();

// True when libarchive finds a format it reads in the bytes (a damaged
// archive of that format is still one). Cheap: only the start is read.
bool IsLibarchiveArchive(const ByteSource& archive);

// Reads the member headers into listing entries. Member data is passed over
// (unpacked where the archive is compressed as a whole, since a stream must
// be read through), so a listing costs what `tar -t` costs; the stop request
// is asked between blocks. A damaged or cut-short archive gives the entries
// before the damage, and problem says what happened.
// At most max_entries members are listed (the window's limit).
LibarchiveDirectory ReadLibarchiveDirectory(const ByteSource& archive, const StopRequest& stop = {},
                                            size_t max_entries = kMaxArchiveEntries);

}  // namespace kivo
