// The archive readers by DOS path, through the DOS layer.
#pragma once

#include <string_view>

#include "archive/arc_reader.h"
#include "archive/zip_reader.h"
#include "host/dos_fs.h"

namespace kivo {

// Reads a ZIP directory from the file a DOS path names; blanks after the
// path are not part of it. A file that cannot be opened has no end record.
// At most `capacity` members; left_out, when given, counts the others.
ZipDirectory ReadZipDirectory(std::string_view dos_path, const DosFileSystem& fs,
                              size_t capacity = kMaxArchiveEntries, size_t* left_out = nullptr);

// Reads an ARC directory the same way; a file that cannot be opened lists no entries.
EntryTable ReadArcDirectory(std::string_view dos_path, const DosFileSystem& fs, size_t capacity = kMaxArchiveEntries,
                            size_t* left_out = nullptr);

}  // namespace kivo
