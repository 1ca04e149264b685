#include "archive/listing_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "archive/byte_source.h"
#include "archive/zip_reader.h"
#include "archive_fixtures.h"

namespace kivo {
namespace {

TEST(ListingLine, PutsEachFieldInItsColumns) {
  //                  1...5...10...15...20...25...30...35...40...45...50...55..58
  EXPECT_EQ(ListingLine("README.TXT", 13893, "Deflated", 6464),
            "README.TXT         13893    Deflated         6464     53% ");
  EXPECT_EQ(ListingLine("", 0, "Stored", 0), std::string(22, ' ') + " 0    Stored              0      0% ");
  EXPECT_EQ(ListingLine("", 0, "", 0).size(), 58u);
}

TEST(ListingLine, LibarchiveMembersShowTheirOwnNameAndOnlyWhatTheFormatKnows) {
  struct Case {
    const char* stored;
    bool utf8;
    uint64_t size;
    const char* method;
    PackedSize packed_size;
    uint64_t packed;
    const char* line;
  } cases[] = {
      //                                                                    1...5...10...15...20...25...30...35...40...45...50...55..58
      {"linux-6.1/drivers/net/e1000e/netdev.c", false, 12345, "xz", PackedSize::kInStream, 0,
       "netdev.c           12345    xz          in stream     n/a "},
      {"./a/very_long_member_name.txt", false, 7, "gzip", PackedSize::kInStream, 0,
       "very_long_me           7    gzip        in stream     n/a "},
      {"dir/x.txt", false, 100, "Stored", PackedSize::kKnown, 100,
       "x.txt                100    Stored            100      0% "},
      {"docs/readme", false, 2000, "7-Zip", PackedSize::kUnknown, 0,
       "readme              2000    7-Zip         unknown     n/a "},
      {"d/\xC3\xBC.txt", true, 1, "-lh5-", PackedSize::kUnknown, 0,
       "\x81.txt                  1    -lh5-         unknown     n/a "},
      {"odd/", false, 0, "Stored", PackedSize::kKnown, 0,
       "odd                    0    Stored              0      0% "},
      {"top", false, 0, "Symlink", PackedSize::kInStream, 0,
       "top                    0    Symlink     in stream     n/a "},
      // Past ten digits a size is told in KiB, MiB ...: its first ten digits would read as a tenth of it.
      {"disk.img", false, 9999999999, "Stored", PackedSize::kKnown, 9999999999,
       "disk.img      9999999999    Stored     9999999999      0% "},
      {"disk.img", false, 10737418240, "Stored", PackedSize::kKnown, 10737418240,
       "disk.img       10485760K    Stored      10485760K      0% "},
      {"big.bin", false, 10737418752, "xz", PackedSize::kInStream, 0,
       "big.bin        10485761K    xz          in stream     n/a "},
      {"huge", false, UINT64_MAX, "xz", PackedSize::kInStream, 0,
       "huge           16777216T    xz          in stream     n/a "},
  };
  for (const auto& c : cases) {
    ArchiveEntry entry;
    entry.format = ArchiveFormat::kLibarchive;
    entry.stored_name = c.stored;
    entry.utf8_name = c.utf8;
    entry.unpacked = c.size;
    entry.method_name = c.method;
    entry.packed_size = c.packed_size;
    entry.packed = c.packed;
    EXPECT_EQ(ListingLine(entry), c.line) << c.stored;
    EXPECT_EQ(ListingLine(entry).size(), kListingLineWidth);
  }
  EXPECT_EQ(std::string(ListingHeader(ArchiveFormat::kLibarchive)),
            " --Filename--   Reg_Size      Method       Packed    Saved    Tagged ");
}

TEST(ListingLine, LongNumbersLoseTheirBlankBeforeAnyDigit) {
  struct Case {
    uint64_t size;
    const char* field;  // columns 15-24
  } cases[] = {
      {123456789, " 123456789"},
      {1234567890, "1234567890"},              // ten digits stay whole
      {3000000000, "3000000000"},              // above the signed 32-bit range: no minus sign
      {12345678901, "1234567890"},             // eleven digits keep their first ten
      {UINT64_MAX, "1844674407"},
  };
  for (const auto& c : cases) {
    const std::string line = ListingLine("X", c.size, "Stored", c.size);
    EXPECT_EQ(line.substr(14, 10), c.field) << c.size;
    EXPECT_EQ(line.substr(39, 10), c.field) << c.size;
  }
}

TEST(SavingField, RoundsHalvesToEvenAndFitsFourColumns) {
  struct Case {
    uint64_t unpacked, packed;
    const char* field;
  } cases[] = {
      {8, 7, " 12%"},            // 12.5 goes down to the even 12
      {200, 173, " 14%"},        // 13.5 goes up to the even 14
      {0, 0, "  0%"},            // nothing to save
      {0, 50, "  0%"},
      {100, 105, " -5%"},
      {100, 145, "-45%"},
      {100, 0, "100%"},          // the blank goes, the percent sign stays
      {1000, 1004, "  0%"},      // -0.4 rounds to 0, never "-0"
      {1000, 995, "  0%"},       // 0.5 rounds to the even 0
      {1, 0xFFFFFFFFull, "-429"},  // a huge growth keeps its first characters
      {1, UINT64_MAX, "-184"},
      {3000000000, 1500000000, " 50%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SavingField(c.unpacked, c.packed), c.field) << c.unpacked << " " << c.packed;
  }
}

TEST(ListingName, CutsAtAZeroFromTheSecondPositionThenKeepsTwelve) {
  using namespace std::string_literals;
  struct Case {
    std::string stored, shown;
  } cases[] = {
      {"SUBDIR/README.TXT", "SUBDIR/READM"},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"AB\0CD"s, "AB"},
      {"A\0"s, "A"},
      {"\0ABC"s, "\0ABC"s},   // a zero only in the first position cuts nothing
      {"\0"s, "\0"s},
      {"", ""},
      {"ABCDEFGHIJKLM"s, "ABCDEFGHIJKL"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingName(c.stored), c.shown) << c.stored;
}

TEST(SortByListingLine, SortsByLineThenStoredNameKeepingEachNameWithItsLine) {
  const auto entry = [](std::string name, uint64_t size) {
    ArchiveEntry e;
    e.stored_name = std::move(name);
    e.unpacked = e.packed = size;
    return e;
  };
  // The first two share a line (same 12 characters, same sizes) and differ in their stored names.
  EntryTable entries = {entry("LONGNAME.TXT.B", 5), entry("\x8E" "b", 1), entry("LONGNAME.TXT.A", 5),
                        entry("LONGNAME.TXT", 9), entry("Zed", 2)};
  const auto lines = SortByListingLine(entries);
  std::vector<std::string> names;
  for (const auto& e : entries) names.emplace_back(e.stored_name);
  EXPECT_EQ(names, (std::vector<std::string>{"LONGNAME.TXT.A", "LONGNAME.TXT.B", "LONGNAME.TXT", "Zed", "\x8E" "b"}));
  ASSERT_EQ(lines.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(lines[i], ListingLine(entries[i])) << i;
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// Names and sizes drawn from small alphabets, so that many members share
// their name field, their whole line, even their stored name; every format,
// UTF-8 names with broken sequences, zero bytes anywhere.
EntryTable RandomEntries(uint32_t seed, size_t count) {
  uint32_t x = seed;
  const auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  static const std::vector<std::string> pieces = {"a", "B", "dir/", "LONGNAME", ".TXT", "\xC3\xA9", "\xE2\x82",
                                                  "\x80", std::string(1, '\0'), "~1", "zz", " "};
  EntryTable entries;
  for (size_t i = 0; i < count; ++i) {
    ArchiveEntry e;
    e.format = static_cast<ArchiveFormat>(next(3));
    for (uint32_t k = next(5); k > 0; --k) e.stored_name += pieces[next(static_cast<uint32_t>(pieces.size()))];
    e.utf8_name = next(2) == 1;
    e.unpacked = next(3) * 1000;
    e.packed = e.unpacked / (1 + next(2));
    e.method = static_cast<uint16_t>(next(2) * 8);
    e.method_name = next(2) ? "xz" : "Stored";
    e.packed_size = static_cast<PackedSize>(next(3));
    e.external_attributes = static_cast<uint32_t>(i);  // tells the members apart
    entries.push_back(std::move(e));
  }
  return entries;
}

// The order the listing shows, as it reads: every line made, a stable sort
// by line, then stored name.
EntryTable SortedByWholeLines(EntryTable entries) {
  std::vector<std::string> lines;
  for (const auto& e : entries) lines.push_back(ListingLine(e));
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (const int c = lines[a].compare(lines[b]); c != 0) return c < 0;
    return entries[a].stored_name < entries[b].stored_name;
  });
  EntryTable sorted;
  for (size_t i : order) sorted.push_back(entries[i]);
  return sorted;
}

// The sort that makes lines only for members alike in their name fields
// gives the order of the sort over whole lines, member for member.
TEST(SortAsListed, GivesTheOrderOfTheWholeLines) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    EntryTable entries = RandomEntries(seed, 200);
    const EntryTable want = SortedByWholeLines(entries);
    SortAsListed(entries);
    ASSERT_EQ(entries.size(), want.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].external_attributes, want[i].external_attributes) << "seed " << seed << ", position " << i;
    }
    for (const EntryView e : entries) {
      const std::array<char, 12> field = ShownNameField(e);
      EXPECT_EQ(std::string(field.data(), field.size()), ListingLine(e).substr(0, 12)) << e.stored_name;
    }
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// Archives are often stored in the order of their name fields. Such a table,
// with many members alike in their fields, some named by a Unicode Path,
// sorts as the whole lines do; one whose fields all differ does not move.
TEST(SortAsListed, ATableAlreadyInNameOrderSortsAsTheWholeLines) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    EntryTable random = RandomEntries(seed, 200);
    std::vector<ArchiveEntry> members(random.begin(), random.end());
    for (size_t i = 0; i < members.size(); i += 3) {
      if (members[i].format != ArchiveFormat::kZip) continue;
      members[i].unicode_path = "\xC3\xA9t\xC3\xA9" + members[i].stored_name;
      members[i].utf8_name = true;
    }
    const auto field = [](const ArchiveEntry& e) {
      const std::array<char, 12> f = ShownNameField(e);
      return std::string(f.data(), f.size());
    };
    std::stable_sort(members.begin(), members.end(),
                     [&](const ArchiveEntry& a, const ArchiveEntry& b) { return field(a) < field(b); });
    EntryTable entries;
    for (const ArchiveEntry& e : members) entries.push_back(e);
    const EntryTable want = SortedByWholeLines(entries);
    SortAsListed(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].external_attributes, want[i].external_attributes) << "seed " << seed << ", position " << i;
      EXPECT_EQ(field(ArchiveEntry(entries[i])), ListingLine(entries[i]).substr(0, 12)) << entries[i].stored_name;
    }
  }
  EntryTable distinct;
  for (int i = 0; i < 50; ++i) {
    ArchiveEntry e;
    e.stored_name = "F" + std::to_string(1000 + i);
    e.unpacked = static_cast<uint64_t>(50 - i);  // by size alone the order would turn round
    e.external_attributes = static_cast<uint32_t>(i);
    distinct.push_back(e);
  }
  SortAsListed(distinct);
  for (size_t i = 0; i < distinct.size(); ++i) EXPECT_EQ(distinct[i].external_attributes, i);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A source tree packed from its top directory: every member alike in its
