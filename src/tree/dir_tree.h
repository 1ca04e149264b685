// The directory table: full paths ending in a backslash (C:\, C:\DOS\), the
// drives of the drive list one after the other, each in scan order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class DirTree {
 public:
  static constexpr int kCapacity = 256;

  int count() const { return static_cast<int>(entries_.size()); }
  bool full() const { return count() >= kCapacity; }
  // Entry i (1 to count); any other index reads as "".
  const std::string& operator[](int i) const;
  // The drive of entry i: its first two characters ("" out of range).
  std::string DriveOf(int i) const { return (*this)[i].substr(0, 2); }

  // Appends a path; false (and nothing stored) once the table is full.
  bool Append(std::string_view path);
  // Empties the table: count 0.
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::string> entries_;  // entry i is entries_[i - 1]
};

}  // namespace kivo
