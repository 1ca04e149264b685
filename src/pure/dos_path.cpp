/*
 * Splits path text into drive, root flag and names, then folds the names onto a directory list in
 * which empty means the root; Apply ignores path.drive, so `from` must already belong to the right
 * drive.
 */
#include "pure/dos_path.h"

namespace kivo::dospath {

DosPath Parse(std::string_view text) {
  DosPath path;
  if (text.size() >= 2 && text[1] == ':') {
    // Without a letter before the colon nothing is stripped: "1:\X" gives drive 0, relative,
    // {"1:", "X"}.
    if (const int drive = DriveIndex(text[0]); drive >= 0) {
      path.drive = DriveLetter(drive);
      text.remove_prefix(2);
    }
  }
  const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  // Tested after the drive is removed, so "C:DOS" is relative.
  path.absolute = !text.empty() && is_separator(text.front());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > start) path.parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

std::vector<std::string> Apply(const std::vector<std::string>& from, const DosPath& path) {
  std::vector<std::string> out = path.absolute ? std::vector<std::string>{} : from;
  for (const std::string& part : path.parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  return out;
}

std::string Format(const std::vector<std::string>& parts) {
  if (parts.empty()) return "\\";
  std::string out;
  for (const std::string& part : parts) out += "\\" + part;
  return out;
}

}  // namespace kivo::dospath
