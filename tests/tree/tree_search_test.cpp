/*
 * Checks the order in which FindFileEntry asks the directories of a tree for a file. The callback
 * stands in for the disk: it records each path asked and answers from a set of numbers, so both
 * the entry found and the number of questions can be compared.
 */
#include "tree/tree_search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kivo {
namespace {

// Nine directories C:\D1\ .. C:\D9\; the file lies in the ones given.
struct SearchCase {
  const char* name;
  std::set<int> holding;
  int selection;
  bool repeated;
  // 0 means the file was found nowhere.
  int want;
  int want_tests;  // directories asked, one open each
};

// The selected directory is asked first, but on a repeated search a hit there is passed over until
// the round is complete. Repeated from 8, the order is 8, 9, 1, 2, 3: five questions.
TEST(FindFileEntryTest, SearchOrder) {
  DirTree tree;
  for (int d = 1; d <= 9; ++d) tree.Append("C:\\D" + std::to_string(d) + "\\");
  const SearchCase cases[] = {
      {"new name: after the selection first", {3, 8}, 5, false, 8, 4},
      {"repeated from 8: wraps to 3", {3, 8}, 8, true, 3, 5},
      {"repeated from 3: on to 8", {3, 8}, 3, true, 8, 6},
      {"found in the selected directory", {5}, 5, false, 5, 1},
      {"repeated: the selected directory again, last", {5}, 5, true, 5, 10},
      {"before the selection only", {2}, 5, false, 2, 7},
      {"nowhere", {}, 5, false, 0, 10},
      {"selection on the last entry", {1}, 9, false, 1, 2},
  };
  for (const SearchCase& c : cases) {
    std::vector<std::string> asked;
    const int got = FindFileEntry(tree, c.selection, "X.TXT", c.repeated, [&](std::string_view path) {
      asked.emplace_back(path);
      // Character 4 of "C:\D5\X.TXT" is the digit, which works for single-digit names.
      return c.holding.count(path[4] - '0') > 0;
    });
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(static_cast<int>(asked.size()), c.want_tests) << c.name;
    ASSERT_FALSE(asked.empty()) << c.name;
    EXPECT_EQ(asked.front(), "C:\\D" + std::to_string(c.selection) + "\\X.TXT") << c.name;
  }
}

TEST(FindFileEntryTest, PathsGetTheirBackslashAndLoseTrailingBlanks) {
  DirTree tree;
  tree.Append("C:\\DOS  ");
  std::string asked;
  FindFileEntry(tree, 1, "A.B", false, [&](std::string_view path) {
    asked = path;
    return false;
  });
  EXPECT_EQ(asked, "C:\\DOS\\A.B");
  // The callback says yes to anything, so the 0 comes from the empty tree.
  EXPECT_EQ(FindFileEntry(DirTree{}, 1, "A.B", false, [](std::string_view) { return true; }), 0);
}

}  // namespace
}  // namespace kivo
