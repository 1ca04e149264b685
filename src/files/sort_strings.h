// The in-place Shell sort of the file list and the archive listings.
#pragma once

#include <string>
#include <vector>

namespace kivo {

// Sorts entries first..first+n-1 ascending by unsigned byte value (a prefix
// sorts first; equal strings keep their places), with the gap sequence n/2, n/4 ... 1.
void SortStrings(std::vector<std::string>& table, size_t first, size_t n);

// Sorts a whole table the same way.
inline void SortStrings(std::vector<std::string>& table) { SortStrings(table, 0, table.size()); }

}  // namespace kivo
