// Texts of fixed-width fields (DOS names, paths and listing columns padded
// with blanks). Upper case is dosname::Upper and dosname::ToUpper.
#pragma once

#include <string_view>

namespace kivo {

// Returns text without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);
// Returns text without its trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace kivo
