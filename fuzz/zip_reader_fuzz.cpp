// Feeds arbitrary bytes to the ZIP directory reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string_view>

#include "archive/zip_reader.h"
#include "reader_checks.h"

// Reads the same bytes twice, once as the full directory and once for a first page of 10, and
// aborts where the two disagree, which the fuzzer reports as a crash. Bytes that both reads turn
// down are a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kivo::MemoryBytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  size_t left_out = 0;
  kivo::ZipDirectory result = kivo::ReadZipDirectory(bytes, kivo::kMaxArchiveEntries, &left_out);
  auto* table = std::get_if<kivo::EntryTable>(&result);
  if (table) kivo::CheckTable(*table);
  // The walk for a first page alone agrees with the whole read.
  const kivo::ZipFirstPage first = kivo::ReadZipFirstPage(bytes, kivo::kMaxArchiveEntries, 10);
  const auto* page = std::get_if<kivo::FirstMembers>(&first);
  // After this check page is non-null whenever table is, so the block below can use it untested.
  if ((page == nullptr) != (table == nullptr)) std::abort();
  if (table) {
    // CheckTable sorted only a copy, so the table itself still needs listing order before the
    // comparison.
    kivo::SortAsListed(*table);
    if (page->members != table->size() || page->left_out != left_out) std::abort();
    if (page->first.size() != std::min<size_t>(10, table->size())) std::abort();
    for (size_t i = 0; i < page->first.size(); ++i) {
      if (page->first[i].stored_name != (*table)[i].stored_name) std::abort();
      if (kivo::ListingLine(page->first[i]) != kivo::ListingLine((*table)[i])) std::abort();
    }
  }
  return 0;
}
