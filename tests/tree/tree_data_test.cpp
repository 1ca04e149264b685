#include <gtest/gtest.h>

#include "tree/drive_list.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

TEST(DriveList, TakesEveryCharacterAfterThePlusElseTheCurrentDrive) {
  struct Case {
    std::string tail;
    std::vector<std::string> drives;
  };
  const Case cases[] = {
      {"", {"C:"}},
      {"/43", {"C:"}},
      {"+", {"C:"}},
      {"/50 +DCA", {"D:", "C:", "A:"}},
      {"+C /25", {"C:", " :", "/:", "2:", "5:"}},
      {"+C+D", {"C:", "+:", "D:"}},
      {"+ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", {}},  // 26 kept, checked below
  };
  for (const Case& c : cases) {
    const DriveList list = DriveList::FromTail(c.tail, 'C');
    if (c.drives.empty()) {
      ASSERT_EQ(list.count(), 26) << c.tail;
      EXPECT_EQ(list[1], "A:");
      EXPECT_EQ(list[26], "Z:");
    } else {
      EXPECT_EQ(list.entries(), c.drives) << c.tail;
    }
  }
  EXPECT_TRUE(DriveList::NamedInTail("+").empty());
}

TEST(TreeFile, LineIsThePathAZeroByteAndCrLf) {
  EXPECT_EQ(TreeFileName("D:"), "D:\\kivotree.lst");
  EXPECT_EQ(TreeFileLine("C:\\DOS\\"), std::string("C:\\DOS\\\0\r\n", 10));
}

TEST(TreeFile, ReaderAcceptsItsOwnLinesAndForeignOnes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"written by kivo", TreeFileLine("C:\\") + TreeFileLine("C:\\DOS\\"), {"C:\\", "C:\\DOS\\"}},
      {"no zero byte", "C:\\\r\nC:\\DOS\\\r\n", {"C:\\", "C:\\DOS\\"}},
      {"empty file", "", {}},
      {"no final line end", "C:\\\0\r\nC:\\X\\"s, {"C:\\", "C:\\X\\"}},
      {"leading blanks, LF only", "  C:\\\n\tC:\\A\\\n", {"C:\\", "\tC:\\A\\"}},
      {"blank lines skipped", "C:\\\r\n\r\n \r\nC:\\A\\\r\n", {"C:\\", "C:\\A\\"}},
      {"comma ends an entry", "C:\\A\\,C:\\B\\\r\n", {"C:\\A\\", "C:\\B\\"}},
  };
  for (const Case& c : cases) {
    DirTree tree;
    EXPECT_EQ(ReadTreeFile(c.bytes, tree), static_cast<int>(c.entries.size())) << c.name;
    std::vector<std::string> got;
    for (int i = 1; i <= tree.count(); ++i) got.push_back(tree[i]);
    EXPECT_EQ(got, c.entries) << c.name;
  }
}

TEST(TreeFile, ReaderStopsAtTheTablesCapacity) {
  DirTree tree;
  tree.Append("C:\\");
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += TreeFileLine("D:\\D" + std::to_string(i) + "\\");
  EXPECT_EQ(ReadTreeFile(bytes, tree), 255);
  EXPECT_EQ(tree.count(), 256);
  EXPECT_EQ(tree[256], "D:\\D254\\");
  EXPECT_EQ(tree[257], "");
  EXPECT_EQ(tree[0], "");
  EXPECT_FALSE(tree.Append("E:\\"));
}

TEST(TreeFile, ALineLongerThanAnyPathIsNoEntryAndTheReaderHoldsOneLine) {
  const std::string at_limit = "C:\\" + std::string(TreeFileReader::kMaxLineBytes - 5, 'A') + "\\";  // with its zero byte: 260
  const std::string over = "C:\\" + std::string(300, 'B') + "\\";
  DirTree tree;
  TreeFileReader reader(tree);
  // Fed a byte at a time: lines may cross blocks.
  for (const char c : TreeFileLine(over) + TreeFileLine(at_limit) + std::string(5000, '\0') + "\r\nC:\\X\\") {
    reader.Feed(std::string_view(&c, 1));
  }
  EXPECT_EQ(reader.Finish(), 2);
  EXPECT_EQ(tree[1], at_limit);
  EXPECT_EQ(tree[2], "C:\\X\\");
}

}  // namespace
}  // namespace kivo
