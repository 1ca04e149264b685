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

MemberPath SplitMemberPath(std::string_view name) {
  MemberPath path;
  if (name.empty()) return path.refusal = "it has no name", path;
  if (name.front() == '/' || name.front() == '\\') return path.refusal = "its name is absolute", path;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.size() >= 2 && letter(name[0]) && name[1] == ':') return path.refusal = "its name starts with a drive", path;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? name.size() - start : end - start);
    if (part == "..") {
      path.parts.clear();
      return path.refusal = "its name leads out with \"..\"", path;
    }
    if (!part.empty() && part != ".") path.parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return path;
}

}  // namespace kivo
