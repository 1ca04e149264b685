// What every listing must satisfy, whatever bytes it was read from.
#pragma once

#include <cstdlib>

#include "archive/archive_entry.h"
#include "archive/listing_line.h"

namespace kivo {

inline void CheckTable(const EntryTable& table) {
  if (table.size() > kMaxArchiveEntries) std::abort();
  for (const auto& entry : table) {
    if (ListingLine(entry).size() != kListingLineWidth) std::abort();
  }
  EntryTable sorted = table;
  const auto lines = SortByListingLine(sorted);
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (lines[i] != ListingLine(sorted[i])) std::abort();  // each name stays with its line
    if (i > 0 && lines[i] < lines[i - 1]) std::abort();
  }
}

}  // namespace kivo
