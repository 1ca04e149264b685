#include "tree/dir_tree.h"

namespace kivo {

const std::string& DirTree::operator[](int i) const {
  if (i < 1 || i > TreeCount()) return entries_[0];
  return entries_[static_cast<size_t>(i)];
}

bool DirTree::Append(std::string_view path) {
  if (full()) return false;
  entries_.emplace_back(path);
  return true;
}

}  // namespace kivo
