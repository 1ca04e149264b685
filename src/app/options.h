// What kivo runs with: the options of the DOS-style command tail (plain
// substring searches in the upper-cased tail) and the settings of kivo's own
// Unix options (command_line.h).
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace kivo {

// A capacity of `all`: the table takes every entry there is.
inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// How many entries each table holds (--dirs, --files, --members).
struct Capacities {
  std::size_t dirs = 256;      // directories in the tree, all drives together
  std::size_t files = 1023;    // files in the Files window
  std::size_t members = 256;   // members in the archive window
  bool operator==(const Capacities&) const = default;
};

struct Options {
  std::string tail;          // the command tail: leading blanks removed, a-z upper-cased
  int screen_rows = 25;      // "25" wins over "50", which wins over "43"
  bool cga_colours = false;  // "/CO": no bright backgrounds
  bool black_white = false;  // "BW": the monochrome scheme
  Capacities capacities;     // --dirs, --files, --members
  bool cache_trees = false;  // --cache-trees: every drive's tree file in the user's cache directory
};

// Returns the command tail the program was given: its arguments joined with single blanks.
std::string JoinTail(int argc, const char* const* argv);

// Reads the options from a command tail.
Options ParseOptions(std::string_view tail);

}  // namespace kivo
