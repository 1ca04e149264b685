/*
 * Runs the ZIP directory reader over archives made by the zip tool and over directories put
 * together byte by byte, and compares the entries it returns. For tool-made archives the expected
 * values come from zipinfo; hand-made ones are mostly checked against values written beside the
 * bytes. MustList turns a missing end record into a failure, and Split reads the fixed columns of
 * ListingLine back. Checks that expect a missing record, or that pass a capacity, call the reader
 * directly. The last one holds the first-page walk against a full read followed by a sort.
 */
#include "archive/zip_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/listing_line.h"
#include "archive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using namespace std::string_literals;
using testing::CentralHeader;
using testing::EndRecord;
using testing::HandZip;
using testing::Member;
using testing::RunTool;
using testing::U16;
using testing::U32;
using testing::U64;
using testing::ZipMember;

// Reads with the default capacity, so a longer directory comes back cut to 256 entries. Without an
// end record it reports a failure and returns an empty table, and the caller carries on.
EntryTable MustList(const std::string& bytes) {
  auto result = ReadZipDirectory(MemoryBytes(bytes));
  if (std::holds_alternative<NoEndRecord>(result)) {
    ADD_FAILURE() << "no end record found";
    return {};
  }
  return std::get<EntryTable>(result);
}

// The columns of a listing line, read back.
struct Columns {
  std::string name, method;
  uint64_t unpacked = 0, packed = 0;
};

// Cuts a line at fixed positions: name at 0, unpacked size at 14, method at 28, packed size at 39.
// A change to the listing's layout also has to be made here and in the substr calls below.
Columns Split(const std::string& line) {
  auto number = [&](size_t at) { return std::stoull(line.substr(at, 10)); };
  std::string name = line.substr(0, 12);
  // For an all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  return {name, line.substr(28, 8), number(14), number(39)};
}

// The members as `zipinfo -l` reports them, in directory order.
std::vector<Columns> ZipinfoListing(const std::filesystem::path& zip) {
  const auto run = RunTool({"zipinfo", "-l", zip.string()}, zip.parent_path());
  EXPECT_TRUE(run.ok()) << run.problem;
  // Four of zipinfo's codes stand for deflate and map to one listing name. The values are padded
  // to eight characters because Split keeps the method column's blanks.
  static const std::map<std::string, std::string> kMethods = {
      {"stor", "Stored  "}, {"defN", "Deflated"}, {"defX", "Deflated"}, {"defF", "Deflated"},
      {"defS", "Deflated"}, {"bzp2", "BZip2   "}};
  std::vector<Columns> members;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string perms, version, os, unpacked, kind, packed, method, date, time, name;
    // Extraction stops at white space, so this works for member names without blanks, as those
    // made below are. A line with fewer than ten fields is passed over.
    if (!(f >> perms >> version >> os >> unpacked >> kind >> packed >> method >> date >> time >> name)) continue;
    if (perms.size() != 10) continue;  // header and totals
    const auto m = kMethods.find(method);
    EXPECT_NE(m, kMethods.end()) << "zipinfo method " << method;
    members.push_back({name.substr(0, 12), m == kMethods.end() ? method : m->second, std::stoull(unpacked),
                       std::stoull(packed)});
  }
  return members;
}

// Files of varied kinds: empty, compressible, incompressible, nested, a long
// name, and stored bytes that hold an end-record signature.
void MakeMemberFiles(const testing::TempDir& dir) {
  std::string numbers, noise;
  for (int i = 1; i <= 3000; ++i) numbers += std::to_string(i) + "\n";
  uint32_t x = 12345;
  // The multiplication wraps modulo 2^32, as unsigned arithmetic does, and the top byte of each
  // state is taken. The fixed seed gives the same 5,000 bytes on every run.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  dir.WriteFile("in/empty.txt");
  dir.WriteFile("in/num.txt", numbers);
  dir.WriteFile("in/rnd.bin", noise);
  dir.WriteFile("in/SUBDIR/README.TXT", "hello\n");
  dir.WriteFile("in/a_rather_long_file_name.txt", "long\n");
  // The signature and 18 zero bytes make a whole 22-byte end record that claims no members.
  // Stored, they stand unchanged ahead of the directory, so a search that took the first signature
  // from the front would list nothing.
  dir.WriteFile("in/trap.bin", "PK\x05\x06"s + std::string(18, '\0') + "after");
}

struct ToolCase {
  const char* label;
  std::vector<std::string> options;
  size_t comment_bytes = 0;  // an archive comment of this size, through -z
  size_t front_bytes = 0;    // bytes put in front of the finished archive
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.label; }

