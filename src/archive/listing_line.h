// The fixed-width listing line shared by the ZIP and ARC readers.
//
// Columns (1-based): 1-12 name, 15-24 unpacked size, 29-36 method,
// 40-49 packed size, 54-57 saving; every other position is blank.
// Numbers are decimal with a leading blank; a text too long for its field
// first loses that blank and then keeps its first characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_entry.h"

namespace kivo {

// Returns the name as the listing shows it: cut before the first zero byte at
// the second position or later (a zero in the first position alone cuts
// nothing), then its first 12 characters.
std::string ListingName(std::string_view name);

// Returns the saving in percent, (unpacked - packed) / unpacked x 100 rounded
// to the nearest integer with halves to the even one; 0 when unpacked is 0.
// Negative when the member grew in packing.
double SavingPercent(uint64_t unpacked, uint64_t packed);

// Returns the 4-character saving field: the percentage's number text and "%".
std::string SavingField(uint64_t unpacked, uint64_t packed);

// Returns the 58-character line. Pre: method is at most 8 characters.
std::string ListingLine(std::string_view name, uint64_t unpacked, std::string_view method, uint64_t packed);

// The same with the packed-size and saving fields given as texts
// (right-justified in 10 and 4, cut like any other field).
std::string ListingLine(std::string_view name, uint64_t unpacked, std::string_view method, std::string_view packed,
                        std::string_view saving);

// Returns the member's own name: the part of a path after its last "/" (a
// name that ends in "/" loses that first).
std::string_view OwnName(std::string_view stored_name);

// Returns the member's full name (its Unicode Path, else its stored name) in
// code page 437 (a UTF-8 name converted, "?" where a character is missing).
std::string DisplayName(const EntryView& entry);

// Returns the name as the listing shows it, in code page 437 (a UTF-8 name
// converted, "?" where a character is missing), cut as ListingName does.
// Members read through libarchive show their own name (tarball paths are
// long and share their leading directories).
std::string ShownName(const EntryView& entry);

// Returns the entry's 58-character listing line: shown name, sizes, the
// method's name for its format, saving. A packed size the archive does not
// give shows as "in stream" or "unknown", and its saving as "n/a". The
// libarchive formats show a size past ten digits in KiB, MiB ... ("10485760K").
std::string ListingLine(const EntryView& entry);

// Returns the 69-character header line of the listing for the format.
const char* ListingHeader(ArchiveFormat format);

// The first 12 characters of the entry's listing line, ShownName padded with
// blanks, made without building a string.
std::array<char, 12> ShownNameField(const EntryView& entry);

// Sorts the entries as the listing shows them: by listing line in unsigned
// byte order, equal lines by stored name, then by archive order. Lines are
// made only for entries whose name fields are alike; a table already in the
// order of its name fields (as many archives are stored) is looked at once.
// The table's order before does not count: alike ones keep archive order.
void SortAsListed(EntryTable& entries);

// The `count` members (all, when it holds fewer) of a table in archive
// order (as the readers give it) that come first in the listing's order, as
// SortAsListed would put them, in that order, each its own copy: one look
// at every member (FirstListed). A window shows its first page so before
// the rest of a large archive is sorted.
std::vector<ArchiveEntry> FirstAsListed(const EntryTable& entries, size_t count);

// Keeps, of the members given one after another in archive order, the
// `count` that come first in the listing's order (as SortAsListed would put
// them), each its own copy: what a window's first page shows, found in one
// look at every member without a table of them all.
class FirstListed {
 public:
  explicit FirstListed(size_t count);
  // The next member in archive order.
  void Add(const EntryView& entry);
  // Whether a member whose name field has this key would not be kept: as
  // many are kept as asked, and its field comes after theirs. Drop counts
  // such a member without looking at it further.
  bool WouldDrop(const FieldKey& field) const {
    return kept_.size() == count_ && (count_ == 0 || field.FieldAfter(kept_.back().key));
  }
  void Drop() { ++added_; }
  // How many members were given.
  size_t added() const { return added_; }
  // The members kept, in listing order; the keeper is empty afterwards.
  std::vector<ArchiveEntry> Take();

 private:
  struct Kept {
    FieldKey key;
    ArchiveEntry entry;
  };
  size_t count_;
  size_t added_ = 0;
  std::vector<Kept> kept_;  // in listing order, at most count_
};

// The same, returning the lines in the new order.
std::vector<std::string> SortByListingLine(EntryTable& entries);

}  // namespace kivo
