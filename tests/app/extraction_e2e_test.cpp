// Extraction and viewing through a whole kivo with the real unzip and arc:
// hostile archives made by the tests themselves, the drives' directories
// and everything outside them compared before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "pure/cp437.h"
#include "support/kivo_harness.h"
#include "support/real_kivo.h"
#include "support/test_support.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::Changed;
using testing::Padded;
using testing::ReadHostFile;
using testing::RealKivo;
using testing::Snapshot;

// Only entries whose path starts with one of the prefixes.
std::map<std::string, std::string> Outside(const std::map<std::string, std::string>& changes,
                                           const std::vector<std::string>& allowed) {
  std::map<std::string, std::string> outside;
  for (const auto& [path, what] : changes) {
    bool inside = false;
    for (const auto& prefix : allowed) inside = inside || path.starts_with(prefix);
    if (!inside) outside[path] = what;
  }
  return outside;
}

bool Shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }
bool Shows(const CellGrid& screen, const std::string& text) { return Shows(screen.Dump(), text); }

std::string TrimEnd(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

// The acceptance archive: case twins through a link, control bytes, a
// symlink member out and a member written through it, a member named like
// the archive, a member over a read-only file, one over an edited file.
class HostileArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    outside = k.root.MakeDir("outside");
    k.root.WriteFile("outside/keep.txt", "outside original");
    for (const fs::path& target : {k.data, k.a}) Prepare(target);
    const std::string rows =
        "[(b'0self.zip', b'named like the archive', 3, 0, b'', 0o100644),"
        " (b'LNK/KEEP.TXT', b'twin upper', 3, 0, b'', 0o100644),"
        " (b'lnk/keep.txt', b'through the link', 3, 0, b'', 0o100644),"
        " (b'lnk\\x01/keep.txt', b'control bytes', 3, 0, b'', 0o100644),"
        " (b'out', b'" + outside.string() + "', 3, 0, b'', 0o120777),"
        " (b'out/pwn.txt', b'through the link member', 3, 0, b'', 0o100644),"
        " (b'ro.txt', b'over the read-only file', 3, 0, b'', 0o100644),"
        " (b'edited.txt', b'the member', 3, 0, b'', 0o100644),"
        " (b'fine.txt', b'fine', 3, 0, b'', 0o100644)]";
    const auto made = testing::MakeRawZip(k.data / "0self.zip", rows);
    ASSERT_TRUE(made.ok()) << made.problem;
    k.Start();
    start = Snapshot(k.root.path());
  }
  static void Prepare(const fs::path& target) {
    fs::create_directory_symlink(target.parent_path().parent_path() / "outside", target / "lnk");
    std::ofstream(target / "ro.txt") << "read-only original";
    fs::permissions(target / "ro.txt", fs::perms(0444));
    std::ofstream(target / "edited.txt") << "the user's edit";
  }
  // The members that land wherever the archive is not being read.
  static std::map<std::string, std::string> Landed(const std::string& dir) {
    return {{dir + "LNK", "<dir>"},
            {dir + "LNK/KEEP.TXT", "twin upper"},
            {dir + "out", "<dir>"},
            {dir + "out/pwn.txt", "through the link member"},
            {dir + "edited.txt", "the member"},
            {dir + "fine.txt", "fine"}};
  }
  void ExpectRefused(const CellGrid& grid, const std::vector<std::pair<std::string, std::string>>& rows) {
    const std::string box = grid.Dump();
    EXPECT_TRUE(Shows(box, "Not extracted:")) << box;
    // Rows as the screen shows them: code page 437 (a glyph for a control byte too).
    for (const auto& [name, reason] : rows)
      EXPECT_TRUE(Shows(box, Cp437ToUtf8(Padded(name, 22) + "  " + reason))) << name << "\n" << box;
    EXPECT_TRUE(Shows(box, " " + std::to_string(rows.size()) + " members not extracted.")) << box;
  }

  RealKivo k{true};
  fs::path outside;
  std::map<std::string, std::string> start;
};

