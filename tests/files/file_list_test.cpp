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

// An entry keeps its 8.3 name however it relates to the host name: the host
// name upper-cased, one of its aliases, or a name of its own; and its host
// identity whole.
TEST(FileList, KeepsEveryNameAndIdentityAsGiven) {
  struct Case {
    std::string dos, host;
  };
  const std::vector<Case> cases = {
      {"README.TXT", "readme.txt"},                 // the host name upper-cased
      {"LONGFI~1.TXT", "longfilename.txt"},         // an alias
      {"QUART~12.TEX", "Quarterly report.text"},    // a longer alias number
      {"QUA~1234.TEX", "Quarterly report 2.text"},
      {"LONGFI~7.TXT", "longfilename2.txt"},        // an alias of another number than the host's
      {"OTHER.DAT", "readme.dat"},                  // a name of its own
      {"NAMED.TXT", ""},                            // no host name
      {"LONG~1", std::string(300, 'x')},            // a host name no host allows
      {"\x80X", "\x80x"},
  };
  FileList list;
  uint64_t inode = 10;
  for (const Case& c : cases) ASSERT_TRUE(list.Add(c.dos, HostIdentity{c.host, inode++, -7}));
  ASSERT_EQ(list.file_count(), static_cast<int>(cases.size()));
  for (int i = 1; i <= list.file_count(); ++i) {
    const Case& c = cases[static_cast<size_t>(i - 1)];
    EXPECT_EQ(list.Name(i), c.dos) << i;
    EXPECT_EQ(list.NameField(i), NameField(c.dos)) << i;
    const HostIdentity host = list.Host(i);
    EXPECT_EQ(host.name, c.host.size() > 255 ? "" : c.host) << i;
    EXPECT_EQ(host.inode, 10u + static_cast<uint64_t>(i - 1)) << i;
    EXPECT_EQ(host.time, -7) << i;
  }
}

// Tags are counted as they change and the walks find them in list order.
TEST(FileList, TagsAreCountedAndFoundInOrder) {
  FileList list;
  for (int i = 0; i < 9; ++i) list.Add("F" + std::to_string(i), HostIdentity{"f" + std::to_string(i), 1, 1});
  list.Sort();
  EXPECT_EQ(list.FirstTagged(), 0);
  for (int n : {7, 3, 9, 3, 3}) list.ToggleTag(n);
  list.Tag(9);
  list.Untag(1);
  EXPECT_EQ(list.TaggedCount(), 3);
  std::vector<int> found;
  for (int n = list.FirstTagged(); n != 0; n = list.NextTagged(n)) found.push_back(n);
  EXPECT_EQ(found, (std::vector<int>{3, 7, 9}));
  EXPECT_EQ(list.NextTagged(9), 0);
  list.Clear();
  EXPECT_EQ(list.TaggedCount(), 0);
  EXPECT_EQ(list.left_out(), 0u);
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

namespace kivo {
namespace {

// The byte order of the name fields, for many names alike in parts: every
// byte of the padded name decides somewhere, equal names keep their order.
TEST(FileList, SortsLikeTheNameFieldsForManyNames) {
  uint32_t x = 7;
  const auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  const std::string alphabet = std::string("AB.~9 ") + "\x80\xFF";
  for (int round = 0; round < 20; ++round) {
    FileList list;
    std::vector<std::pair<std::string, uint64_t>> names;
    for (uint64_t i = 0; i < 3000; ++i) {
      std::string name;
      for (uint32_t k = next(13); k > 0; --k) name += alphabet[next(static_cast<uint32_t>(alphabet.size()))];
      names.emplace_back(name, i);
      list.Add(name, HostIdentity{"", i, 0});
    }
    list.Sort();
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      return NameField(a.first) < NameField(b.first);  // std::string compares bytes unsigned
    });
    ASSERT_EQ(list.file_count(), 3000);
    for (int n = 1; n <= list.file_count(); ++n) {
      ASSERT_EQ(list.Name(n), names[static_cast<size_t>(n - 1)].first) << round << " " << n;
      ASSERT_EQ(list.Host(n).inode, names[static_cast<size_t>(n - 1)].second) << round << " " << n;
    }
  }
}

}  // namespace
}  // namespace kivo
