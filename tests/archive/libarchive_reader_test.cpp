// The libarchive reader: a corpus made by the real archivers, what is no
// archive, and damaged, cut-short and hostile archives.
#include "archive/libarchive_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "archive/libarchive_fixtures.h"
#include "archive/listing_line.h"
#include "host/host_file.h"
#include "pure/cp437.h"

namespace kivo {
namespace {

using testing::HandTar;
using testing::Packed;
using testing::TarMember;
using testing::TempDir;

// Reads an archive held in memory and unwraps the listing. Any other result marks the test failed,
// yet the caller still gets an empty listing, so its later checks run instead of dereferencing
// null.
LibarchiveListing ListBytes(const std::string& bytes, const StopRequest& stop = {}) {
  LibarchiveDirectory directory = ReadLibarchiveDirectory(MemoryBytes(bytes), stop);
  EXPECT_TRUE(std::holds_alternative<LibarchiveListing>(directory)) << "not read as an archive";
  auto* listing = std::get_if<LibarchiveListing>(&directory);
  return listing ? std::move(*listing) : LibarchiveListing{};
}

// The input file closes when this returns, while callers go on reading the result: a listing has
// to stay usable without its source.
LibarchiveDirectory ListFile(const std::filesystem::path& file) {
  const auto input = InputFile::Open(file);
  EXPECT_TRUE(input) << file;
  if (!input) return NotAnArchive{};
  return ReadLibarchiveDirectory(FileBytes(*input));
}

// Copies the stored names in listing order, so comparing the result with a vector checks order and
// duplicates too.
std::vector<std::string> Names(const EntryTable& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.emplace_back(e.stored_name);
  return names;
}

TEST(LibarchiveReader, ListsEveryArchiveOfTheCorpus) {
  TempDir dir;
  const auto corpus = testing::MakeCorpus(dir);
  for (const auto& archive : corpus) {
    SCOPED_TRACE(archive.label);
    // The prefix test catches both "rar" and "rar5", the two kept fixtures with members of their
    // own.
    std::map<std::string, std::string> expected =
        archive.label.rfind("rar", 0) == 0 ? testing::RarFiles() : testing::CorpusFiles();
    if (!archive.utf8_name) expected.erase("\xC3\xBC" "ber.txt");
    LibarchiveDirectory directory = ListFile(archive.file);
    // A wrong alternative ends the whole test here, because std::get below would throw on it.
    ASSERT_TRUE(std::holds_alternative<LibarchiveListing>(directory));
    const LibarchiveListing& listing = std::get<LibarchiveListing>(directory);
    EXPECT_EQ(listing.problem, "");
    std::map<std::string, uint64_t> sizes;
    for (const auto& entry : listing.entries) {
      sizes[std::string(entry.stored_name)] = entry.unpacked;
      EXPECT_EQ(entry.format, ArchiveFormat::kLibarchive);
      // Only the LHA archive has an empty method: its members may differ, one packed and another
      // kept as it is.
      if (archive.method.empty()) {
        EXPECT_TRUE(entry.method_name == "-lh5-" || entry.method_name == "-lh0-") << entry.method_name;
      } else {
        EXPECT_EQ(entry.method_name, archive.method) << entry.stored_name;
      }
      // The dot matters: "tar.gz" matches and expects kInStream, since its members share one
      // compressed stream. Plain "tar" does not match and, being "Stored", expects kKnown. 7z, LHA
      // and RAR fall through to kUnknown.
      const bool whole_stream = archive.label.rfind("tar.", 0) == 0;
      const bool stored = archive.method == "Stored";
      EXPECT_EQ(entry.packed_size,
                whole_stream ? PackedSize::kInStream : stored ? PackedSize::kKnown : PackedSize::kUnknown);
      if (stored) {
        EXPECT_EQ(entry.packed, entry.unpacked);
      }
      EXPECT_EQ(entry.utf8_name, true) << "ASCII and UTF-8 names alike are valid UTF-8";
    }
    // Comparing whole maps catches a missing, extra or misnamed member as well as a wrong size. A
    // directory such as "src" in the listing would fail here as an extra name.
    std::map<std::string, uint64_t> want;
    for (const auto& [name, bytes] : expected) want[name] = bytes.size();
    EXPECT_EQ(sizes, want);
  }
}

// A compressed file with no archive inside counts as no archive, though its compression is
// recognized. The cut tar keeps 300 bytes of a 512-byte header, too few to identify it.
TEST(LibarchiveReader, WhatIsNoArchiveOfTheseFormats) {
  TempDir dir;
  const std::string text = "just some words, not an archive\n";
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"text", text},
      {"empty", ""},
      {"gzip of text", Packed({"gzip", "-c"}, text, dir)},
      {"xz of text", Packed({"xz", "-c"}, text, dir)},
      {"a ZIP (kivo reads those itself)", testing::HandZip({testing::Member("A.TXT", 0, 5, 5)})},
      {"zeros, fewer than a tar block", std::string(100, '\0')},
      {"a tar cut inside its first header", HandTar({{"a.txt", "abc"}}).substr(0, 300)},
  };
  // The quick check and the full read have to agree on each case.
  for (const auto& c : cases) {
    EXPECT_FALSE(IsLibarchiveArchive(MemoryBytes(c.bytes))) << c.label;
    EXPECT_TRUE(std::holds_alternative<NotAnArchive>(ReadLibarchiveDirectory(MemoryBytes(c.bytes)))) << c.label;
  }
  // A tar of nothing but its end blocks is an archive without members.
  const std::string empty_tar(10240, '\0');
  EXPECT_TRUE(IsLibarchiveArchive(MemoryBytes(empty_tar)));
  EXPECT_TRUE(ListBytes(empty_tar).entries.empty());
}

