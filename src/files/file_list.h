// The file list of the Files window: one entry per listed file, numbered 1 to
// file_count() as the window shows them, each with its 8.3 name, its tag and
// the identity of the host file it was listed for.
//
// A directory can hold a million files, so an entry is kept small: its host
// name lies in one buffer shared by all entries, its 8.3 name is not stored
// but formed again from the host name (upper-cased, or the alias with the
// number kept in the entry), and the inode, the identity time, the tag and
// the name's place take 24 bytes beside the host name's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_fs.h"

namespace kivo {

// One listed file, as a value: what the list holds for an entry.
struct FileEntry {
  std::string name;   // 8.3 name as listed, README.TXT; the placeholder text for an empty directory
  bool tagged = false;
  HostIdentity host;  // the host file listed; empty for the placeholder
};

class FileList {
 public:
  static constexpr size_t kDefaultCapacity = 1023;                     // the files a list holds unless told otherwise
  static constexpr std::string_view kPlaceholder = " No Files!     ";  // the only entry of an empty list

  int file_count() const { return static_cast<int>(entries_.size()); }
  // Entry n, 1 to file_count().
  FileEntry Entry(int n) const;

  // Empties the list.
  void Clear();
  // Appends a file by its 8.3 name and host identity, untagged; false (and
  // nothing added) once the list's names fill 4 GiB.
  bool Add(std::string_view dos_name, const HostIdentity& host);
  // The same for an entry a directory search found, whose 8.3 name is the
  // host name upper-cased or the alias of the number it gives.
  bool Add(const DosEntry& found);
  // Sorts the entries by their name fields, in byte order; entries of equal
  // fields keep their order. Gives back the room the list grew into beyond
  // what it holds.
  void Sort();
  // Makes the list the placeholder entry alone, its mark empty.
  void SetPlaceholder();
  // True when the list stands for a directory without files.
  bool IsPlaceholder() const { return placeholder_; }

  // How many files the directory holds beyond those listed (the list was full).
  size_t left_out() const { return left_out_; }
  void SetLeftOut(size_t files) { left_out_ = files; }

  // SPACE on entry n: a tagged entry, and the placeholder's empty mark, become a blank; a blank becomes the check mark.
  void ToggleTag(int n);
  // Sets or clears the tag of entry n (the placeholder's mark then shows).
  void Tag(int n);
  void Untag(int n);
  bool Tagged(int n) const { return entries_[Index(n)].tagged != 0; }
  // The first tagged entry after entry `after` (0 for the first of all), 0 when none is.
  int NextTagged(int after) const;
  int FirstTagged() const { return NextTagged(0); }
  // How many entries are tagged.
  int TaggedCount() const { return tagged_count_; }

  // The name field of entry n: 14 characters (a blank, the name in 12, a blank), or the placeholder's text.
  std::string NameField(int n) const;
  // The 16 characters drawn for entry n: name field, a blank, tag mark (entry 0: a single blank).
  std::string Line(int n) const;
  // The 8.3 name of entry n.
  std::string Name(int n) const;
  // The host file entry n was listed for.
  HostIdentity Host(int n) const;

 private:
  struct Stored {
    uint64_t inode = 0;
    int64_t time = 0;
    uint32_t name_at = 0;        // where the host name begins in names_
    uint32_t name_size : 8 = 0;  // the host name's bytes
    uint32_t alias : 23 = 0;     // 0: the 8.3 name is the host name upper-cased; kOwnName: it follows the host name
    uint32_t tagged : 1 = 0;
  };
  static_assert(sizeof(Stored) == 24);
  // An 8.3 name that is neither the host name upper-cased nor one of its
  // aliases with a number that fits: it is stored after the host name, its
  // length in the byte before it.
  static constexpr uint32_t kOwnName = (1u << 23) - 1;

  static size_t Index(int n) { return static_cast<size_t>(n - 1); }
  bool Append(std::string_view dos_name, const HostIdentity& host, uint32_t alias);
  std::string_view HostName(const Stored& e) const { return {names_.data() + e.name_at, e.name_size}; }
  std::string DosName(const Stored& e) const;

  std::string names_;            // every entry's host name (and own 8.3 name), one after another
  std::vector<Stored> entries_;  // entry n is entries_[n - 1]
  // While files are added: the 8.3 name of each, blank-padded to 12 bytes
  // and read as two big-endian numbers, the keys Sort orders by.
  struct SortKey {
    uint64_t high = 0;
    uint32_t low = 0;
  };
  std::vector<SortKey> keys_;
  int tagged_count_ = 0;
  size_t left_out_ = 0;
  bool placeholder_ = false;
  bool placeholder_mark_shown_ = false;  // the placeholder's mark is empty until SPACE first reaches it
};

// Returns the name field of a file: a blank, the name left-justified in 12 characters, a blank.
std::string NameField(std::string_view dos_name);

}  // namespace kivo
