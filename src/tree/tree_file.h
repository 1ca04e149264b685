// The tree cache file X:\kivotree.lst in each drive's root: one line per
// directory in scan order, each line the full path, a zero byte, CR LF.
// No header, no count, no end line.
#pragma once

#include <string>
#include <string_view>

#include "tree/dir_tree.h"

namespace kivo {

// Returns the tree file of a drive: "C:" gives "C:\kivotree.lst".
std::string TreeFileName(std::string_view drive);

// Returns the bytes of one tree file line for a path.
std::string TreeFileLine(std::string_view path);

// Appends the entries of a tree file's bytes to the table, stopping when it
// is full. Each line loses its leading blanks and every zero byte; a comma
// also ends an entry; lines may end in CR LF, LF or CR; empty entries are
// skipped. Returns the number of entries appended.
int ReadTreeFile(std::string_view bytes, DirTree& tree);

}  // namespace kivo