// name field, so the rest of the lines decides, column by column, then the
// stored names. Sizes on both sides of ten digits (where a size loses its
// last digit, or turns to K), few methods, many members alike in their
// whole lines: runs of every length, at every column.
TEST(SortAsListed, MembersAlikeInTheirNameFieldsSortAsTheWholeLines) {
  static const uint64_t kSizes[] = {0, 5, 999'999'999, 1'000'000'000, 9'999'999'999, 10'000'000'000, 12'345'678'901};
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    uint32_t x = seed;
    const auto next = [&x](uint32_t n) {
      x = x * 1103515245u + 12345u;
      return (x >> 16) % n;
    };
    EntryTable entries;
    for (uint32_t i = 0; i < 700; ++i) {
      ArchiveEntry e;
      e.format = static_cast<ArchiveFormat>(next(3));
      e.stored_name = "linux-6.1/drivers/" + std::string(next(3), 'x') + (next(2) ? "a.c" : "b.c");
      e.unpacked = kSizes[next(4) == 0 ? next(7) : 1];
      e.packed = kSizes[next(7)];
      e.method = static_cast<uint16_t>(next(2) * 8);
      e.method_name = next(2) ? "xz" : "Stored";
      e.packed_size = static_cast<PackedSize>(next(3));
      e.external_attributes = i;
      entries.push_back(e);
    }
    const EntryTable want = SortedByWholeLines(entries);
    SortAsListed(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].external_attributes, want[i].external_attributes) << "seed " << seed << ", position " << i;
    }
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A table notes, as members are added, whether their name fields rise, and
// the sort then leaves it as it is. Each table here is in rising order of
// its stored bytes, yet not in the listing's order: the noting must look at
// the names as they show (UTF-8 converted, cut at a zero byte, a tarball
// member by its last part, a Unicode Path in place of the stored name) and
// at fields alike, or the sort would wrongly leave these tables alone. Each
// is added member by member, and (as ZIP members) read from an archive.
TEST(SortAsListed, ATableWhoseBytesRiseButWhoseShownNamesDoNotIsSorted) {
  struct Name {
    std::string stored;
    std::string unicode_path;  // ZIP: given in a Unicode Path extra field
  };
  struct Case {
    const char* label;
    ArchiveFormat format;
    bool utf8;
    std::vector<Name> names;
  } cases[] = {
      {"UTF-8: \xC3\xA9 shows as 82, \xC3\xBC as 81", ArchiveFormat::kZip, true, {{"\xC3\xA9", ""}, {"\xC3\xBC", ""}}},
      {"a zero byte cuts the shown name", ArchiveFormat::kZip, false, {{std::string("AB\0Z", 4), ""}, {"AB", ""}}},
      {"fields alike past twelve bytes", ArchiveFormat::kZip, false, {{"ABCDEFGHIJKLZ", ""}, {"ABCDEFGHIJKLZ", ""}}},
      {"a Unicode Path is the name", ArchiveFormat::kZip, false, {{"A1", "Z"}, {"B1", ""}}},
      {"a tarball member shows its last part", ArchiveFormat::kLibarchive, false, {{"a/c", ""}, {"z/b", ""}}},
  };
  for (const Case& c : cases) {
    EntryTable added;
    std::vector<testing::ZipMember> zip_members;
    for (size_t i = 0; i < c.names.size(); ++i) {
      ArchiveEntry e;
      e.format = c.format;
      e.stored_name = c.names[i].stored;
      e.unicode_path = c.names[i].unicode_path;
      e.utf8_name = c.utf8 || !e.unicode_path.empty();
      e.unpacked = c.names.size() - i;  // members alike in name show the larger first
      e.external_attributes = static_cast<uint32_t>(i);
      added.push_back(e);
      testing::ZipMember z = testing::Member(e.stored_name, 0, 0, static_cast<uint32_t>(e.unpacked), c.utf8 ? 0x0800 : 0);
      if (!e.unicode_path.empty()) z.extra = testing::UnicodePathExtra(e.unicode_path, e.stored_name);
      zip_members.push_back(z);
    }
    const EntryTable want = SortedByWholeLines(added);
    ASSERT_NE(want[0].unpacked, added[0].unpacked) << c.label << ": the case does not move";
    std::vector<EntryTable> tables;
    tables.push_back(std::move(added));
    if (c.format == ArchiveFormat::kZip) {
      const std::string zip = testing::HandZip(zip_members);
      ZipDirectory read = ReadZipDirectory(MemoryBytes(zip), 10);
      ASSERT_TRUE(std::holds_alternative<EntryTable>(read)) << c.label;
      tables.push_back(std::move(std::get<EntryTable>(read)));
    }
    for (EntryTable& table : tables) {
      SortAsListed(table);
      ASSERT_EQ(table.size(), want.size()) << c.label;
      for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].unpacked, want[i].unpacked) << c.label << ", " << i;
    }
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The members that come first in the listing's order, as SortAsListed puts
// them, in tables far larger than a page: names whose fields settle the page
// as they were read, and those the sort must look at closely (fields alike
// at the page's end, whole lines alike, a name that shows converted, tarball
// members), and one table smaller than the page.
TEST(FirstAsListed, FindsTheMembersThatComeFirstInTheListing) {
  constexpr uint32_t kCount = 3000;
  struct Case {
    const char* label;
    std::function<ArchiveEntry(uint32_t i, uint32_t r)> member;  // i: archive order, r: a random number
  };
  const auto sized = [](std::string name, uint32_t r) {
    ArchiveEntry e;
    e.stored_name = std::move(name);
    e.unpacked = r % 7;
    e.packed = r % 5;
    return e;
  };
  const Case cases[] = {
      {"plain names, stored out of order",
       [&](uint32_t, uint32_t r) { return sized("D" + std::to_string(r % 97) + "/F" + std::to_string(r), r); }},
      {"every name field alike",
       [&](uint32_t, uint32_t r) { return sized("linux-6.1/drivers/x" + std::to_string(r % 50) + ".c", r); }},
      {"fields met three times, lines and names alike",
       [&](uint32_t, uint32_t r) { return sized("F" + std::to_string(r % (kCount / 3)), r / 3); }},
      {"a name that shows converted",
       [&](uint32_t i, uint32_t r) {
         ArchiveEntry e = sized(i == 1234 ? "\xC3\xA9t\xC3\xA9" : "N" + std::to_string(r), r);
         e.utf8_name = true;
         return e;
       }},
      {"tarball members",
       [&](uint32_t, uint32_t r) {
         ArchiveEntry e = sized("pkg/" + std::to_string(r % 10) + "/f" + std::to_string(r % 500), r);
         e.format = ArchiveFormat::kLibarchive;
         e.method_name = "gzip";
         return e;
       }},
  };
  for (const Case& c : cases) {
    uint32_t x = 1989;
    EntryTable table;
    for (uint32_t i = 0; i < kCount; ++i) {
      x = x * 1103515245u + 12345u;
      ArchiveEntry e = c.member(i, x >> 8);
      e.external_attributes = i;  // tells the members apart
      table.push_back(e);
    }
    EntryTable sorted = table;
    SortAsListed(sorted);
    for (const size_t count : {size_t{1}, size_t{10}, size_t{35}, size_t{kCount + 1}}) {
      SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(count) + " first");
      const std::vector<ArchiveEntry> first = FirstAsListed(table, count);
      ASSERT_EQ(first.size(), std::min<size_t>(count, kCount));
      for (size_t k = 0; k < first.size(); ++k) {
        ASSERT_EQ(first[k].external_attributes, sorted[k].external_attributes) << "position " << k;
      }
    }
  }
}

}  // namespace
}  // namespace kivo
