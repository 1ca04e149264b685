// Small text helpers of the fixed-width listings.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

// The mark of a tagged entry in the Files window and the archive window: a
// check mark in code page 437.
inline constexpr char kCheckMark = '\xFB';

// Start (1-based) and length of a field of a delimited text.
struct Field {
  int start = 0;
  int length = 0;
};

// Returns the n-th field (from 1) of text, the first character of delimiter
// separating fields: length -1 for an empty delimiter, 0 for a missing field.
Field FieldOf(std::string_view text, std::string_view delimiter, int n);

// Returns the decimal text of a number with one leading blank when it is not negative.
std::string NumberText(long long value);

// Returns text padded on the right with blanks, or cut, to width.
std::string PadRight(std::string_view text, size_t width);

// Returns text right-justified in width: padded on the left, or first losing
// a leading blank and then keeping its first characters when it is too long.
std::string RightJustify(std::string_view text, size_t width);

}  // namespace kivo
