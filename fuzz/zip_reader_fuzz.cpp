// Feeds arbitrary bytes to the ZIP directory reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/zip_reader.h"
#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kivo::MemoryBytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const kivo::ZipDirectory result = kivo::ReadZipDirectory(bytes);
  if (const auto* table = std::get_if<kivo::EntryTable>(&result)) kivo::CheckTable(*table);
  return 0;
}
