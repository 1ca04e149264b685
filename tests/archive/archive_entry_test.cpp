#include "archive/archive_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kivo {
namespace {

// Every field of the member read back from the table, beside the one given.
void ExpectSame(const EntryView& got, const ArchiveEntry& want, const std::string& label) {
  EXPECT_EQ(got.format, want.format) << label;
  EXPECT_EQ(got.stored_name, want.stored_name) << label;
  EXPECT_EQ(got.unicode_path, want.unicode_path) << label;
  EXPECT_EQ(got.utf8_name, want.utf8_name) << label;
  EXPECT_EQ(got.host_system, want.host_system) << label;
  EXPECT_EQ(got.external_attributes, want.external_attributes) << label;
  EXPECT_EQ(got.unpacked, want.unpacked) << label;
  EXPECT_EQ(got.packed, want.packed) << label;
  EXPECT_EQ(got.method, want.method) << label;
  EXPECT_EQ(got.flags, want.flags) << label;
  EXPECT_EQ(got.packed_size, want.packed_size) << label;
  EXPECT_EQ(got.method_name, want.method_name) << label;
}

ArchiveEntry Member(std::string name, uint64_t unpacked = 0, uint64_t packed = 0) {
  ArchiveEntry e;
  e.stored_name = std::move(name);
  e.unpacked = unpacked;
  e.packed = packed;
  return e;
}

// The table keeps each member as given, whatever its kind: sizes on both
// sides of 32 bits, names of every length with and without a Unicode Path or
// a method name, every format, and kinds of member that repeat among many
// others (so that a kind is met again after it has left the table's memory
// of recent ones).
TEST(EntryTable, KeepsEveryFieldOfEveryMember) {
  std::vector<std::pair<std::string, ArchiveEntry>> cases;
  cases.push_back({"plain", Member("DIR/FILE.TXT", 8, 7)});
  cases.push_back({"empty name", Member("")});
  cases.push_back({"a name of 70,000 bytes", Member(std::string(70'000, 'n'), 1, 1)});
  cases.push_back({"sizes just below 32 bits", Member("A", 0xFFFFFFFE, 0xFFFFFFFE)});
  cases.push_back({"unpacked at 32 bits", Member("B", 0xFFFFFFFF, 3)});
  cases.push_back({"packed at 32 bits", Member("C", 3, 0xFFFFFFFF)});
  cases.push_back({"the largest sizes", Member("D", UINT64_MAX, UINT64_MAX - 1)});
  {
    ArchiveEntry e = Member("caf\x82.txt", 100, 40);
    e.unicode_path = "caf\xC3\xA9.txt";
    e.utf8_name = true;
    e.host_system = 3;
    e.external_attributes = 0x81A40000;
    e.method = 8;
    e.flags = 0x0808;
    cases.push_back({"a Unicode Path and every number", e});
  }
  {
    ArchiveEntry e = Member("src/deep/main.c", 5000);
    e.format = ArchiveFormat::kLibarchive;
    e.packed_size = PackedSize::kInStream;
    e.method_name = "xz";
    cases.push_back({"a method name", e});
    e.packed_size = PackedSize::kUnknown;
    e.stored_name.clear();
    cases.push_back({"a method name, no stored name", e});
  }
  {
    ArchiveEntry e = Member("OLD.ARC", 3, 3);
    e.format = ArchiveFormat::kArc;
    e.method = 2;
    cases.push_back({"ARC", e});
  }
  for (uint32_t i = 0; i < 300; ++i) {
    // 150 kinds, each met twice, 150 members apart.
    ArchiveEntry e = Member("K" + std::to_string(i), i, i / 2);
    e.external_attributes = (0100000 | (i % 150)) << 16;
    e.host_system = 3;
    cases.push_back({"kind " + std::to_string(i % 150) + ", member " + std::to_string(i), e});
  }

  EntryTable table;
  for (const auto& [label, entry] : cases) {
    ASSERT_TRUE(table.CanHold(entry)) << label;
    table.push_back(entry);
  }
  ASSERT_EQ(table.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) ExpectSame(table[i], cases[i].second, cases[i].first);
  // An owned copy keeps them too, and so does a copy of the table.
  const EntryTable copy = table;
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpectSame(ArchiveEntry(copy[i]), cases[i].second, "copied: " + cases[i].first);
  }
}

// A member of the table itself is added with its names, however the buffer
// holding them grows meanwhile.
TEST(EntryTable, TakesAMemberOfItself) {
  ArchiveEntry odd = Member("pkg/run.sh", 10);
  odd.format = ArchiveFormat::kLibarchive;
  odd.method_name = "gzip";
  ArchiveEntry path = Member("caf\x82", 1);
  path.unicode_path = "caf\xC3\xA9";
  EntryTable table = {Member("FIRST.TXT", 1, 1), odd, path};
  for (int round = 0; round < 200; ++round) table.push_back(table[static_cast<size_t>(round % 3)]);
  ASSERT_EQ(table.size(), 203u);
  const ArchiveEntry kept[] = {Member("FIRST.TXT", 1, 1), odd, path};
  for (size_t i = 0; i < table.size(); ++i) ExpectSame(table[i], kept[i % 3], "member " + std::to_string(i));
}

// Only the order moves: a new order applies to the order before it, members
// added afterwards come last, and iterating reads the table's order.
TEST(EntryTable, ReorderPutsTheMembersInTheNewOrder) {
  EntryTable table = {Member("a"), Member("b"), Member("c"), Member("d")};
  const auto names = [&table] {
    std::string out;
    for (const EntryView e : table) out += std::string(e.stored_name) + ",";
    return out;
  };
  table.Reorder({3, 1, 0, 2});
  EXPECT_EQ(names(), "d,b,a,c,");
  table.Reorder({2, 0, 3, 1});
  EXPECT_EQ(names(), "a,d,c,b,");
  table.push_back(Member("e"));
  EXPECT_EQ(names(), "a,d,c,b,e,");
  EXPECT_EQ(table.front().stored_name, "a");
  EXPECT_EQ(table.back().stored_name, "e");
  EXPECT_EQ(table[1].stored_name, "d");
}

}  // namespace
}  // namespace kivo