class ZipToolArchives : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ZipToolArchives, ListTheMembersZipinfoReports) {
  const ToolCase& c = GetParam();
  testing::TempDir dir;
  MakeMemberFiles(dir);
  const auto zip = dir.path() / "test.zip";
  std::vector<std::string> argv = {"zip"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  argv.insert(argv.end(), {zip.string(), "empty.txt", "num.txt", "rnd.bin", "SUBDIR", "a_rather_long_file_name.txt",
                           "trap.bin"});
  const auto comment = dir.WriteFile("comment.txt", std::string(c.comment_bytes, 'c'));
  // zip runs inside in/, so the stored names are relative to it. With -z it reads the archive
  // comment from standard input, hence the comment file as the last argument; the other runs get
  // /dev/null.
  const auto made = RunTool(argv, dir.path() / "in", c.comment_bytes ? comment : "/dev/null");
  ASSERT_TRUE(made.ok()) << made.problem;

  const auto expected = ZipinfoListing(zip);
  ASSERT_EQ(expected.size(), 7u);  // six files and the SUBDIR/ entry, in that place
  std::string bytes = testing::ReadHostFile(zip);
  // The bytes go in front after zipinfo has read the file, and in memory only, so the offsets
  // recorded in the archive are left 1,000 or 777 bytes too small and the reader has to make up
  // for it.
  if (c.front_bytes) bytes = std::string(c.front_bytes, 'x') + bytes;
  const EntryTable entries = MustList(bytes);
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Columns got = Split(ListingLine(entries[i]));
    EXPECT_EQ(got.name, expected[i].name) << i;
    EXPECT_EQ(got.method, expected[i].method) << expected[i].name;
    EXPECT_EQ(got.unpacked, expected[i].unpacked) << expected[i].name;
    EXPECT_EQ(got.packed, expected[i].packed) << expected[i].name;
    EXPECT_EQ(ListingLine(entries[i]).size(), kListingLineWidth);
  }
  EXPECT_EQ(entries[4].stored_name, "SUBDIR/README.TXT");
  EXPECT_EQ(Split(ListingLine(entries[4])).name, "SUBDIR/READM");
}

