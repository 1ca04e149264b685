// The directory table: full paths ending in a backslash (C:\, C:\DOS\), the
// drives of the drive list one after the other, each in scan order.
//
// The paths lie one after another in a single buffer, each found by its
// offset, so a directory costs its path's length and one offset: a tree of
// a whole disk stays small.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class DirTree {
 public:
  // The design's 256 directories; kUnlimited for a table that never fills.
  static constexpr size_t kDefaultCapacity = 256;
  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

  explicit DirTree(size_t capacity = kDefaultCapacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  size_t capacity() const { return capacity_; }
  // Sets the capacity for the next load (the entries held stay).
  void SetCapacity(size_t capacity) { capacity_ = capacity == 0 ? 1 : capacity; }

  int count() const { return static_cast<int>(offsets_.size()); }
  bool full() const { return offsets_.size() >= capacity_; }
  // Entry i (1 to count) without a copy; any other index reads as "".
  std::string_view View(int i) const;
  // Entry i as a string of its own; any other index reads as "".
  std::string operator[](int i) const { return std::string(View(i)); }
  // The drive of entry i: its first two characters ("" out of range).
  std::string DriveOf(int i) const { return std::string(View(i).substr(0, 2)); }

  // Appends a path; false (and nothing stored) once the table is full.
  bool Append(std::string_view path);
  // Empties the table: count 0. The capacity stays.
  void Clear();
  // Gives back the room the buffers grew into beyond what they hold.
  void Compact();

 private:
  size_t capacity_;
  std::string paths_;            // every path, one after another
  std::vector<size_t> offsets_;  // where entry i begins is offsets_[i - 1]
};

}  // namespace kivo
