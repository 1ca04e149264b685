// What every listing must satisfy, whatever bytes it was read from.
#pragma once

#include <cstdlib>

#include "archive/archive_entry.h"

namespace kivo {

inline void CheckTable(const EntryTable& table) {
  if (table.size() > kMaxArchiveEntries) std::abort();
  for (const auto& entry : table) {
    if (entry.line.size() != kListingLineWidth || !entry.tag.empty()) std::abort();
  }
}

}  // namespace kivo