// The labels become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Zip, ZipToolArchives,
                         ::testing::Values(ToolCase{"deflated", {"-q", "-r"}},
                                           ToolCase{"stored", {"-q", "-r", "-0"}},
                                           ToolCase{"bzip2", {"-q", "-r", "-Z", "bzip2"}},
                                           ToolCase{"zip64_sizes", {"-q", "-r", "-fz"}},
                                           ToolCase{"comment_3000", {"-q", "-r", "-0", "-z"}, 3000},
                                           ToolCase{"comment_65000", {"-q", "-r", "-z"}, 65000},
                                           ToolCase{"data_in_front", {"-q", "-r", "-0"}, 0, 1000},
                                           ToolCase{"zip64_data_in_front", {"-q", "-r", "-fz"}, 0, 777}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(ZipReader, StopsAt256MembersInDirectoryOrder) {
  testing::TempDir dir;
  std::vector<std::string> argv = {"zip", "-q", (dir.path() / "many.zip").string()};
  for (int i = 300; i > 0; --i) {  // added in descending order: directory order is not name order
    const std::string name = "F" + std::to_string(i) + ".TXT";
    dir.WriteFile("in/" + name, name);
    argv.push_back(name);
  }
  const auto made = RunTool(argv, dir.path() / "in");
  ASSERT_TRUE(made.ok()) << made.problem;
  const auto names = RunTool({"zipinfo", "-1", (dir.path() / "many.zip").string()}, dir.path());
  ASSERT_TRUE(names.ok()) << names.problem;

  const EntryTable entries = MustList(testing::ReadHostFile(dir.path() / "many.zip"));
  ASSERT_EQ(entries.size(), kMaxArchiveEntries);
  std::istringstream lines(names.out);
  // Names and entries are read in step, one name to a line; the loop ends after 256, and the last
  // 44 names go unread.
  for (const auto& entry : entries) {
    std::string name;
    std::getline(lines, name);
    EXPECT_EQ(entry.stored_name, name);
  }
}

TEST(ZipReader, FindsTheEndRecordWithinTheLargestCommentFromTheEnd) {
  const std::string member = CentralHeader(Member("A.TXT"));
  const auto zip_of_size = [&](size_t total) {  // one member, padded by its comment to total bytes
    // The comment fills what the header and the 22 fixed bytes of the end record leave. A total of
    // member.size() + 22 + 65535 thus gives a comment of 65,535 bytes, the largest its 16-bit
    // length can state.
    return HandZip({Member("A.TXT")}, std::string(total - member.size() - 22, 'c'));
  };
  // An end record with an empty directory is still a find, so found and entries are separate. The
  // row cut short keeps the record and 18 of its 100 comment bytes, and is accepted; the false
  // record in the comment claims 5,000 bytes with none behind it, and gives way to the real one.
  struct Case {
    const char* label;
    std::string bytes;
    bool found;
    size_t entries;
  } cases[] = {
      {"empty file", "", false, 0},
      {"21 bytes", "PK\x05\x06"s + std::string(17, '\0'), false, 0},
      {"record alone", EndRecord(0, 0, 0, ""), true, 0},
      {"2,048 bytes", zip_of_size(2048), true, 1},
      {"2,049 bytes", zip_of_size(2049), true, 1},
      {"largest comment", zip_of_size(member.size() + 22 + 65535), true, 1},
      {"record one byte too far from the end", zip_of_size(member.size() + 22 + 65535) + "x", false, 0},
      {"no signature", std::string(5000, 'P'), false, 0},
      {"three signature bytes only", "PK\x05\x07"s + std::string(30, '\0'), false, 0},
      {"signature in the last 21 bytes", HandZip({Member("A.TXT")}).substr(0, member.size() + 21), false, 0},
      {"cut short inside its comment", HandZip({Member("A.TXT")}, std::string(100, 'c')).substr(0, member.size() + 40),
       true, 1},
      // A record-like text inside the comment whose own comment does not fit is passed over.
      {"false record in the comment",
       HandZip({Member("A.TXT")}, "PK\x05\x06"s + std::string(12, '\0') + U32(0xFFFFFF) + U16(5000)), true, 1},
      // Member data holding a signature before the directory does not hide the real record.
      {"false record in member data",
       "PK\x05\x06"s + std::string(18, '\0') + HandZip({Member("A.TXT")}).substr(0, member.size()) +
           EndRecord(1, static_cast<uint32_t>(member.size()), 22, ""),
       true, 1},
  };
  for (const auto& c : cases) {
    const auto result = ReadZipDirectory(MemoryBytes(c.bytes));
    ASSERT_EQ(std::holds_alternative<EntryTable>(result), c.found) << c.label;
    if (c.found) {
      EXPECT_EQ(std::get<EntryTable>(result).size(), c.entries) << c.label;
    }
  }
}

// The directory may be found at the recorded offset or at the end record's position less the
// recorded size. With 500 bytes in front and offset 0, the record stands at 500 + size, which less
// size gives 500, the true start. With size + 7 the result is 493, which is filler, and the table
// stays empty.
TEST(ZipReader, FindsTheDirectoryAtItsOffsetOrJustBeforeTheEndRecord) {
  const std::string dir = CentralHeader(Member("A.TXT")) + CentralHeader(Member("B.TXT"));
  const auto size = static_cast<uint32_t>(dir.size());
  struct Case {
    const char* label;
    std::string bytes;
    size_t entries;
  } cases[] = {
      {"recorded offset", dir + EndRecord(2, size, 0, ""), 2},
      {"data in front, offset not adjusted", std::string(500, 'x') + dir + EndRecord(2, size, 0, ""), 2},
      {"offset past the end", dir + EndRecord(2, size, 0xFFFFFF00, ""), 2},
      {"offset and size both wrong", std::string(500, 'x') + dir + EndRecord(2, size + 7, 3, ""), 0},
      {"size larger than the file", dir + EndRecord(2, 0xFFFFFF00, 0xFFFFFF00, ""), 0},
      {"empty directory at a wrong offset", dir + EndRecord(0, 0, 9, ""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MustList(c.bytes).size(), c.entries) << c.label;
}

// The ZIP64 block holds 8-byte values just for the 32-bit fields set to 0xFFFFFFFF, unpacked
// before packed. In "packed only" its single value therefore belongs to packed, and unpacked stays
// 100. A block that claims 8 bytes but has 4 is not used. The column keeps ten characters, so
// 12345678901 shows as 1234567890.
TEST(ZipReader, TakesLargeSizesFromTheZip64Extra) {
  const std::string other_block = U16(0x5455) + U16(5) + "\x03xxxx";
  struct Case {
    const char* label;
    uint32_t unpacked, packed;
    std::string extra;
    const char* sizes;  // columns 15-24 and 40-49
  } cases[] = {
      {"both sizes", 0xFFFFFFFF, 0xFFFFFFFF, U16(1) + U16(16) + U64(5000000000) + U64(3000000000),
       "5000000000|3000000000"},
      {"packed only", 100, 0xFFFFFFFF, U16(1) + U16(8) + U64(4294967296), "       100|4294967296"},
      {"after another block", 0xFFFFFFFF, 7, other_block + U16(1) + U16(8) + U64(12345678901),
       "1234567890|         7"},
      {"block cut short", 0xFFFFFFFF, 7, U16(1) + U16(8) + U32(1), "4294967295|         7"},
      {"no block", 0xFFFFFFFF, 0xFFFFFFFF, "", "4294967295|4294967295"},
      {"unsigned 32-bit sizes", 3000000000, 1234567890, "", "3000000000|1234567890"},
  };
  for (const auto& c : cases) {
    const EntryTable entries = MustList(HandZip({Member("BIG.DAT", 8, c.packed, c.unpacked, 0, c.extra)}));
    ASSERT_EQ(entries.size(), 1u) << c.label;
    const std::string line = ListingLine(entries[0]);
    EXPECT_EQ(line.substr(14, 10) + "|" + line.substr(39, 10), c.sizes) << c.label;
  }
}

// A directory found only through the ZIP64 end record, as a writer leaves it
// when the counts or offsets overflow the 32-bit end record.
std::string Zip64Archive(std::string_view front, bool with_locator) {
  const std::string dir = CentralHeader(Member("A.TXT")) + CentralHeader(Member("B.TXT")) + CentralHeader(Member("C.TXT"));
  // Where the ZIP64 record really stands; the locator below gives this less the front, so with 300
  // bytes in front its offset falls 300 short.
  const uint64_t zip64_pos = front.size() + dir.size();
  // The size field counts what follows it: 2 + 2 + 4 + 4 + 4 * 8 = 44 bytes. The signature and the
  // field itself add 12, so the record takes 56.
  const std::string zip64_end = "PK\x06\x06"s + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) + U64(3) + U64(3) +
                                U64(dir.size()) + U64(0);  // offset recorded as if nothing were in front
  const std::string locator = "PK\x06\x07"s + U32(0) + U64(zip64_pos - front.size()) + U32(1);
  // The 32-bit fields hold their largest values, which send the reader to the ZIP64 record.
  // Without the locator they are no help: neither an offset nor a size of 4294967295 leads to a
  // header in so small a file.
  return std::string(front) + dir + zip64_end + (with_locator ? locator : "") +
         EndRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "");
}

TEST(ZipReader, FollowsTheZip64EndRecord) {
  EXPECT_EQ(MustList(Zip64Archive("", true)).size(), 3u);
  EXPECT_EQ(MustList(Zip64Archive(std::string(300, 'x'), true)).size(), 3u);
  EXPECT_EQ(MustList(Zip64Archive("", false)).size(), 0u);  // no locator: the 32-bit fields lead nowhere
}

// Which number is which method comes from zipinfo, not from a copy of the
// reader's table: zipinfo describes each method of a hand-made archive, and
// only its words are mapped to the names the listing shows. The three
// methods zipinfo does not name are taken from the published format notes.
TEST(ZipReader, NamesMethodsAsZipinfoDescribesThem) {
  static const std::map<std::string, std::string> kByDescription = {
      {"none (stored)", "Stored  "},      {"shrunk", "Shrunk  "},         {"reduced (factor 1)", "Factor 1"},
      {"reduced (factor 2)", "Factor 2"}, {"reduced (factor 3)", "Factor 3"}, {"reduced (factor 4)", "Factor 4"},
      {"imploded", "Imploded"},           {"deflated", "Deflated"},       {"deflated (enhanced-64k)", "Deflat64"},
      {"bzipped", "BZip2   "},            {"LZMA-ed", "LZMA    "},        {"PPMd-ed", "PPMd    "}};
  static const std::map<uint16_t, std::string> kUnnamedByZipinfo = {
      {93, "Zstd    "}, {95, "XZ      "}, {99, "AES     "}};
  std::vector<uint16_t> methods;
  for (uint16_t m = 0; m <= 20; ++m) methods.push_back(m);
  for (uint16_t m = 90; m <= 99; ++m) methods.push_back(m);
  // With 0 to 20 and 90 to 99 this makes 32 methods, one to a member, so position i means the same
  // method in methods, descriptions and entries.
  methods.push_back(300);
  std::vector<ZipMember> members;
  for (uint16_t m : methods) members.push_back(Member("M" + std::to_string(m) + ".TXT", m, 5, 10));
  const std::string bytes = HandZip(members);
  testing::TempDir dir;
  const auto zip = dir.WriteFile("methods.zip", bytes);
  const auto run = RunTool({"zipinfo", "-v", zip.string()}, dir.path());
  ASSERT_TRUE(run.ok()) << run.problem;
  std::vector<std::string> descriptions;
  std::istringstream lines(run.out);
  const std::string label = "compression method:";
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(label);
    if (at == std::string::npos) continue;
    const size_t text = line.find_first_not_of(' ', at + label.size());
    // An empty description is stored all the same: leaving it out would shift those after it
    // against the methods.
    descriptions.push_back(text == std::string::npos ? "" : line.substr(text));
  }
  ASSERT_EQ(descriptions.size(), methods.size());

  const EntryTable entries = MustList(bytes);
  ASSERT_EQ(entries.size(), methods.size());
  int named = 0;
  for (size_t i = 0; i < methods.size(); ++i) {
    std::string expected = "Unknown ";
    if (const auto d = kByDescription.find(descriptions[i]); d != kByDescription.end()) {
      expected = d->second;
      ++named;
    } else if (const auto u = kUnnamedByZipinfo.find(methods[i]); u != kUnnamedByZipinfo.end()) {
      // If zipinfo learns a name for 93, 95 or 99, this fails and points at the method whose
      // expected name can then come from its description.
      EXPECT_EQ(descriptions[i], "unknown (" + std::to_string(methods[i]) + ")") << "zipinfo now names it";
      expected = u->second;
    }
    EXPECT_EQ(ListingLine(entries[i]).substr(28, 8), expected) << methods[i] << ": zipinfo says " << descriptions[i];
  }
  EXPECT_EQ(named, 12);  // every description of the map was met once
}

