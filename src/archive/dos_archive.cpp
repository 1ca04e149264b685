#include "archive/dos_archive.h"

#include "pure/fixed_text.h"

namespace kivo {

ZipDirectory ReadZipDirectory(std::string_view dos_path, const DosFileSystem& fs, size_t capacity,
                              size_t* left_out) {
  if (left_out) *left_out = 0;
  const auto file = fs.OpenRead(TrimTrailingBlanks(dos_path));
  if (!file) return NoEndRecord{};
  return ReadZipDirectory(FileBytes(*file), capacity, left_out);
}

EntryTable ReadArcDirectory(std::string_view dos_path, const DosFileSystem& fs, size_t capacity, size_t* left_out) {
  if (left_out) *left_out = 0;
  const auto file = fs.OpenRead(TrimTrailingBlanks(dos_path));
  if (!file) return {};
  return ReadArcDirectory(FileBytes(*file), capacity, left_out);
}

}  // namespace kivo
