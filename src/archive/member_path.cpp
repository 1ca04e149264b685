/*
 * Breaks a stored name into parts that stay below a directory, or fails with a reason worded to
 * follow a member's name.
 */
#include "archive/member_path.h"

namespace kivo {

std::string MemberPath::Joined() const {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined;
}

Result<MemberPath> SplitMemberPath(std::string_view name) {
  MemberPath path;
  if (name.empty()) return Failure("it has no name");
  if (name.front() == '/' || name.front() == '\\') return Failure("its name is absolute");
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.size() >= 2 && letter(name[0]) && name[1] == ':') return Failure("its name starts with a drive");
  size_t start = 0;
  // The bound includes the size itself: after "a/" one last empty part is read and dropped.
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? name.size() - start : end - start);
    // Any ".." is refused, even in "a/../b", which would stay inside; parts are never resolved
    // against each other.
    if (part == "..") return Failure("its name leads out with \"..\"");
    if (!part.empty() && part != ".") path.parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return path;
}

}  // namespace kivo
