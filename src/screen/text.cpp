/*
 * Cuts and pads text for fixed-width columns; lengths are counted in bytes, one to a screen cell.
 */
#include "screen/text.h"

namespace kivo {

Field FieldOf(std::string_view text, std::string_view delimiter, int n) {
  if (delimiter.empty()) return {0, -1};
  // An empty text gives an empty field at 1 for any n, not a missing one.
  if (text.empty()) return {1, 0};
  const char sep = delimiter.front();
  size_t start = 0;
  for (int field = 1; start <= text.size(); ++field) {
    size_t end = text.find(sep, start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    if (field == n) {
      // In "a;" field 2 is {3, 0}, just past the text, while field 3 is missing and gives {0, 0}.
      if (last && start == text.size()) return {static_cast<int>(start) + 1, 0};  // after a trailing separator
      return {static_cast<int>(start) + 1, static_cast<int>(end - start)};
    }
    if (last) break;
    start = end + 1;
  }
  return {0, 0};
}

std::string NumberText(long long value) {
  std::string text = value < 0 ? "" : " ";
  text += std::to_string(value);
  return text;
}

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RightJustify(std::string_view text, size_t width) {
  // Only one blank is given up, such as NumberText's: " 1234" in width 4 becomes "1234", but
  // "12345" is cut to "1234".
  if (text.size() > width && !text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace kivo
