// The drives shown in the tree, in the order given after "+" on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

class DriveList {
 public:
  static constexpr int kCapacity = 26;

  DriveList() = default;
  // Builds the list from an upper-cased command tail: every character after
  // the first "+" becomes one entry (the character and ":"), unchecked, up to
  // 26; with no "+" or nothing after it, the current drive alone.
  static DriveList FromTail(std::string_view tail, char current_drive);
  // The entries the tail itself names (none without "+" or with nothing after it).
  static DriveList NamedInTail(std::string_view tail);

  int count() const { return static_cast<int>(drives_.size()); }
  bool empty() const { return drives_.empty(); }
  // Entry i (1 to count), two characters such as "C:".
  const std::string& operator[](int i) const { return drives_[static_cast<size_t>(i - 1)]; }
  const std::vector<std::string>& entries() const { return drives_; }

 private:
  std::vector<std::string> drives_;
};

}  // namespace kivo
