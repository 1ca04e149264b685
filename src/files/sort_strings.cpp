/*
 * Shell sort: insertion passes over entries gap apart, the gap halving down to 1.
 */
#include "files/sort_strings.h"

#include <utility>

namespace kivo {

void SortStrings(std::vector<std::string>& table, size_t first, size_t n) {
  // std::string compares char_traits<char>, which orders bytes as unsigned.
  for (size_t gap = n / 2; gap > 0; gap /= 2) {
    for (size_t i = gap; i < n; ++i) {
      for (size_t j = i - gap + 1; j >= 1; j -= gap) {
        std::string& a = table[first + j - 1];
        std::string& b = table[first + j - 1 + gap];
        if (!(b < a)) break;
        std::swap(a, b);
        // j is unsigned, so the loop must end before j -= gap wraps below zero.
        if (j <= gap) break;
      }
    }
  }
}

}  // namespace kivo
