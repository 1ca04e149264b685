// Feeds arbitrary bytes to the ARC directory reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/arc_reader.h"
#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kivo::MemoryBytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  kivo::CheckTable(kivo::ReadArcDirectory(bytes));
  return 0;
}
