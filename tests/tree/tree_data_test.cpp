/*
 * Checks the data side of the tree without a screen: drive lists taken from a tail string, the
 * line form of a tree file, and the reader that turns such lines back into DirTree entries. The
 * tests build bytes in memory, pass them to ReadTreeFile or feed them to a TreeFileReader piece by
 * piece, and compare the entries, the count added and the left_out flag. Entries are numbered from
 * 1.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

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
    // An empty list of drives marks the overlong case: 30 characters follow the plus, and the four
    // digits fall past the 26 kept, so Z: is the last.
    if (c.drives.empty()) {
      ASSERT_EQ(list.count(), 26) << c.tail;
      EXPECT_EQ(list[1], "A:");
      EXPECT_EQ(list[26], "Z:");
    } else {
      EXPECT_EQ(list.entries(), c.drives) << c.tail;
    }
  }
  // A bare plus names no drive here, though FromTail gives C: for the same tail: the current drive
  // is FromTail's fallback.
  EXPECT_TRUE(DriveList::NamedInTail("+").empty());
}

TEST(TreeFile, LineIsThePathAZeroByteAndCrLf) {
  EXPECT_EQ(TreeFileName("D:"), "D:\\kivotree.lst");
  // The literal holds a zero byte, so its length is given: 7 for the path, then zero, CR and LF
  // make 10.
  EXPECT_EQ(TreeFileLine("C:\\DOS\\"), std::string("C:\\DOS\\\0\r\n", 10));
}

TEST(TreeFile, ReaderAcceptsItsOwnLinesAndForeignOnes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
    const char* drive = "C:";
  };
  using namespace std::string_literals;
  // An embedded zero needs the s suffix, since a plain literal would end there when made into a
  // string.
  const Case cases[] = {
      {"written by kivo", TreeFileLine("C:\\") + TreeFileLine("C:\\DOS\\"), {"C:\\", "C:\\DOS\\"}},
      {"no zero byte", "C:\\\r\nC:\\DOS\\\r\n", {"C:\\", "C:\\DOS\\"}},
      {"empty file", "", {}},
      {"no final line end", "C:\\\0\r\nC:\\X\\"s, {"C:\\", "C:\\X\\"}},
      {"leading blanks, LF only", "  C:\\\n  C:\\A\\\n", {"C:\\", "C:\\A\\"}},
      {"blank lines skipped", "C:\\\r\n\r\n \r\nC:\\A\\\r\n", {"C:\\", "C:\\A\\"}},
      {"comma ends an entry", "C:\\A\\,C:\\B\\\r\n", {"C:\\", "C:\\A\\", "C:\\B\\"}},
      // A tree file describes its own directory, whatever letter it was written under.
      {"read under another letter", "C:\\\r\nC:\\ALPHA\\\r\nC:\\ALPHA\\BETA\\\r\n",
       {"D:\\", "D:\\ALPHA\\", "D:\\ALPHA\\BETA\\"}, "D:"},
      {"entries naming other drives", "C:\\\r\nE:\\X\\\r\nz:\\Y\\\r\n", {"C:\\", "C:\\X\\", "C:\\Y\\"}},
      {"the root first and once", "C:\\A\\\r\nC:\\\r\nC:\\B\\\r\nD:\\\r\n", {"C:\\", "C:\\A\\", "C:\\B\\"}},
      {"no absolute path", "\tC:\\A\\\r\nDOS\\\r\nC:DOS\\\r\n1:\\X\\\r\nC\r\n", {}},
      {"the final backslash added", "C:\\\r\nC:\\DOS\r\n", {"C:\\", "C:\\DOS\\"}},
  };
  for (const Case& c : cases) {
    DirTree tree;
    const TreeFileResult read = ReadTreeFile(c.bytes, tree, c.drive);
    // The count includes a root the reader puts in by itself: "C:\A\,C:\B\" names two paths and
    // adds three entries. Where no line yields a path, no root is added either.
    EXPECT_EQ(read.added, static_cast<int>(c.entries.size())) << c.name;
    EXPECT_FALSE(read.left_out) << c.name;
    std::vector<std::string> got;
    for (int i = 1; i <= tree.count(); ++i) got.push_back(tree[i]);
    EXPECT_EQ(got, c.entries) << c.name;
  }
}

TEST(TreeFile, ReaderStopsAtTheTablesCapacityAndSaysWhenEntriesAreLeftOut) {
  DirTree tree;
  tree.Append("C:\\");
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += TreeFileLine("D:\\D" + std::to_string(i) + "\\");
  const TreeFileResult read = ReadTreeFile(bytes, tree, "D:");
  EXPECT_EQ(read.added, 255);  // the root D:\ and 254 more
  EXPECT_TRUE(read.left_out);
  EXPECT_EQ(tree.count(), 256);
  EXPECT_EQ(tree[2], "D:\\");
  EXPECT_EQ(tree[256], "D:\\D253\\");
  EXPECT_EQ(tree[257], "");
  EXPECT_EQ(tree[0], "");
  EXPECT_FALSE(tree.Append("E:\\"));

  // Exactly as many entries as the table takes: nothing is left out; one more is.
  for (const int lines : {3, 4}) {
    DirTree small(3);
    std::string file = TreeFileLine("C:\\");
    // A blank line follows each directory. With three entries the last blank comes when the table
    // is already full, and it must not count as an entry left out.
    for (int i = 1; i < lines; ++i) file += TreeFileLine("C:\\D" + std::to_string(i) + "\\") + "\r\n";
    EXPECT_EQ(ReadTreeFile(file, small, "C:").left_out, lines > 3) << lines;
    EXPECT_EQ(small.count(), 3) << lines;
  }

  // Without a limit every line is taken.
  DirTree all(DirTree::kUnlimited);
  EXPECT_EQ(ReadTreeFile(TreeFileLine("D:\\") + bytes, all, "D:").added, 301);
}

TEST(TreeFile, ALineLongerThanAnyPathIsNoEntryAndTheReaderHoldsOneLine) {
  const std::string at_limit = "C:\\" + std::string(kMaxTreePathBytes - 4, 'A') + "\\";
  // One byte over: 3 for the root, the limit less 3 for the name, and 1 for the final backslash.
  const std::string over = "C:\\" + std::string(kMaxTreePathBytes - 3, 'B') + "\\";
  ASSERT_EQ(at_limit.size(), kMaxTreePathBytes);
  DirTree tree;
  TreeFileReader reader(tree, "C:");
  // Fed a byte at a time: lines may cross blocks.
  for (const char c : TreeFileLine("C:\\") + TreeFileLine(over) + TreeFileLine(at_limit) +
                          std::string(kMaxTreePathBytes + 100, '\0') + "\r\nC:\\X\\") {
    reader.Feed(std::string_view(&c, 1));
  }
  // Finish takes in C:\X\, which has no line end. With the root and at_limit that makes three; the
  // overlong path and the run of zero bytes add nothing.
  EXPECT_EQ(reader.Finish(), 3);
  EXPECT_EQ(tree[2], at_limit);
  EXPECT_EQ(tree[3], "C:\\X\\");
}

// Whatever bytes a tree file holds, the entries read from it name the drive
// it is read for, start with its root (once), end in a backslash and keep
// within the path limit, and the table never takes more than it holds.
TEST(TreeFile, EntriesReadKeepTheirFormWhateverTheBytes) {
  // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(18);
  static constexpr char kBytes[] = {'C', 'D', 'x', ':', '\\', '\\', ' ', '\0', '\r', '\n', ',', '/', '.'};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const size_t size = random() % 200;
    for (size_t i = 0; i < size; ++i) bytes += kBytes[random() % sizeof kBytes];
    // Lines at the limit: one past it, and one that reaches it only with its final backslash.
    if (round % 100 == 0) bytes += "C:\\" + std::string(kMaxTreePathBytes, 'L') + "\r\n";
    // The line end in front closes the random bytes, so the long path starts a line. It fills the
    // limit before its backslash is added, and with it would be one byte too long.
    if (round % 100 == 1) bytes += "\r\nC:\\" + std::string(kMaxTreePathBytes - 3, 'L') + "\r\n";
    const size_t capacity = round % 2 == 0 ? 4 : DirTree::kUnlimited;
    DirTree tree(capacity);
    const TreeFileResult read = ReadTreeFile(bytes, tree, "D:");
    ASSERT_EQ(read.added, tree.count());
    ASSERT_LE(static_cast<size_t>(tree.count()), capacity);
    // Entries may be left out only when the table is full.
    ASSERT_TRUE(!read.left_out || static_cast<size_t>(tree.count()) == capacity);
    for (int i = 1; i <= tree.count(); ++i) {
      const std::string_view e = tree.View(i);
      ASSERT_TRUE(e.starts_with("D:\\")) << e;
      ASSERT_EQ(e.back(), '\\') << e;
      ASSERT_LE(e.size(), kMaxTreePathBytes);
      // Holds both ways: the first entry is the root, and no later one is.
      ASSERT_EQ(i == 1, e == "D:\\") << e;
    }
  }
}

TEST(TreeFile, TheBytesReadGrowWithTheCapacity) {
  EXPECT_GE(MaxTreeFileBytes(256), 256 * (kMaxTreePathBytes + 3));
  EXPECT_LT(MaxTreeFileBytes(256), 2u << 20);
  EXPECT_EQ(MaxTreeFileBytes(50'000), MaxTreeFileBytes(256) / 256 * 50'000);
  // No limit on entries means no limit on bytes: the largest value stands in place of a product
  // that could overflow.
  EXPECT_EQ(MaxTreeFileBytes(DirTree::kUnlimited), std::numeric_limits<uint64_t>::max());
}

}  // namespace
}  // namespace kivo