TEST(ZipReader, KeepsTheHeaderFields) {
  // The flags 0x0808 set bit 11, the UTF-8 mark that makes utf8_name true, and bit 3. Packed 7 and
  // unpacked 8 differ, so a swap of the two would show.
  ZipMember member = Member("DIR/FILE.TXT", 8, 7, 8, 0x0808);
  member.made_by = 0x031E;         // Unix, 3.0
  member.external = 0xA1FF0000u;   // a symbolic link, mode 777
  const std::string header = CentralHeader(member);
  const std::string bytes = header + EndRecord(1, static_cast<uint32_t>(header.size()), 0, "");
  const EntryTable entries = MustList(bytes);
  ASSERT_EQ(entries.size(), 1u);
  const EntryView e = entries[0];
  EXPECT_EQ(e.format, ArchiveFormat::kZip);
  EXPECT_EQ(e.stored_name, "DIR/FILE.TXT");
  EXPECT_EQ(e.method, 8);
  EXPECT_EQ(e.packed, 7u);
  EXPECT_EQ(e.unpacked, 8u);
  EXPECT_EQ(e.flags, 0x0808);
  EXPECT_TRUE(e.utf8_name);
  EXPECT_EQ(e.host_system, 3);
  EXPECT_EQ(e.external_attributes, 0xA1FF0000u);
}

