/*
 * Checks the ARC directory reader from two sides: archives made by the real arc tool, compared
 * with what "arc v" prints, and byte strings assembled from ArcMember headers for cases arc does
 * not write. Either way the bytes go through ReadArcDirectory into an EntryTable. ListingLine then
 * turns an entry into a fixed-width line, whose columns the tests cut out by position. The
 * remaining tests pin down where the walk along the headers stops: at an end marker, at damage, or
 * at a capacity.
 */
#include "archive/arc_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/listing_line.h"
#include "archive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using namespace std::string_literals;
using testing::ArcMember;
using testing::U16;
using testing::kArcEnd;
using testing::RunTool;

EntryTable List(const std::string& bytes) { return ReadArcDirectory(MemoryBytes(bytes)); }

// A string of spaces alone becomes empty: find_last_not_of gives npos, and npos + 1 wraps to 0, so
// the first erase removes everything.
std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

TEST(ArcReader, ListsWhatArcReportsForItsOwnArchives) {
  testing::TempDir dir;
  std::string fox, numbers, noise;
  for (int i = 0; i < 2000; ++i) fox += "the quick brown fox jumps\n";
  for (int i = 1; i <= 3000; ++i) numbers += std::to_string(i) + "\n";
  uint32_t x = 99;
  // The fixed seed gives the same bytes on every run. The top byte is taken because the low bits
  // of such a generator repeat after short periods, which would give arc something to compress.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  dir.WriteFile("in/fox.txt", fox);                   // crunched (or squashed with q)
  dir.WriteFile("in/num.txt", numbers);               // squeezed
  dir.WriteFile("in/rep.txt", std::string(83, 'a'));  // packed
  dir.WriteFile("in/rnd.bin", noise);                 // stored
  dir.WriteFile("in/empty.txt");
  dir.WriteFile("in/abcdefgh.txt", "12-character name");

  for (const char* command : {"a", "aq"}) {
    const auto arc = (dir.path() / (std::string(command) + ".arc")).string();
    // Names of at most 12 characters: arc asks on standard input before truncating longer ones.
    const auto made = RunTool({"arc", command, arc, "fox.txt", "num.txt", "rep.txt", "rnd.bin", "empty.txt",
                               "abcdefgh.txt"},
                              dir.path() / "in");
    ASSERT_TRUE(made.ok()) << made.problem;
    const auto listed = RunTool({"arc", "v", arc}, dir.path());
    ASSERT_TRUE(listed.ok()) << listed.problem;

    // arc v: name, length, stowage ("--" when stored), saving, size now, date, time, CRC.
    std::vector<std::vector<std::string>> expected;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream f(line);
      std::vector<std::string> w;
      for (std::string word; f >> word;) w.push_back(word);
      // Seven of the ten words are the name, length, stowage, saving, size, time and CRC, which
      // leaves three for the date. Lines with another word count are passed over.
      if (w.size() == 10 && w[0] != "Name") expected.push_back(w);
    }
    const EntryTable entries = List(testing::ReadHostFile(arc));
    ASSERT_EQ(entries.size(), 6u) << command;
    // The loop below indexes expected by the entry number, so the counts must agree before it
    // starts.
    ASSERT_EQ(expected.size(), entries.size()) << listed.out;
    std::set<std::string> methods;
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& line = ListingLine(entries[i]);
      // Must hold before the columns are cut: substr throws when its start lies past the end of
      // the string.
      ASSERT_EQ(line.size(), kListingLineWidth);
      EXPECT_EQ(Trimmed(line.substr(0, 12)), expected[i][0]);
      EXPECT_EQ(entries[i].stored_name, expected[i][0]);
      EXPECT_EQ(Trimmed(line.substr(14, 10)), expected[i][1]) << expected[i][0];
      EXPECT_EQ(Trimmed(line.substr(28, 8)), expected[i][2] == "--" ? "Stored" : expected[i][2]) << expected[i][0];
      EXPECT_EQ(Trimmed(line.substr(39, 10)), expected[i][4]) << expected[i][0];
      methods.insert(Trimmed(line.substr(28, 8)));
    }
    // Proves that the input files really drew out the different methods; otherwise the comparison
    // above could pass on stored members alone.
    EXPECT_EQ(methods.size(), 4u) << command;  // stored, packed, squeezed and crunched or squashed
  }
}

// The fields of a listing line, trimmed and joined by "|".
std::string Fields(const std::string& line) {
  // The last column is four wide, just enough for "100%" and "-45%".
  return Trimmed(line.substr(0, 12)) + "|" + Trimmed(line.substr(14, 10)) + "|" + Trimmed(line.substr(28, 8)) + "|" +
         Trimmed(line.substr(39, 10)) + "|" + Trimmed(line.substr(53, 4));
}

