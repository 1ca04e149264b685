#include "tree/dir_tree.h"

namespace kivo {

const std::string& DirTree::operator[](int i) const {
  static const std::string kNone;
  if (i < 1 || i > count()) return kNone;
  return entries_[static_cast<size_t>(i - 1)];
}

bool DirTree::Append(std::string_view path) {
  if (full()) return false;
  entries_.emplace_back(path);
  return true;
}

}  // namespace kivo