// The directories are interleaved with 300 files, so one that took up a slot in the table would
// shift the last name. f0 to f255 are 256 files, which is the value of kMaxArchiveEntries this
// test relies on.
TEST(LibarchiveReader, DirectoriesAreLeftOutAndTheTableStopsAtItsLimit) {
  std::vector<TarMember> members = {{"./", "", '5'}, {"./top/", "", '5'}};
  for (int i = 0; i < 300; ++i) {
    if (i % 50 == 0) members.push_back({"./top/d" + std::to_string(i) + "/", "", '5'});
    members.push_back({"./top/f" + std::to_string(i) + ".txt", "x"});
  }
  const LibarchiveListing listing = ListBytes(HandTar(members));
  EXPECT_EQ(listing.problem, "");
  ASSERT_EQ(listing.entries.size(), kMaxArchiveEntries);
  EXPECT_EQ(listing.entries.front().stored_name, "./top/f0.txt");
  EXPECT_EQ(listing.entries.back().stored_name, "./top/f255.txt");
  // The 44 files f256 to f299 are still unread when the table is full.
  EXPECT_TRUE(listing.more);
  // A larger limit lists them all.
  LibarchiveDirectory all = ReadLibarchiveDirectory(MemoryBytes(HandTar(members)), {}, 1000);
  EXPECT_EQ(std::get<LibarchiveListing>(all).entries.size(), 300u);
  EXPECT_FALSE(std::get<LibarchiveListing>(all).more);
  // A table filled by the last member, or followed by directories only, has nothing more.
  for (const size_t limit : {size_t{300}, size_t{299}}) {
    // With limit 300 the last member, f299, takes the last slot. With limit 299 a directory is
    // appended first, so end() - 2 is then f299; erasing it leaves 299 files and a directory after
    // them.
    std::vector<TarMember> tail = members;
    if (limit == 299) tail.push_back({"./top/last/", "", '5'});
    if (limit == 299) tail.erase(tail.end() - 2);
    const LibarchiveListing full = std::get<LibarchiveListing>(ReadLibarchiveDirectory(MemoryBytes(HandTar(tail)), {}, limit));
    EXPECT_EQ(full.entries.size(), limit);
    EXPECT_FALSE(full.more) << limit;
  }
}

