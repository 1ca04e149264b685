#include "app/list_command.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "archive/archive_fixtures.h"
#include "archive/libarchive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using namespace std::string_literals;
using testing::ArcMember;
using testing::HandZip;
using testing::Member;

struct Listed {
  int code;
  std::string out, err;
};

Listed List(const std::filesystem::path& file) {
  std::string out, err;
  const int code = RunListCommand(file, out, err);
  return {code, out, err};
}

const char* const kZipHeader = " --Filename--   Reg_Size      Method     ZIP_Size    Saved    Tagged\n";
const char* const kArcHeader = " --Filename--   Reg_Size      Method     Arc_Size    Saved    Tagged\n";

TEST(ListCommand, PrintsTheHeaderAndTheSortedLinesAsUtf8) {
  testing::TempDir dir;
  // Directory order Z, \x8E (A-umlaut in code page 437), A: the listing sorts by byte value.
  const std::string zip = HandZip({Member("Z.TXT", 8, 50, 100), Member("\x8E.TXT", 0, 7, 7), Member("A.TXT", 12, 1, 0)});
  const std::string expected = std::string(kZipHeader) +
                               "A.TXT                  0    BZip2               1      0%\n"
                               "Z.TXT                100    Deflated           50     50%\n"
                               "\xC3\x84.TXT                  7    Stored              7      0%\n";
  for (const char* name : {"MAIL.ZIP", "mail.qwk", "Mail.Rep"}) {
    const Listed got = List(dir.WriteFile(name, zip));
    EXPECT_EQ(got.code, 0) << name;
    EXPECT_EQ(got.out, expected) << name;
    EXPECT_EQ(got.err, "") << name;
  }

  const std::string arc = ArcMember(2, "B.TXT", 3, 3, "abc") + ArcMember(3, "A.TXT", 1, 83, "a") + testing::kArcEnd;
  for (const char* name : {"OLD.ARC", "old.arc"}) {
    const Listed got = List(dir.WriteFile(name, arc));
    EXPECT_EQ(got.code, 0) << name;
    EXPECT_EQ(got.out, std::string(kArcHeader) +
                           "A.TXT                 83    Packed              1     99%\n"
                           "B.TXT                  3    Stored              3      0%\n")
        << name;
  }
  EXPECT_EQ(List(dir.WriteFile("EMPTY.ZIP", HandZip({}))).out, kZipHeader);
}

TEST(ListCommand, FailsWithOneLineNamingTheFileAndTheReason) {
  testing::TempDir dir;
  const std::string zip = HandZip({Member("A.TXT")});
  struct Case {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {dir.path() / "MISSING.ZIP", "No such file or directory"},
      {dir.MakeDir("FOLDER.ZIP"), "directory"},
      {dir.WriteFile("NOTZIP.ZIP", "just text, no end record"), "no end record"},
      {dir.WriteFile("EMPTY.QWK", ""), "no end record"},
      {dir.WriteFile("ARCHIVE.TXT", zip), "not an archive kivo reads"},  // ZIP and ARC go by name
      {dir.WriteFile("ARCHIVE", zip), "not an archive kivo reads"},
      {dir.WriteFile("ARCHIVE.ZIP.BAK", zip), "not an archive kivo reads"},
      {dir.WriteFile("TEXT.TAR.GZ", "plain words"), "not an archive kivo reads"},
      {dir.path() / "PIPE.ZIP", "not a regular file"},  // a FIFO: refused, never waited on
  };
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE.ZIP").c_str(), 0644), 0);
  for (const auto& c : cases) {
    const Listed got = List(c.file);
    EXPECT_EQ(got.code, 1) << c.file;
    EXPECT_EQ(got.out, "") << c.file;
    EXPECT_NE(got.err.find(c.file.string()), std::string::npos) << got.err;
    EXPECT_NE(got.err.find(c.reason), std::string::npos) << got.err;
    EXPECT_EQ(std::count(got.err.begin(), got.err.end(), '\n'), 1) << got.err;
    EXPECT_EQ(got.err.back(), '\n');
  }
}

TEST(ListCommand, ListsWhatTheRealArchiversMake) {
  testing::TempDir dir;
  dir.WriteFile("in/b.txt", std::string(2000, 'b'));
  dir.WriteFile("in/a.txt", "aaa");
  const auto zip = testing::RunTool({"zip", "-q", "-0", (dir.path() / "T.ZIP").string(), "b.txt", "a.txt"},
                                    dir.path() / "in");
  ASSERT_TRUE(zip.ok()) << zip.problem;
  const auto arc = testing::RunTool({"arc", "a", (dir.path() / "T.ARC").string(), "b.txt", "a.txt"}, dir.path() / "in");
  ASSERT_TRUE(arc.ok()) << arc.problem;

  EXPECT_EQ(List(dir.path() / "T.ZIP").out, std::string(kZipHeader) +
                                                "a.txt                  3    Stored              3      0%\n"
                                                "b.txt               2000    Stored           2000      0%\n");
  const Listed got = List(dir.path() / "T.ARC");
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.out.substr(0, got.out.find('\n') + 1), kArcHeader);
  EXPECT_NE(got.out.find("\na.txt                  3    Stored              3      0%\n"), std::string::npos) << got.out;
  EXPECT_NE(got.out.find("\nb.txt               2000    "), std::string::npos) << got.out;
}