TEST_F(HostileArchive, ExtractedWithEAndFAndViewedWithVNothingOutsideChanges) {
  // E, and ESC to the question: nothing is extracted at all.
  std::vector<CellGrid> seen = k.OpenFirst({"te", "\x1b", "\x1b"});
  EXPECT_TRUE(Shows(seen[1], "1 existing file would be replaced.")) << seen[1].Dump();
  EXPECT_TRUE(Shows(seen[1], "ESC keeps it, a key replaces it")) << seen[1].Dump();
  EXPECT_TRUE(Changed(start, Snapshot(k.root.path())).empty());

  // E, and a key: what may land lands, the rest is named with its reason.
  seen = k.OpenFirst({"te", "y", " ", "\x1b"});
  ExpectRefused(seen[2], {{"0self.zip", "it is the archive being read"},
                          {"lnk\x01/keep.txt", "its name holds control characters"},
                          {"lnk/keep.txt", "a link stands on its way"},
                          {"out", "it is a link"},
                          {"ro.txt", "the file there is read-only"}});
  EXPECT_EQ(Changed(start, Snapshot(k.root.path())), Landed("c/DATA/"));

  // F onto drive A:: the same rules there; the archive is not on A:, so its namesake lands.
  seen = k.OpenFirst({"tf", "x", "y", " ", "\x1b"});
  EXPECT_TRUE(Shows(seen[1], "Insert the Floppy Disk")) << seen[1].Dump();
  EXPECT_TRUE(Shows(seen[2], "1 existing file would be replaced.")) << seen[2].Dump();
  ExpectRefused(seen[3], {{"lnk\x01/keep.txt", "its name holds control characters"},
                          {"lnk/keep.txt", "a link stands on its way"},
                          {"out", "it is a link"},
                          {"ro.txt", "the file there is read-only"}});
  std::map<std::string, std::string> landed = Landed("c/DATA/");
  for (const auto& [path, what] : Landed("a/")) landed[path] = what;
  landed["a/0self.zip"] = "named like the archive";
  EXPECT_EQ(Changed(start, Snapshot(k.root.path())), landed);
  EXPECT_EQ(k.kivo().host().fs.CurrentDrive(), 'C');

  // V on members of every kind: each copy is viewed in its private
  // directory, or the reason told; nothing anywhere changes.
  const auto before_views = Snapshot(k.root.path());
  seen = k.OpenFirst({"\x1b"});
  std::vector<std::string> listed;
  for (int row = 9; row <= 17; ++row) listed.push_back(TrimEnd(seen[0].Text(row, 8, 12)));
  ASSERT_EQ(listed, (std::vector<std::string>{"0self.zip", "LNK/KEEP.TXT", "edited.txt", "fine.txt", "lnk\x01/keep.tx",
                                              "lnk/keep.txt", "out", "out/pwn.txt", "ro.txt"}));
  struct View {
    int downs;
    std::string shown;  // what the pager got, or "" when a box says why not
    std::string box;
  } views[] = {{0, "named like the archive", ""},
               {1, "twin upper", ""},
               {4, "control bytes", ""},
               {5, "through the link", ""},
               {6, "", "it is a link"},
               {7, "through the link member", ""}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.downs);
    fs::remove(k.viewed);
    const std::string downs(static_cast<size_t>(v.downs), 'p');  // "p" moves the bar down, as Down does
    seen = k.OpenFirst(v.box.empty() ? std::vector<std::string>{downs + "v", "\x1b"}
                                      : std::vector<std::string>{downs + "v", " ", "\x1b"});
    if (v.box.empty()) {
      EXPECT_EQ(ReadHostFile(k.viewed), v.shown);
      EXPECT_TRUE(ReadHostFile(k.viewed_path).starts_with(k.tmp.string()));
    } else {
      EXPECT_FALSE(fs::exists(k.viewed));
      EXPECT_TRUE(Shows(seen[1], "Cannot view:")) << seen[1].Dump();
      EXPECT_TRUE(Shows(seen[1], v.box)) << seen[1].Dump();
    }
    EXPECT_TRUE(fs::is_empty(k.tmp)) << "TMPDIR holds what a viewing left";
  }
  EXPECT_TRUE(Changed(before_views, Snapshot(k.root.path())).empty());

  // Outside the two directories written nothing changed, byte for byte.
  const auto end = Snapshot(k.root.path());
  EXPECT_TRUE(Outside(Changed(start, end), {"c/DATA/", "a/"}).empty());
  EXPECT_EQ(ReadHostFile(outside / "keep.txt"), "outside original");
  EXPECT_TRUE(fs::is_empty(k.tmp));
}