TEST(ZipReader, ShowsNamesInCodePage437AndKeepsTheStoredName) {
  // A NUL ends the shown name unless it comes first: AB\0CD.TXT shows as AB and ten blanks, while
  // \0ABC keeps its NUL. The s suffix on those literals keeps the bytes after the NUL in the
  // string.
  struct Case {
    std::string stored;
    uint16_t flags;
    std::string shown;  // columns 1-12
  } cases[] = {
      {"\xC3\x84rger\xE2\x82\xAC.txt", 1 << 11, "\x8Erger?.txt  "},  // UTF-8: A-umlaut is 8E, the euro sign is missing
      {"\x8Erger.txt", 0, "\x8Erger.txt   "},                          // code page 437 as it stands
      {"\xC3\x84.txt", 0, "\xC3\x84.txt      "},                       // not flagged: bytes kept
      {"AB\0CD.TXT"s, 0, "AB          "},
      {"\0ABC"s, 0, "\0ABC        "s},
  };
  for (const auto& c : cases) {
    const EntryTable entries = MustList(HandZip({Member(c.stored, 0, 0, 0, c.flags)}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(ListingLine(entries[0]).substr(0, 12), c.shown) << c.stored;
    EXPECT_EQ(entries[0].stored_name, c.stored);
    EXPECT_EQ(entries[0].utf8_name, c.flags != 0);
  }
}

// Names are read in the character set of the host that made them: a DOS code
// page host's as code page 437, any other host's as UTF-8 where the bytes are
// valid UTF-8; a Unicode Path whose CRC is the stored name's gives the name.
TEST(ZipReader, ReadsEachNameInItsHostsCharacterSet) {
  // The literal is split after \xBC because b and e are hex digits and would be drawn into the
  // escape.
  const std::string uber = "\xC3\xBC" "ber.txt";  // ü in UTF-8
  const std::string shown_uber = "\x81" "ber.txt    ";  // ü in code page 437
  // A Unicode Path with a wrong CRC, a version of 2 or bytes that are not UTF-8 leaves
  // unicode_path empty and the stored name shown, as if the block were absent. With flag bit 11
  // set the block is not used even though its CRC matches.
  struct Case {
    const char* label;
    std::string stored;
    uint8_t host;
    uint16_t flags;
    std::string extra;
    std::string shown;         // columns 1-12
    bool utf8;
    std::string unicode_path;
  } cases[] = {
      {"Unix, valid UTF-8, no flag", uber, 3, 0, "", shown_uber, true, ""},
      {"macOS, valid UTF-8", uber, 19, 0, "", shown_uber, true, ""},
      {"Unix, Latin-1 bytes: not UTF-8, shown as they are", "\xFC" "ber.txt", 3, 0, "", "\xFC" "ber.txt    ",
       false, ""},
      {"MS-DOS: code page 437 however it looks", uber, 0, 0, "", "\xC3\xBC" "ber.txt   ", false, ""},
      {"NTFS: code page 437", uber, 11, 0, "", "\xC3\xBC" "ber.txt   ", false, ""},
      {"a Unicode Path that matches", "plain.txt", 0, 0, testing::UnicodePathExtra("\xC3\xBCp.txt", "plain.txt"),
       "\x81p.txt      ", true, "\xC3\xBCp.txt"},
      {"one behind another extra block", "plain.txt", 3, 0,
       U16(0x5455) + U16(1) + "\x01" + testing::UnicodePathExtra("\xC3\xBCp.txt", "plain.txt"), "\x81p.txt      ",
       true, "\xC3\xBCp.txt"},
      {"its CRC is another name's", "plain.txt", 0, 0, testing::UnicodePathExtra("\xC3\xBCp.txt", "renamed.txt"),
       "plain.txt   ", false, ""},
      {"version 2", "plain.txt", 0, 0, testing::UnicodePathExtra("\xC3\xBCp.txt", "plain.txt", 2), "plain.txt   ",
       false, ""},
      {"not UTF-8", "plain.txt", 0, 0, testing::UnicodePathExtra("\xFCp.txt", "plain.txt"), "plain.txt   ", false,
       ""},
      {"the UTF-8 flag names the stored name", uber, 0, 1 << 11, testing::UnicodePathExtra("other.txt", uber),
       shown_uber, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ZipMember m = Member(c.stored, 0, 0, 0, c.flags, c.extra);
    m.made_by = static_cast<uint16_t>(c.host << 8 | 30);
    const EntryTable entries = MustList(HandZip({m}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(ListingLine(entries[0]).substr(0, 12), c.shown);
    EXPECT_EQ(entries[0].stored_name, c.stored);
    EXPECT_EQ(entries[0].utf8_name, c.utf8);
    EXPECT_EQ(entries[0].unicode_path, c.unicode_path);
    EXPECT_EQ(entries[0].host_system, c.host);
  }
}

TEST(ZipReader, EndsADamagedDirectoryWithTheEntriesBeforeTheDamage) {
  const std::string a = CentralHeader(Member("A.TXT"));
  std::string runaway_name = CentralHeader(Member("B.TXT"));
  // Bytes 28 and 29 of a header give the length of its name, 30 and 31 that of its extra field.
  // Replacing them in place leaves the header's real size as it was.
  runaway_name.replace(28, 2, U16(60000));
  std::string runaway_extra = CentralHeader(Member("B.TXT"));
  runaway_extra.replace(30, 2, U16(60000));
  std::string bad_signature = CentralHeader(Member("B.TXT"));
  bad_signature[3] = 0x03;
  const auto with_end = [](const std::string& dir) {
    return dir + EndRecord(3, static_cast<uint32_t>(dir.size()), 0, "");
  };
  // A header whose name runs off cannot be listed, so 1 entry remains. With a runaway extra field
  // the name is still whole and its entry is listed, but the next header cannot be located, which
  // gives 2. The intact header at the end is not picked up again.
  struct Case {
    const char* label;
    std::string bytes;
    size_t entries;
  } cases[] = {
      {"name runs off the file", with_end(a + runaway_name + a), 1},
      {"extra field runs off the file", with_end(a + runaway_extra + a), 2},
      {"a header without its signature", with_end(a + bad_signature + a), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(MustList(c.bytes).size(), c.entries) << c.label;
}

// The directory is read a large block at a time: headers of every size fall
// across the blocks' edges, one header with its name and extra field is
// larger than a block, and each member is listed as it was written, its
// Unicode Path and ZIP64 sizes (read from its extra field) included.
TEST(ZipReader, ListsEveryHeaderOfADirectoryLargerThanItsReads) {
  uint32_t x = 7;
  // Gives a number below n from the upper 16 bits of the state, so at most 65,535 even for n =
  // 100000.
  const auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  struct Expected {
    uint64_t unpacked, packed;
    std::string unicode_path;
  };
  std::vector<ZipMember> members;
  std::vector<Expected> expected;
  for (uint32_t i = 0; i < 3000; ++i) {
    // C++ leaves the order of these three calls of next open, so compilers may give a member
    // different sizes; the expected values are therefore copied from the finished member.
    ZipMember m = Member("M" + std::to_string(i) + "/" + std::string(next(300), 'n'), 8, next(100000), next(100000));
    Expected e{m.unpacked, m.packed, ""};
    if (i % 7 == 0) {
      e.unicode_path = "\xC3\xA9" + std::to_string(i);
      m.extra = testing::UnicodePathExtra(e.unicode_path, m.name);
    }
    if (i % 11 == 0) {
      // With both 32-bit sizes at their limit the block has to hold both 64-bit ones: member 22
      // gets 5,000,000,022 and 22. It is appended because a member such as 77 already has a
      // Unicode Path block.
      m.unpacked = m.packed = 0xFFFFFFFF;
      e.unpacked = 5'000'000'000ull + i;
      e.packed = i;
      m.extra += U16(1) + U16(16) + U64(e.unpacked) + U64(e.packed);
    }
    // The filler goes last. Read as a block, "xxxx" claims 0x7878 = 30,840 bytes, more than the
    // 1,999 there can be, so a real block behind it would be out of reach.
    m.extra += std::string(next(3) == 0 ? next(2000) : 0, 'x');
    m.comment = std::string(next(500), 'c');
    members.push_back(m);
    expected.push_back(e);
  }
  // Name and extra field both reach 65,535 bytes, the most a 16-bit length can state. With the 46
  // fixed bytes the header is 131,116 bytes long.
  ZipMember giant = Member(std::string(65535, 'g'));
  giant.extra = U16(0x4242) + U16(65531) + std::string(65531, 'e');
  members.insert(members.begin() + 1500, giant);
  expected.insert(expected.begin() + 1500, Expected{0, 0, ""});

  // Bytes in front of the archive shift every offset off the blocks' own.
  const std::string bytes = HandZip(members, "", std::string(70001, 'f'));
  const auto result = ReadZipDirectory(MemoryBytes(bytes), static_cast<size_t>(-1));
  ASSERT_TRUE(std::holds_alternative<EntryTable>(result));
  const EntryTable& entries = std::get<EntryTable>(result);
  ASSERT_EQ(entries.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const EntryView e = entries[i];
    // Stops at the first wrong name, as a header lost or read twice would put the rest out of
    // step.
    ASSERT_EQ(e.stored_name, members[i].name) << i;
    EXPECT_EQ(e.unpacked, expected[i].unpacked) << i;
    EXPECT_EQ(e.packed, expected[i].packed) << i;
    EXPECT_EQ(e.unicode_path, expected[i].unicode_path) << i;
  }
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A capacity keeps that many members, the first in directory order, and
// counts the rest as far as the directory holds together: a header past the
// capacity is counted only when it is whole, as it would be listed.
TEST(ZipReader, ACapacityKeepsThatManyAndCountsTheRest) {
  std::string good, first_half;
  for (int i = 0; i < 300; ++i) {
    good += CentralHeader(Member("M" + std::to_string(i)));
    if (i == 149) first_half = good;
  }
  std::string runaway = CentralHeader(Member("RUNAWAY"));
  runaway.replace(28, 2, U16(60000));
  const auto with_end = [](const std::string& dir) {
    // The record claims 300 members whatever the directory holds, so the expected counts rest on
    // the headers themselves: the last row has 150 whole ones before the bad signature, keeps 100
    // and leaves out 50.
    return dir + EndRecord(300, static_cast<uint32_t>(dir.size()), 0, "");
  };
  struct Case {
    std::string bytes;
    size_t capacity, kept, left_out;
  };
  for (const Case& c : {Case{with_end(good), kMaxArchiveEntries, 256, 44}, {with_end(good), 300, 300, 0},
                        {with_end(good), 299, 299, 1}, {with_end(good), 1, 1, 299},
                        {with_end(good), static_cast<size_t>(-1), 300, 0},
                        {with_end(good + runaway + good), 256, 256, 44},
                        {with_end(first_half + "PK\x01\x03" + good), 100, 100, 50}}) {
    // Starts at a value no row expects, so a reader that left it unwritten would be noticed, above
    // all in the rows that expect 0.
    size_t left_out = 99;
    const auto result = ReadZipDirectory(MemoryBytes(c.bytes), c.capacity, &left_out);
    ASSERT_TRUE(std::holds_alternative<EntryTable>(result));
    const EntryTable& entries = std::get<EntryTable>(result);
    EXPECT_EQ(entries.size(), c.kept) << c.capacity;
    EXPECT_EQ(left_out, c.left_out) << c.capacity;
    // The last one kept is M255 for 256, which shows that the first members were taken. No row
    // keeps 0, so back() has an entry to return.
    EXPECT_EQ(entries.back().stored_name, "M" + std::to_string(c.kept - 1));
  }
  size_t left_out = 99;
  EXPECT_TRUE(std::holds_alternative<NoEndRecord>(ReadZipDirectory(MemoryBytes("not a zip"), 1, &left_out)));
  EXPECT_EQ(left_out, 0u);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The walk that finds a first page alone gives the members the whole read
// and sort put first, and counts the members as the whole read holds and
// leaves them out: over members in no order with ZIP64 sizes, Unicode Paths,
// UTF-8 names, fields alike; at the capacity and past it; a directory cut
// short; and a file with no end record.
TEST(ZipReader, TheFirstPageAloneIsTheFirstPageOfTheWholeRead) {
  std::vector<testing::ZipMember> members;
  uint32_t x = 5;
  for (uint32_t i = 0; i < 900; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t r = x >> 8;
    testing::ZipMember m = testing::Member("D" + std::to_string(r % 7) + "/F" + std::to_string(r % 400), 8, r % 300,
                                           r % 500);
    if (r % 11 == 0) m.name = "common/prefix/" + std::to_string(r % 5);  // alike in their fields
    // The order of these steps matters, as the block takes the CRC of the name set so far. For r =
    // 221, divisible by 13 and 17, the ZIP64 line replaces the block; for r = 247, by 13 and 19,
    // the name grows afterwards and the CRC no longer matches it.
    if (r % 13 == 0) m.extra = testing::UnicodePathExtra("\xC3\xA9" + std::to_string(r % 9), m.name);
    if (r % 17 == 0) m.unpacked = 0xFFFFFFFF, m.extra = U16(1) + U16(8) + U64(5000000000ull + r);
    if (r % 19 == 0) m.made_by = 0x031E, m.name += "-\xC3\xBC";  // Unix: valid UTF-8 is UTF-8
    members.push_back(m);
  }
  const std::string zip = testing::HandZip(members);
  // The cut row drops 3000 - 22 = 2,978 bytes from the directory's end and keeps the end record,
  // which still gives the full size. With a capacity of 300 the page has to come from the first
  // 300 members in directory order, not from all 900.
  struct Case {
    const char* label;
    std::string bytes;
    size_t capacity;
  } cases[] = {
      {"every member", zip, 100000},
      {"the capacity below the members", zip, 300},
      {"a directory cut short", zip.substr(0, zip.size() - 3000) + zip.substr(zip.size() - 22), 100000},
  };
  for (const Case& c : cases) {
    for (const size_t count : {size_t{1}, size_t{10}, size_t{35}}) {
      SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(count) + " first");
      size_t left_out = 0;
      ZipDirectory whole = ReadZipDirectory(MemoryBytes(c.bytes), c.capacity, &left_out);
      ASSERT_TRUE(std::holds_alternative<EntryTable>(whole));
      EntryTable& table = std::get<EntryTable>(whole);
      SortAsListed(table);
      const ZipFirstPage first = ReadZipFirstPage(MemoryBytes(c.bytes), c.capacity, count);
      ASSERT_TRUE(std::holds_alternative<FirstMembers>(first));
      const FirstMembers& page = std::get<FirstMembers>(first);
      // This counts the members the capacity lets in, not the length of the page: 300 in the
      // second row, whichever count is asked for.
      EXPECT_EQ(page.members, table.size());
      EXPECT_EQ(page.left_out, left_out);
      ASSERT_EQ(page.first.size(), std::min(count, table.size()));
      for (size_t i = 0; i < page.first.size(); ++i) {
        // The listing line shows 12 characters of a name, so common/prefix/0 and common/prefix/1
        // both read common/prefi; comparing the stored names as well tells them apart.
        EXPECT_EQ(page.first[i].stored_name, table[i].stored_name) << i;
        EXPECT_EQ(ListingLine(page.first[i]), ListingLine(table[i])) << i;
      }
    }
  }
  EXPECT_TRUE(std::holds_alternative<NoEndRecord>(ReadZipFirstPage(MemoryBytes("not a zip"), 10, 10)));
}

}  // namespace
}  // namespace kivo