// zip on Linux stores a UTF-8 name as its bytes, unflagged, from a Unix
// host: listed as zipinfo lists it, the name through code page 437 (every
// character here has one).
TEST(ListCommand, ListsNamesFromLinuxZipAsZipinfoDoes) {
  testing::TempDir dir;
  const std::vector<std::string> names = {"\xC3\xBC" "ber.txt", "caf\xC3\xA9.txt", "\xC3\x85ngstr\xC3\xB6m"};
  std::vector<std::string> argv = {"zip", "-q", (dir.path() / "U.ZIP").string()};
  for (const auto& n : names) {
    dir.WriteFile("in/" + n, n);
    argv.push_back(n);
  }
  const auto zip = testing::RunTool(argv, dir.path() / "in");
  ASSERT_TRUE(zip.ok()) << zip.problem;
  const auto info = testing::RunTool({"env", "LC_ALL=C.UTF-8", "zipinfo", "-1", (dir.path() / "U.ZIP").string()},
                                     dir.path());
  ASSERT_TRUE(info.ok()) << info.problem;
  std::vector<std::string> zipinfo_names, kivo_names;
  std::istringstream zi(info.out), kv(List(dir.path() / "U.ZIP").out);
  for (std::string line; std::getline(zi, line);) zipinfo_names.push_back(line);
  std::string line;
  std::getline(kv, line);  // the header
  while (std::getline(kv, line)) kivo_names.push_back(line.substr(0, line.find(' ')));
  // In code page 437 order: u-umlaut is 81, A-ring 8F.
  EXPECT_EQ(kivo_names, (std::vector<std::string>{"caf\xC3\xA9.txt", "\xC3\xBC" "ber.txt", "\xC3\x85ngstr\xC3\xB6m"}));
  std::sort(zipinfo_names.begin(), zipinfo_names.end());
  std::sort(kivo_names.begin(), kivo_names.end());
  EXPECT_EQ(kivo_names, zipinfo_names);
}

TEST(ListCommand, ListsTheLibarchiveFormatsByContentInTheWindowsLines) {
  testing::TempDir dir;
  dir.WriteFile("in/pkg-1.0/src/main.c", std::string(1234, 'm'));
  dir.WriteFile("in/pkg-1.0/\xC3\xBC" "ber.txt", "u");
  const auto tar = testing::RunTool({"tar", "-czf", (dir.path() / "pkg-1.0.tar.gz").string(), "pkg-1.0"}, dir.path() / "in");
  ASSERT_TRUE(tar.ok()) << tar.problem;
  const std::string expected = " --Filename--   Reg_Size      Method       Packed    Saved    Tagged\n"
                               "main.c              1234    gzip        in stream     n/a\n"
                               "\xC3\xBC" "ber.txt               1    gzip        in stream     n/a\n";
  // The content decides: the same bytes under any name.
  std::filesystem::copy_file(dir.path() / "pkg-1.0.tar.gz", dir.path() / "PKG10~1.DAT");
  for (const char* name : {"pkg-1.0.tar.gz", "PKG10~1.DAT"}) {
    const Listed got = List(dir.path() / name);
    EXPECT_EQ(got.code, 0) << name;
    EXPECT_EQ(got.out, expected) << name;
    EXPECT_EQ(got.err, "") << name;
  }

  // Cut short: the lines before the damage, then the reason, and exit 1.
  const std::string cut = testing::HandTar({{"a.txt", "a"}, {"b.txt", std::string(3000, 'b')}}).substr(0, 2048);
  const Listed got = List(dir.WriteFile("CUT.TAR", cut));
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.out, " --Filename--   Reg_Size      Method       Packed    Saved    Tagged\n"
                     "a.txt                  1    Stored              1      0%\n"
                     "b.txt               3000    Stored           3000      0%\n");
  EXPECT_EQ(got.err, "kivo: " + (dir.path() / "CUT.TAR").string() + ": listing cut short: the archive ends early\n");

  // Control bytes of a name never reach the terminal: the code page's glyphs stand for them.
  const Listed escape = List(dir.WriteFile("ESC.TAR", testing::HandTar({{"x/\x1b[2J\x9b" "1m.txt", "e"}})));
  EXPECT_EQ(escape.code, 0);
  EXPECT_EQ(escape.out.find('\x1b'), std::string::npos) << escape.out;
  EXPECT_NE(escape.out.find("\xE2\x86\x90[2J"), std::string::npos) << escape.out;  // U+2190 for the escape byte

  // --list-names: each full stored name in archive order, one a line.
  std::string out, err;
  const std::string names_tar =
      testing::HandTar({{"pkg/src/z.c", "z"}, {"pkg/", "", '5'}, {"pkg/a.c", "a"}, {"x/\x1b[2J.txt", "e"}});
  ASSERT_EQ(RunListNamesCommand(dir.WriteFile("NAMES.TAR", names_tar), out, err), 0) << err;
  EXPECT_EQ(out, "pkg/src/z.c\npkg/a.c\nx/?[2J.txt\n");
}

