// One listed archive member and the table of one archive's members.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kivo {

// The most members one archive listing holds; the readers stop there.
inline constexpr size_t kMaxArchiveEntries = 256;

// Width of a listing line.
inline constexpr size_t kListingLineWidth = 58;

// One member of an archive as listed.
struct ArchiveEntry {
  std::string line;         // 58 code page 437 characters: name, sizes, method, saving
  std::string tag;          // tag mark: empty from the reader, "\xFB" when tagged, or a blank
  std::string stored_name;  // the member's full name as stored in the archive, bytes unaltered
  bool utf8_name = false;   // stored_name is UTF-8 (ZIP flag bit 11); otherwise code page 437
};

// The members of one archive in archive order, at most kMaxArchiveEntries.
using EntryTable = std::vector<ArchiveEntry>;

}  // namespace kivo