// unzip -C took A.TXT for a.txt too: E on A.TXT alone leaves the user's
// a.txt, the other member's twin, as it was, and asks nothing.
TEST(ExtractionEndToEnd, ACaseTwinIsAnotherMember) {
  RealKivo k;
  const auto made = testing::MakeRawZip(
      k.data / "0case.zip", "[(b'a.txt', b'member a', 3, 0, b'', 0o100644), (b'A.TXT', b'member A', 3, 0, b'', 0o100644)]");
  ASSERT_TRUE(made.ok()) << made.problem;
  std::ofstream(k.data / "a.txt") << "the user's a";
  k.Start();
  const auto before = Snapshot(k.root.path());
  const std::vector<CellGrid> seen = k.OpenFirst({"e", "\x1b"});
  EXPECT_EQ(seen[0].Text(9, 8, 5), "A.TXT");  // first in the listing
  EXPECT_FALSE(Shows(seen[1], "would be replaced")) << seen[1].Dump();
  EXPECT_EQ(Changed(before, Snapshot(k.root.path())), (std::map<std::string, std::string>{{"c/DATA/A.TXT", "member A"}}));
}

// Names that start or end with a blank, or hold 8-bit bytes: each lands
// under its own name (a DOS code page name in UTF-8).
TEST(ExtractionEndToEnd, NamesWithBlanksAndEightBitBytesLand) {
  RealKivo k;
  const auto made = testing::MakeRawZip(k.data / "0names.zip",
                                        "[(b' lead.txt', b'lead', 3, 0, b'', 0o100644),"
                                        " (b'trail.txt ', b'trail', 3, 0, b'', 0o100644),"
                                        " (b'\\xc3\\xbc' b'ber.txt', b'unix utf-8', 3, 0, b'', 0o100644),"
                                        " (b'd\\x81r.txt', b'dos code page', 0, 0, b'', 0),"
                                        " (b'flag\\xc3\\xa9.txt', b'flagged', 0, 0x800, b'', 0)]");
  ASSERT_TRUE(made.ok()) << made.problem;
  k.Start();
  const auto before = Snapshot(k.root.path());
  const std::vector<CellGrid> seen = k.OpenFirst({"te", "\x1b"});
  EXPECT_FALSE(Shows(seen[1], "Not extracted:")) << seen[1].Dump();
  EXPECT_EQ(Changed(before, Snapshot(k.root.path())),
            (std::map<std::string, std::string>{{"c/DATA/ lead.txt", "lead"},
                                                {"c/DATA/trail.txt ", "trail"},
                                                {"c/DATA/\xC3\xBC" "ber.txt", "unix utf-8"},
                                                {"c/DATA/d\xC3\xBCr.txt", "dos code page"},
                                                {"c/DATA/flag\xC3\xA9.txt", "flagged"}}));
}

// A ZIP made on Linux lists its UTF-8 names in code page 437, as unzip reads them.
TEST(ExtractionEndToEnd, LinuxZipNamesAreListedAsTheirCharacters) {
  RealKivo k;
  k.root.WriteFile("src/\xC3\xBC" "ber.txt", "u");
  const auto made = testing::RunTool({"zip", "-q", (k.data / "0linux.zip").string(), "\xC3\xBC" "ber.txt"},
                                     k.root.path() / "src");
  ASSERT_TRUE(made.ok()) << made.problem;
  k.Start();
  const std::vector<CellGrid> seen = k.OpenFirst({"\x1b"});
  EXPECT_EQ(seen[0].Text(9, 8, 12), "\x81" "ber.txt    ");
}

// Bytes in front of the archive (as `cat stub a.zip` makes): unzip warns and
// exits 1, the member lands all the same and no box says otherwise. An
// encrypted member: unzip's own reason.
TEST(ExtractionEndToEnd, WhatLandedDecidesAndTheExtractorsReasonIsShown) {
  RealKivo k;
  k.root.WriteFile("src/hello.txt", "hello");
  k.root.WriteFile("src/sec.txt", "secret");
  ASSERT_TRUE(testing::RunTool({"zip", "-q", (k.root.path() / "plain.zip").string(), "hello.txt"}, k.root.path() / "src").ok());
  ASSERT_TRUE(testing::RunTool({"zip", "-q", "-P", "pw", (k.data / "1enc.zip").string(), "sec.txt"}, k.root.path() / "src").ok());
  k.root.WriteFile("c/DATA/0stub.zip", std::string(100, 'S') + ReadHostFile(k.root.path() / "plain.zip"));
  k.Start();
  const auto before = Snapshot(k.root.path());
  std::vector<CellGrid> seen = k.OpenFirst({"e", "\x1b"});
  EXPECT_FALSE(Shows(seen[1], "Not extracted:")) << seen[1].Dump();
  EXPECT_EQ(Changed(before, Snapshot(k.root.path())), (std::map<std::string, std::string>{{"c/DATA/hello.txt", "hello"}}));

  k.keys.PushExtended(scan::kHome);
  k.keys.PushExtended(scan::kDown);  // 1ENC.ZIP
  k.keys.PushText("\r");
  k.keys.Then([&] { k.keys.PushText("e"); });
  std::string box;
  k.keys.Then([&] {
    box = k.grid().Dump();
    k.keys.PushText(" ");
  });
  k.keys.Then([&] { k.keys.PushText("\x1b"); });
  k.Run();
  EXPECT_TRUE(Shows(box, Padded("sec.txt", 22) + "  skipping: unable to get password")) << box;
}

