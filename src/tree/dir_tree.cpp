/*
 * Keeps the paths back to back in one string with only their starts stored, so View takes an
 * entry's end from the next offset, or from the buffer's end for the last entry.
 */
#include "tree/dir_tree.h"

namespace kivo {

std::string_view DirTree::View(int i) const {
  if (i < 1 || i > count()) return {};
  const size_t at = static_cast<size_t>(i - 1);
  const size_t begin = offsets_[at];
  const size_t end = at + 1 < offsets_.size() ? offsets_[at + 1] : paths_.size();
  return std::string_view(paths_).substr(begin, end - begin);
}

bool DirTree::Append(std::string_view path) {
  if (full()) return false;
  offsets_.push_back(paths_.size());
  paths_.append(path);
  return true;
}

void DirTree::Clear() {
  paths_.clear();
  offsets_.clear();
  Compact();
}

void DirTree::Compact() {
  paths_.shrink_to_fit();
  offsets_.shrink_to_fit();
}

}  // namespace kivo
