// The file list of the Files window: a name column of 14-character entries
// and a tag column, entries 1 to FileCount (entry 0 stays empty), and beside
// them the identity of the host file each name was listed for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"

namespace kivo {

struct FileList {
  static constexpr int MaxFiles = 1024;                          // table size; at most MaxFiles - 1 are listed
  static constexpr std::string_view kPlaceholder = " No Files!     ";  // the only entry of an empty list
  static constexpr char kTagged = '\xFB';                        // the check mark of a tagged entry

  std::vector<std::string> Names{""};    // a blank, the 8.3 name in 12 blank-filled characters, a blank
  std::vector<std::string> TagMark{""};  // " ", the check mark, or "" for the placeholder
  std::vector<HostIdentity> Host{{}};    // the host file listed; empty for the placeholder
  int FileCount = 0;                     // entries 1..FileCount are the list

  // Empties both columns; no entry is left.
  void Clear();
  // Appends a file by its 8.3 name and host identity, untagged.
  void Add(std::string_view dos_name, HostIdentity host);
  // Sorts entries 1..FileCount by name with SortStrings; the identities follow their names.
  void Sort();
  // Makes the list the placeholder entry alone.
  void SetPlaceholder();
  // True when the list stands for a directory without files.
  bool IsPlaceholder() const { return FileCount == 1 && Names[1] == kPlaceholder; }
  // The 16 characters drawn for entry i (0..FileCount): name entry, a blank, tag mark.
  std::string Line(int i) const;
  bool Tagged(int i) const { return TagMark[static_cast<size_t>(i)] == std::string_view(&kTagged, 1); }
  // The 8.3 name of entry i without its blanks.
  std::string_view Name(int i) const;
};

// Returns the name entry of a file: a blank, the name left-justified in 12 characters, a blank.
std::string NameEntry(std::string_view dos_name);

}  // namespace kivo
