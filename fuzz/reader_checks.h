// What every listing must satisfy, whatever bytes it was read from.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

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
  // The members a first page shows are those the whole sort puts first.
  for (const size_t count : {size_t{1}, size_t{10}}) {
    const std::vector<ArchiveEntry> first = FirstAsListed(table, count);
    if (first.size() != std::min(count, table.size())) std::abort();
    for (size_t i = 0; i < first.size(); ++i) {
      if (ListingLine(first[i]) != lines[i] || first[i].stored_name != sorted[i].stored_name) std::abort();
    }
  }
}

}  // namespace kivo
