/*
 * Narrows the view without copying, so results point into the caller's characters; all-blank text
 * comes back empty.
 */
#include "pure/fixed_text.h"

namespace kivo {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace kivo
