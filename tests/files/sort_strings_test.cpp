/*
 * Checks SortStrings on whole tables and on part of one, against hand-written orders and against
 * std::sort. Tables are plain string vectors sorted in place.
 */
#include "files/sort_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "files/file_list.h"

namespace kivo {
namespace {

// Takes the table by value, so the sort works on a copy and a literal list can be passed in.
std::vector<std::string> Sorted(std::vector<std::string> table) {
  SortStrings(table);
  return table;
}

TEST(SortStringsTest, PaddedNamesSortInByteOrder) {
  // Blank before full stop before letters; digits before letters.
  EXPECT_EQ(Sorted({NameEntry("AB.TXT"), NameEntry("A.TXT"), NameEntry("ZZ"), NameEntry("A"), NameEntry("9.TXT"),
                    NameEntry("LONGFI~1.TXT"), NameEntry("LONGFILE")}),
            (std::vector<std::string>{NameEntry("9.TXT"), NameEntry("A"), NameEntry("A.TXT"), NameEntry("AB.TXT"),
                                      NameEntry("LONGFILE"), NameEntry("LONGFI~1.TXT"), NameEntry("ZZ")}));
}

TEST(SortStringsTest, BytesCompareUnsignedAndPrefixesFirst) {
  // Compared as a signed char, \xFB would be negative and come before the letters.
  EXPECT_EQ(Sorted({"\xFB", "z", "ab", "a", ""}), (std::vector<std::string>{"", "a", "ab", "z", "\xFB"}));
  EXPECT_EQ(Sorted({"b"}), std::vector<std::string>{"b"});
  EXPECT_EQ(Sorted({}), std::vector<std::string>{});
}

TEST(SortStringsTest, SortsOnlyTheGivenRange) {
  std::vector<std::string> table{"", "c", "a", "b", "0"};
  // Only indexes 1 to 3 may move: "0" would sort before "a", yet it stays at the end.
  SortStrings(table, 1, 3);
  EXPECT_EQ(table, (std::vector<std::string>{"", "a", "b", "c", "0"}));
}

TEST(SortStringsTest, AgreesWithStandardSortOnShuffledTables) {
  // The fixed seed gives the same tables on each run.
  std::mt19937 rng(4);
  for (size_t n : {2u, 3u, 17u, 1023u}) {
    std::vector<std::string> table;
    // At most 500 different names exist, so the table of 1023 must contain duplicates.
    for (size_t i = 0; i < n; ++i) table.push_back(NameEntry("F" + std::to_string(rng() % 500) + ".DAT"));
    std::vector<std::string> expected = table;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(table), expected) << n;
  }
}

}  // namespace
}  // namespace kivo
