/*
 * Opens an archive by its DOS path, less trailing blanks, and hands its bytes to the format's
 * reader.
 */
#include "archive/dos_archive.h"

#include "pure/fixed_text.h"

namespace kivo {

ZipDirectory ReadZipDirectory(std::string_view dos_path, const DosFileSystem& fs) {
  const auto file = fs.OpenRead(TrimTrailingBlanks(dos_path));
  if (!file) return NoEndRecord{};
  // The source only refers to file, which must stay open until the reader returns.
  return ReadZipDirectory(FileBytes(*file));
}

EntryTable ReadArcDirectory(std::string_view dos_path, const DosFileSystem& fs) {
  const auto file = fs.OpenRead(TrimTrailingBlanks(dos_path));
  if (!file) return {};
  return ReadArcDirectory(FileBytes(*file));
}

}  // namespace kivo