// The type of an entry takes the place of its method: the empty link, device and FIFO entries
// would otherwise pass for stored files of no bytes.
TEST(LibarchiveReader, LinksAndSpecialFilesAreListedByWhatTheyAre) {
  const LibarchiveListing listing = ListBytes(HandTar({{"a.txt", "abc"},
                                                       {"lnk", "", '2', "/etc/passwd"},
                                                       {"hard", "", '1', "a.txt"},
                                                       {"tty", "", '3'},
                                                       {"fifo", "", '6'}}));
  std::vector<std::string> methods;
  for (const auto& e : listing.entries) methods.emplace_back(e.method_name);
  EXPECT_EQ(methods, (std::vector<std::string>{"Stored", "Symlink", "Hardlink", "Device", "FIFO"}));
}

// Cut short, damaged or hostile: the members before the trouble, a reason,
// no hang and no sanitizer report.
TEST(LibarchiveReader, DamagedArchivesGiveTheMembersBeforeTheDamage) {
  TempDir dir;
  // Members big enough that a compressed stream cut short still yields its start.
  const std::string tar = HandTar({{"first.txt", testing::Noise(300000, 1)}, {"second.txt", testing::Noise(300000, 2)}});
  const std::string gz = Packed({"gzip", "-c"}, tar, dir);
  const std::string xz = Packed({"xz", "-c"}, tar, dir);
  // 10 GiB is past what the 11 octal digits of the size field hold, so TarHeader writes this size
  // in base-256.
  const std::string huge = HandTar({{"small.txt", "hi"}, {"huge.bin", std::string(1000, 'z'), '0', "", 10LL << 30}});
  // A pax header that claims 4 GiB: libarchive refuses it without reading it.
  const std::string pax = testing::TarHeader("././@PaxHeader", 4LL << 30, 'x', "", 0644) + std::string(1024, '\0');
  // An empty problem means that some reason must be given but its wording is left open. For the
  // cuts, the first member takes 512 + 300032 bytes (300000 rounded up to whole blocks), so the
  // second header starts at 300544 and byte 400000 lies in the second member's data.
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> names;
    const char* problem;
  } cases[] = {
      {"tar cut inside the second member", tar.substr(0, 400000), {"first.txt", "second.txt"}, "the archive ends early"},
      {"tar cut inside the second header", tar.substr(0, 512 + 300032 + 200), {"first.txt"}, "the archive ends early"},
      {"tar.gz cut inside the first member", gz.substr(0, 200000), {"first.txt"}, "the archive ends early"},
      {"tar.xz cut inside its index", xz.substr(0, xz.size() - 20), {"first.txt", "second.txt"}, ""},
      {"10 GiB declared, 1,000 bytes there", huge, {"small.txt", "huge.bin"}, "the archive ends early"},
      {"the same through gzip", Packed({"gzip", "-c"}, huge, dir), {"small.txt", "huge.bin"}, ""},
      {"a pax header of 4 GiB", pax, {}, "Special header too large"},
      {"garbage after the first member", tar.substr(0, 512 + 300032) + std::string(2048, '\x7f'), {"first.txt"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const LibarchiveListing listing = ListBytes(c.bytes);
    // A member is listed once its header has been read whole, so one whose data are cut still
    // appears.
    EXPECT_EQ(Names(listing.entries), c.names);
    EXPECT_NE(listing.problem, "");
    if (*c.problem) {
      EXPECT_EQ(listing.problem, c.problem);
    }
    // Damage and a requested stop are told apart: only the latter sets the flag.
    EXPECT_FALSE(listing.stopped);
  }
}

// The signature at the start still identifies the format, but the names are in the lost end, so
// the result is a listing with a problem and no members.
TEST(LibarchiveReader, ACutShortSevenZipSaysSo) {
  TempDir dir;
  dir.WriteFile("in/a.bin", testing::Noise(20000));
  const auto run = testing::RunTool({"7z", "a", "-bd", (dir.path() / "t.7z").string(), "a.bin"}, dir.path() / "in");
  ASSERT_TRUE(run.ok()) << run.problem;
  const std::string seven = testing::ReadHostFile(dir.path() / "t.7z");
  // 7z keeps its directory at the end: cut there, the format is still found.
  const LibarchiveListing listing = ListBytes(seven.substr(0, seven.size() - 40));
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_NE(listing.problem, "");
}

TEST(LibarchiveReader, ADecompressionBombEndsTheListing) {
  TempDir dir;
  // 256 MiB of zeros (a hole, cheap to make) before an ordinary member: zstd
  // packs it into a few kilobytes, far past the listing's inflation bound.
  {
    const int fd = ::open((dir.path() / "zeros.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Extending the empty file makes it read as 268435456 zero bytes without writing them.
    ASSERT_EQ(::ftruncate(fd, 256 << 20), 0);
    ::close(fd);
  }
  dir.WriteFile("after.txt", "after\n");
  // The order of the names counts: after.txt can be reached only by unpacking all of zeros.bin.
  const auto run = testing::RunTool({"tar", "--zstd", "-cf", "bomb.tar.zst", "zeros.bin", "after.txt"}, dir.path());
  ASSERT_TRUE(run.ok()) << run.problem;
  LibarchiveDirectory directory = ListFile(dir.path() / "bomb.tar.zst");
  const auto& listing = std::get<LibarchiveListing>(directory);
  // The header of zeros.bin comes before its data and is read in time. At 1024 to 1, 256 MiB is
  // over the bound for any archive smaller than 256 KiB.
  EXPECT_EQ(Names(listing.entries), std::vector<std::string>{"zeros.bin"});
  EXPECT_EQ(listing.problem, "it unpacks to over 1024 times its size");
}

TEST(LibarchiveReader, AStopRequestEndsTheListingAtOnce) {
  TempDir dir;
  std::vector<TarMember> members;
  for (int i = 0; i < 100; ++i) members.push_back({"f" + std::to_string(i), std::string(70000, 'q')});
  const std::string gz = Packed({"gzip", "-c"}, HandTar(members), dir);
  int asked = 0;
  // The callback answers no three times and yes from the fourth call on, counting each question.
  const LibarchiveListing listing = ListBytes(gz, [&asked] { return ++asked > 3; });
  EXPECT_TRUE(listing.stopped);
  EXPECT_EQ(listing.problem, "stopped");
  EXPECT_LT(listing.entries.size(), 5u);
  const int at_stop = asked;
  // Up to two more questions after the first yes are tolerated, as nested steps may each ask while
  // unwinding.
  EXPECT_LE(at_stop, 6) << "asked on after the stop";
}

// The escape bytes are below 0x80 and so still valid UTF-8, while \xE9 opens a multi-byte sequence
// that the following dot breaks. Hence the two flags differ.
TEST(LibarchiveReader, NamesKeepTheirBytesAndTheListingShowsNoControlByte) {
  const std::string escape = "dir/\x1b[2J\x1b]0;owned\x07.txt";
  const std::string latin1 = "caf\xE9.txt";  // not UTF-8: bytes as stored
  const LibarchiveListing listing = ListBytes(HandTar({{escape, "e"}, {latin1, "l"}}));
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].stored_name, escape);
  EXPECT_TRUE(listing.entries[0].utf8_name);
  EXPECT_EQ(listing.entries[1].stored_name, latin1);
  EXPECT_FALSE(listing.entries[1].utf8_name);
  for (const auto& entry : listing.entries) {
    // What reaches a terminal is the code page's glyph of each byte.
    const std::string shown = Cp437ToUtf8(ListingLine(entry));
    // The cast is needed where char is signed: bytes from 0x80 up, as in the UTF-8 glyphs, would
    // be negative and count as control bytes.
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; }))
        << shown;
  }
}

}  // namespace
}  // namespace kivo
