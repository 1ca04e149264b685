// Host paths: whether one lies inside another.
#pragma once

#include <filesystem>
#include <string_view>

namespace kivo {

// Whether path is root or lies below it. Both are absolute and without
// links, "." or ".." parts (canonical); "/" holds every path.
bool PathInside(std::string_view root, std::string_view path);
inline bool PathInside(const std::filesystem::path& root, const std::filesystem::path& path) {
  return PathInside(std::string_view(root.native()), std::string_view(path.native()));
}

}  // namespace kivo
