#include "files/file_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo {
namespace {

// The order of the name fields as the window shows them: blank before full
// stop before letters, digits before letters, bytes unsigned; each entry
// keeps its own host identity.
TEST(FileList, SortsByThePaddedNameEntries) {
  FileList list;
  const std::vector<std::string> names = {"AB.TXT", "A.TXT", "ZZ", "A", "9.TXT", "LONGFI~1.TXT", "LONGFILE", "\x80X"};
  uint64_t inode = 1;
  for (const std::string& name : names) list.Add(name, HostIdentity{"host-" + name, inode++, 0});
  list.Sort();
  std::vector<std::string> sorted;
  for (int i = 1; i <= list.file_count(); ++i) {
    sorted.emplace_back(list.Name(i));
    EXPECT_EQ(list.Entry(i).host.name, "host-" + sorted.back());
  }
  EXPECT_EQ(sorted, (std::vector<std::string>{"9.TXT", "A", "A.TXT", "AB.TXT", "LONGFILE", "LONGFI~1.TXT", "ZZ",
                                              "\x80X"}));
}

// SPACE on the placeholder: its empty mark becomes a blank, then the check mark.
TEST(FileList, PlaceholderMarkGoesEmptyBlankTagged) {
  FileList list;
  list.SetPlaceholder();
  EXPECT_EQ(list.Line(1), " No Files!      ");
  list.ToggleTag(1);
  EXPECT_EQ(list.Line(1), " No Files!       ");
  EXPECT_FALSE(list.Tagged(1));
  list.ToggleTag(1);
  EXPECT_EQ(list.Line(1), " No Files!      \xFB");
  EXPECT_TRUE(list.Tagged(1));
}

}  // namespace
}  // namespace kivo
