// The listing window of the archives read through libarchive (tarballs in
// every compression, 7z, RAR, LHA, ISO 9660, cpio, xar, cab), with the ZIP
// window's frame, keys and columns.
#pragma once

#include <optional>
#include <string_view>

#include "archive/archive_window.h"

namespace kivo {

// Shows the window until ESC. path is the archive's DOS path as the Files
// window builds it (trailing blanks are not part of the file name). Returns
// nothing, with nothing drawn, when the file is missing or libarchive finds
// no format it reads in it (the caller then treats it as any other file);
// otherwise whether members were extracted. A listing cut short (a damaged
// or truncated archive) is said in a box over the first page; so is a
// libarchive that cannot be loaded, before the file goes back to the caller.
std::optional<bool> LibarchiveViewer(ArchiveContext& context, std::string_view path);

}  // namespace kivo