// Viewing leaves nothing behind: not the copy unzip wrote under another
// name, not what the pager wrote beside it; a relative TMPDIR is not used.
TEST(ExtractionEndToEnd, ViewingLeavesNoLitter) {
  for (const bool relative_tmpdir : {false, true}) {
    SCOPED_TRACE(relative_tmpdir ? "TMPDIR=." : "TMPDIR absolute");
    RealKivo k;
    const auto made = testing::MakeRawZip(k.data / "0view.zip", "[(b'big\\x01.bin', b'control', 3, 0, b'', 0o100644)]");
    ASSERT_TRUE(made.ok()) << made.problem;
    const fs::path pager = k.side.WriteFile(
        "litter.sh", "#!/bin/sh\ncat \"$1\" > '" + k.viewed.string() + "'\nprintf '%s' \"$1\" > '" +
                         k.viewed_path.string() + "'\necho history > \"$(dirname \"$1\")/.pagerhst\"\n");
    fs::permissions(pager, fs::perms::owner_all);
    k.env.Set("PAGER", pager.string());
    if (relative_tmpdir) k.env.Set("TMPDIR", ".");
    k.Start();
    const auto before = Snapshot(k.root.path());
    k.OpenFirst({"v", "\x1b"});
    EXPECT_EQ(ReadHostFile(k.viewed), "control");
    const fs::path shown = ReadHostFile(k.viewed_path);
    EXPECT_TRUE(shown.is_absolute()) << shown;
    EXPECT_FALSE(fs::exists(shown.parent_path())) << shown.parent_path();
    EXPECT_TRUE(fs::is_empty(k.tmp));
    EXPECT_TRUE(Changed(before, Snapshot(k.root.path())).empty());
  }
}

// The "Extracting from:" box is on the terminal while the extractor runs,
// and keys typed meanwhile act on nothing once the listing is back.
TEST(ExtractionEndToEnd, TheBoxIsShownBeforeTheRunAndKeysTypedMeanwhileAreDropped) {
  testing::KivoHarness h;
  h.drive_dir('C').WriteFile("DATA/BOOKS.ZIP", testing::HandZip({testing::Member("A.TXT", 0, 5, 5),
                                                                  testing::Member("B.TXT", 0, 7, 7)}));
  h.drive_dir('C').WriteFile("kivotree.lst", TreeFileLine("C:\\") + TreeFileLine("C:\\DATA\\"));
  h.Start();
  h.Press(scan::kDown);
  h.Type("\t");
  std::string shown;
  int runs = 0;
  h.processes.program = [&](const ProcessSpec& spec) {
    ++runs;
    shown = h.console.last().Dump();
    std::ofstream(spec.cwd / spec.argv.back()) << "extracted";
    if (runs == 1) h.keys.PushText("pe");  // typed while it runs: Down, and E again
    ProcessResult result;
    result.started = true;
    return result;
  };
  h.keys.PushText("\r");
  h.keys.PushAnswerText("e");
  std::string after;
  h.keys.Then([&] {
    after = h.grid().Dump();
    h.keys.PushText("\x1b");
  });
  h.Run();
  EXPECT_EQ(runs, 1) << "a key typed meanwhile extracted again";
  EXPECT_TRUE(Shows(shown, "Extracting from:")) << shown;
  EXPECT_TRUE(Shows(shown, "A.TXT")) << shown;
  EXPECT_TRUE(Shows(after, "Reg_Size")) << after;
  EXPECT_EQ(after.find("Not extracted:"), std::string::npos) << after;
}

}  // namespace
}  // namespace kivo