TEST(ListNamesCommand, EachFullStoredNameInArchiveOrderAsUtf8) {
  testing::TempDir dir;
  constexpr uint16_t kUtf8Flag = 0x0800;
  const std::string zip = HandZip({
      Member("docs/very long name.txt"),          // the whole path, past the window's 12 columns
      Member("\x8E\x84.TXT"),                      // code page 437: Ä ä
      Member("caf\xC3\xA9/\xE2\x82\xAC.txt", 0, 0, 0, kUtf8Flag),  // flagged UTF-8: as it is
      Member("evil\x1B[2J\x07\n.txt", 0, 0, 0, kUtf8Flag),          // controls cannot reach the terminal
      Member("bad\xFF\xC3(\xE0\x80\xAF\xED\xA0\x80.txt", 0, 0, 0, kUtf8Flag),  // not UTF-8, overlong, surrogate
      Member("c1\xC2\x9B.txt", 0, 0, 0, kUtf8Flag),  // U+009B is a control too
      Member("ctl\x1B\x0A.txt"),                  // code page 437 shows these bytes as glyphs
      Member("A.TXT"),
  });
  std::string out, err;
  ASSERT_EQ(RunListNamesCommand(dir.WriteFile("NAMES.ZIP", zip), out, err), 0) << err;
  EXPECT_EQ(out,
            "docs/very long name.txt\n"
            "\xC3\x84\xC3\xA4.TXT\n"
            "caf\xC3\xA9/\xE2\x82\xAC.txt\n"
            "evil?[2J??.txt\n"
            "bad?" "?(" "??????.txt\n"
            "c1?.txt\n"
            "ctl\xE2\x86\x90\xE2\x97\x99.txt\n"
            "A.TXT\n");
  EXPECT_EQ(err, "");

  const std::string arc = ArcMember(2, "SECOND.TXT", 0, 0) + ArcMember(2, "FIRST.TXT", 0, 0) + testing::kArcEnd;
  out.clear();
  ASSERT_EQ(RunListNamesCommand(dir.WriteFile("NAMES.ARC", arc), out, err), 0) << err;
  EXPECT_EQ(out, "SECOND.TXT\nFIRST.TXT\n");

  // The same failures as the listing, and nothing on standard output.
  out.clear();
  EXPECT_EQ(RunListNamesCommand(dir.WriteFile("NOTZIP.ZIP", "text"), out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("no end record"), std::string::npos) << err;
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// --list holds what the archive window holds; members left out are told on
// the error stream with the option that lists them all, and nothing is said
// when none is. --list-names, for scripts, prints every member whatever the
// capacity, and says nothing.
TEST(ListCommand, ListsAsManyMembersAsTheWindowHoldsAndTellsTheRest) {
  testing::TempDir dir;
  std::vector<testing::ZipMember> members;
  for (int i = 0; i < 300; ++i) members.push_back(testing::Member("M" + std::to_string(1000 + i) + ".TXT"));
  const auto zip = dir.WriteFile("MANY.ZIP", testing::HandZip(members));
  const auto lines_of = [](const std::string& out) { return static_cast<size_t>(std::count(out.begin(), out.end(), '\n')); };
  struct Case {
    size_t members;
    size_t lines;
    bool told;
  };
  for (const Case& c : {Case{kMaxArchiveEntries, 256, true}, {300, 300, false}, {static_cast<size_t>(-1), 300, false},
                        {1, 1, true}}) {
    std::string out, err;
    EXPECT_EQ(RunListCommand(zip, out, err, c.members), 0);
    EXPECT_EQ(lines_of(out), c.lines + 1);
    EXPECT_EQ(err, c.told ? "kivo: " + zip.string() + ": " + std::to_string(c.lines) +
                                " of 300 members listed; --members=all lists them all\n"
                          : "")
        << c.members;
  }
  // A tarball past the capacity says only that more follow: counting them would read the whole stream.
  std::vector<testing::TarMember> tar;
  for (int i = 0; i < 300; ++i) tar.push_back({"m" + std::to_string(i) + ".txt", "x"});
  const auto tarball = dir.WriteFile("MANY.TAR", testing::HandTar(tar));
  for (const size_t capacity : {kMaxArchiveEntries, size_t{300}}) {
    std::string out, err;
    EXPECT_EQ(RunListCommand(tarball, out, err, capacity), 0);
    EXPECT_EQ(lines_of(out), std::min<size_t>(capacity, 300) + 1);
    EXPECT_EQ(err, capacity == 300 ? "" : "kivo: " + tarball.string() + ": the first 256 members listed; --members=all lists them all\n");
  }
  for (const auto& archive : {zip, tarball}) {
    std::string out, err;
    EXPECT_EQ(RunListNamesCommand(archive, out, err), 0);
    EXPECT_EQ(lines_of(out), 300u) << archive;
    EXPECT_EQ(err, "") << archive;
  }
}

}  // namespace
}  // namespace kivo
