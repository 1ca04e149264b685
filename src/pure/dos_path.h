// DOS path text: drive, absolute or relative, and the names below a drive's
// root. Pure text work; finding the host entries is dos_fs's job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivo::dospath {

// A DOS path split up: "C:\DOS\UTIL" is drive 'C', absolute, {"DOS", "UTIL"}.
struct DosPath {
  char drive = 0;                  // upper-case letter, 0 when none is given
  bool absolute = false;           // starts at the drive's root
  std::vector<std::string> parts;  // names as written; "." and ".." kept
};

// The drive number of a letter of either case, 0 for A: to 25 for Z:; -1 for
// anything else.
constexpr int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}
// The upper-case letter of a drive number from DriveIndex.
constexpr char DriveLetter(int index) { return static_cast<char>('A' + index); }

// Splits text at "\" and "/" (both separate names; repeated separators count
// as one). "C:" at the start names the drive; a trailing separator adds nothing.
DosPath Parse(std::string_view text);

// The names below the root that parts lead to from the directory `from` (or
// from the root when absolute): "." stays, ".." goes up one level and stops at
// the root, so no path ever leads above a drive's root.
std::vector<std::string> Apply(const std::vector<std::string>& from, const DosPath& path);

// "\" for the root, else "\DOS\UTIL".
std::string Format(const std::vector<std::string>& parts);

}  // namespace kivo::dospath
