// The options of the command tail: plain substring searches in the upper-cased tail.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

struct Options {
  std::string tail;          // the command tail: leading blanks removed, a-z upper-cased
  int screen_rows = 25;      // "25" wins over "50", which wins over "43"
  bool cga_colours = false;  // "/CO": no bright backgrounds
  bool black_white = false;  // "BW": the monochrome scheme
};

// Returns the command tail the program was given: its arguments joined with single blanks.
std::string JoinTail(int argc, const char* const* argv);

// Reads the options from a command tail.
Options ParseOptions(std::string_view tail);

}  // namespace kivo
