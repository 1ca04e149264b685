// Lists the members of an ARC archive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/archive_entry.h"
#include "archive/byte_source.h"

namespace kivo {

// Walks the member headers from the start of the archive into listing
// entries, in archive order, at most `capacity` of them; left_out, when
// given, counts the members past them. Never reads member data; a damaged
// chain gives the entries before the damage, and a file that is not an ARC
// archive gives none.
EntryTable ReadArcDirectory(const ByteSource& archive, size_t capacity = kMaxArchiveEntries,
                            size_t* left_out = nullptr);

// Returns the name of an ARC method (header version) byte, at most 8 characters.
const char* ArcMethodName(uint8_t method);

}  // namespace kivo