TEST(ArcReader, BuildsLinesFromHandMadeHeaders) {
  // The savings follow from the sizes: 145 bytes packed from 100 give 100 - 145 = -45%, and
  // 1234567890 of 4000000000 is about 31%, so 69% is saved. The rows without kArcEnd also rely on
  // the walk ending quietly where the bytes do.
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> fields;
  } cases[] = {
      {"method 1: 25-byte header, packed size in both columns",
       ArcMember(1, "OLD.TXT", 4, 0, "data") + ArcMember(2, "NEXT.TXT", 0, 0) + kArcEnd,
       {"OLD.TXT|4|Stored|4|0%", "NEXT.TXT|0|Stored|0|0%"}},
      {"12-character name and a 13-byte one",
       ArcMember(2, "ABCDEFGH.TXT", 0, 0) + ArcMember(2, "ABCDEFGHI.TXT", 0, 0) + kArcEnd,
       {"ABCDEFGH.TXT|0|Stored|0|0%", "ABCDEFGHI.TX|0|Stored|0|0%"}},
      {"name field with bytes after its zero", ArcMember(2, "A.TXT\0junk\xFF"s, 0, 0) + kArcEnd, {"A.TXT|0|Stored|0|0%"}},
      {"savings of 100 and -45 in full", ArcMember(3, "A", 0, 100) + ArcMember(4, "B", 145, 100, std::string(145, 'z')),
       {"A|100|Packed|0|100%", "B|100|Squeezed|145|-45%"}},
      {"ten-digit sizes kept whole", ArcMember(8, "BIG", 1234567890, 4000000000u),
       {"BIG|4000000000|Crunched|1234567890|69%"}},
      {"methods 5 to 9 and beyond",
       ArcMember(5, "C5", 0, 0) + ArcMember(7, "C7", 0, 0) + ArcMember(9, "S9", 0, 0) + ArcMember(10, "U10", 0, 0) +
           ArcMember(255, "U255", 0, 0) + kArcEnd,
       {"C5|0|Crunched|0|0%", "C7|0|Crunched|0|0%", "S9|0|Squashed|0|0%", "U10|0|Unknown|0|0%", "U255|0|Unknown|0|0%"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> fields;
    for (const auto& e : List(c.bytes)) {
      EXPECT_EQ(ListingLine(e).size(), kListingLineWidth);
      fields.push_back(Fields(ListingLine(e)));
    }
    EXPECT_EQ(fields, c.fields) << c.label;
  }
}

TEST(ArcReader, KeepsTheHeaderFields) {
  const std::string member = ArcMember(8, "DATA.BIN", 5, 9, "zzzzz");
  // The second header is found only if the walk steps over the five data bytes by the packed size,
  // not by the unpacked size of 9.
  const EntryTable entries = List(member + ArcMember(1, "OLD", 3, 0, "abc") + kArcEnd);
  ASSERT_EQ(entries.size(), 2u);
  const EntryView e = entries[0];
  EXPECT_EQ(e.format, ArchiveFormat::kArc);
  EXPECT_EQ(e.stored_name, "DATA.BIN");
  EXPECT_EQ(e.method, 8);
  EXPECT_EQ(e.packed, 5u);
  EXPECT_EQ(e.unpacked, 9u);
  EXPECT_EQ(entries[1].unpacked, 3u);  // method 1 has no unpacked size: the packed one stands for it
}

TEST(ArcReader, EndsTheWalkAtDamageWithTheEntriesBefore) {
  // 29 header bytes and 3 of data, so its first 20 bytes are less than a header.
  const std::string good = ArcMember(2, "GOOD", 3, 3, "abc");
  struct Case {
    const char* label;
    std::string bytes;
    // Entries expected to survive. 0xFFFFFFE3 is -29 as a signed value, exactly the length of a
    // header: a walk that added it would land on the same header again and never end. A size
    // merely past the end still yields its entry, but nothing after it can be reached.
    size_t entries;
  } cases[] = {
      {"empty file", "", 0},
      {"end marker only", kArcEnd, 0},
      {"no end marker", good + good, 2},
      {"last header cut short", good + good.substr(0, 20), 1},
      {"method-1 header at the very end", good + ArcMember(1, "M1", 0, 0), 2},
      {"marker byte not 1A", good + "\x1B" + good.substr(1), 1},
      {"not an ARC file", "PK\x03\x04 hello, this is no ARC archive at all", 0},
      {"packed size negative as a signed value", good + ArcMember(2, "NEG", 0xFFFFFFE3, 0) + good, 1},
      {"packed size past the end: stored, then the walk ends", good + ArcMember(2, "FAR", 1000000, 0) + good, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(List(c.bytes).size(), c.entries) << c.label;
}

TEST(ArcReader, StopsAt256Members) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += ArcMember(2, "M" + std::to_string(i), 0, 0);
  const EntryTable entries = List(bytes + kArcEnd);
  ASSERT_EQ(entries.size(), kMaxArchiveEntries);
  // Numbering starts at M0, so the 256th member is M255 and the last 44 are dropped.
  EXPECT_EQ(entries.back().stored_name, "M255");
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A capacity keeps that many members and counts the rest of the chain, up
// to the end marker or the damage that would end the listing.
TEST(ArcReader, ACapacityKeepsThatManyAndCountsTheRest) {
  std::string members;
  for (int i = 0; i < 300; ++i) members += ArcMember(2, "M" + std::to_string(i), 0, 0);
  struct Case {
    std::string bytes;
    size_t capacity, kept, left_out;
  };
  // Kept and left out add up to the 300 good members: 256 + 44, 1 + 299, 10 + 290. Members behind
  // the bad marker or the negative size are not counted, nor is NEG itself. The largest size_t as
  // capacity checks that the reader takes it as a bare limit. The first element spells out Case so
  // that the list's type can be deduced.
  for (const Case& c : {Case{members + kArcEnd, kMaxArchiveEntries, 256, 44}, {members + kArcEnd, 300, 300, 0},
                        {members + kArcEnd, 1, 1, 299}, {members + kArcEnd, static_cast<size_t>(-1), 300, 0},
                        {members + "\x1B" + members, 10, 10, 290},
                        {members + ArcMember(2, "NEG", 0xFFFFFFE3, 0) + members, 299, 299, 1}}) {
    // No case expects 99, so a reader that left the count unwritten would fail even where 0 is
    // expected.
    size_t left_out = 99;
    const EntryTable entries = ReadArcDirectory(MemoryBytes(c.bytes), c.capacity, &left_out);
    EXPECT_EQ(entries.size(), c.kept) << c.capacity;
    EXPECT_EQ(left_out, c.left_out) << c.capacity;
  }
}

}  // namespace
}  // namespace kivo
