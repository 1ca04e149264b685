// The file list of the Files window: one entry per listed file, numbered 1 to
// file_count() as the window shows them, each with its 8.3 name, its tag and
// the identity of the host file it was listed for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"

namespace kivo {

struct FileEntry {
  std::string name;   // 8.3 name as listed, README.TXT; the placeholder text for an empty directory
  bool tagged = false;
  HostIdentity host;  // the host file listed; empty for the placeholder
};

class FileList {
 public:
  static constexpr int kMaxFiles = 1024;                               // at most kMaxFiles - 1 are listed
  static constexpr std::string_view kPlaceholder = " No Files!     ";  // the only entry of an empty list

  int file_count() const { return static_cast<int>(entries_.size()); }
  // Entry n, 1 to file_count().
  const FileEntry& Entry(int n) const { return entries_[static_cast<size_t>(n - 1)]; }
  const std::vector<FileEntry>& entries() const { return entries_; }

  // Empties the list.
  void Clear();
  // Appends a file by its 8.3 name and host identity, untagged.
  void Add(std::string_view dos_name, HostIdentity host);
  // Sorts the entries by their name fields, in byte order.
  void Sort();
  // Makes the list the placeholder entry alone, its mark empty.
  void SetPlaceholder();
  // True when the list stands for a directory without files.
  bool IsPlaceholder() const { return placeholder_; }
  // SPACE on entry n: a tagged entry, and the placeholder's empty mark, become a blank; a blank becomes the check mark.
  void ToggleTag(int n);
  // Sets or clears the tag of entry n (the placeholder's mark then shows).
  void Tag(int n);
  void Untag(int n);
  bool Tagged(int n) const { return Entry(n).tagged; }
  // The first tagged entry, 0 when none is; how many are tagged.
  int FirstTagged() const;
  int TaggedCount() const;
  // The name field of entry n: 14 characters (a blank, the name in 12, a blank), or the placeholder's text.
  std::string NameField(int n) const;
  // The 16 characters drawn for entry n: name field, a blank, tag mark (entry 0: a single blank).
  std::string Line(int n) const;
  // The 8.3 name of entry n.
  std::string_view Name(int n) const { return Entry(n).name; }

 private:
  std::vector<FileEntry> entries_;
  bool placeholder_ = false;
  bool placeholder_mark_shown_ = false;  // the placeholder's mark is empty until SPACE first reaches it
};

// Returns the name field of a file: a blank, the name left-justified in 12 characters, a blank.
std::string NameField(std::string_view dos_name);

}  // namespace kivo
