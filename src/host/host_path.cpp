/*
 * Tests containment by text alone: after the prefix must come '/' or nothing, so "/a" excludes
 * "/ab".
 */
#include "host/host_path.h"

namespace kivo {

bool PathInside(std::string_view root, std::string_view path) {
  if (root.empty()) return false;
  if (root == "/") return !path.empty() && path.front() == '/';
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace kivo
