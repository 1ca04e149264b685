// Archives made by the real tools, opened, listed, extracted and viewed
// through a whole kivo whose external programs really run (unzip, arc, zip
// and a pager stand-in), and archives packed with Z and A read back by kivo
// and by the tools themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>

#include "app/kivo.h"
#include "archive/archive_fixtures.h"
#include "support/real_kivo.h"
#include "support/test_support.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::AnyNamed;
using testing::Changed;
using testing::Padded;
using testing::ReadHostFile;
using testing::RealKivo;
using testing::RunTool;
using testing::Snapshot;
using testing::Summary;
using testing::TempDir;

struct Made {
  const char* tool;
  std::vector<std::string> argv;  // run in the directory of the member files; "ARCHIVE" stands for the archive
  const char* archive;            // its name in C:\DATA\, listed first (ENTER opens it by its extension)
  std::vector<std::string> members;  // as listed, in order
};

const std::string kAlpha = "alpha\n" + std::string(3000, 'a');  // deflated by the ZIP makers
const std::string kBeta = "beta member\n";
const std::string kGamma = "gamma\n";

TEST(ArchiveEndToEnd, ArchivesOfTheRealToolsOpenListExtractAndView) {
  const std::vector<Made> cases = {
      {"zip", {"zip", "-q", "ARCHIVE", "alpha.txt", "beta.txt", "gamma.txt"}, "0zip.zip",
       {"alpha.txt", "beta.txt", "gamma.txt"}},
      {"7z", {"7z", "a", "-tzip", "-bd", "ARCHIVE", "alpha.txt", "beta.txt", "gamma.txt"}, "07z.zip",
       {"alpha.txt", "beta.txt", "gamma.txt"}},
      {"python3",
       {"python3", "-c",
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for name in sys.argv[2:]: z.write(name)\n",
        "ARCHIVE", "alpha.txt", "beta.txt", "gamma.txt"},
       "0py.zip",
       {"alpha.txt", "beta.txt", "gamma.txt"}},
      {"arc", {"arc", "a", "ARCHIVE", "alpha.txt", "beta.txt", "gamma.txt"}, "0arc.arc",
       {"alpha.txt", "beta.txt", "gamma.txt"}},
  };
  for (const Made& c : cases) {
    SCOPED_TRACE(c.tool);
    RealKivo k;
    TempDir src;
    src.WriteFile("alpha.txt", kAlpha);
    src.WriteFile("beta.txt", kBeta);
    src.WriteFile("gamma.txt", kGamma);
    std::vector<std::string> argv = c.argv;
    for (auto& a : argv)
      if (a == "ARCHIVE") a = (k.data / c.archive).string();
    const auto made = RunTool(argv, src.path());
    ASSERT_TRUE(made.ok()) << made.problem;
    k.Start();
    const std::string main_chars = k.grid().Dump();
    const std::string main_attrs = k.grid().DumpAttrs({1, 1, 25, 80});
    const auto before = Snapshot(k.root.path());

    // ENTER opens the listing; V shows the member under the bar; ESC.
    std::vector<std::string> listed;
    k.keys.PushText("\r");
    k.keys.Then([&] {
      listed = k.ListedNames(3);
      k.keys.PushText("v");
    });
    k.keys.Then([&] { k.keys.PushText("\x1b"); });
    k.Run();
    std::vector<std::string> expected;
    for (const auto& m : c.members) expected.push_back(Padded(m, 12));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(ReadHostFile(k.viewed), kAlpha);
    const fs::path shown = ReadHostFile(k.viewed_path);
    EXPECT_EQ(shown.filename(), c.members[0]);
    EXPECT_TRUE(shown.string().starts_with(k.tmp.string())) << shown;
    EXPECT_FALSE(fs::exists(shown.parent_path())) << "the private directory is left: " << shown.parent_path();
    EXPECT_EQ(k.grid().Dump(), main_chars);
    EXPECT_EQ(k.grid().DumpAttrs({1, 1, 25, 80}), main_attrs);
    EXPECT_TRUE(Changed(before, Snapshot(k.root.path())).empty());

    // Down, SPACE tags the second member; E extracts just that one.
    k.keys.PushExtended(scan::kHome);  // the list was read again: the archive is first
    k.keys.PushText("\r");
    k.keys.Then([&] {
      k.keys.PushExtended(scan::kDown);
      k.keys.PushText(" e");
    });
    k.keys.Then([&] { k.keys.PushText("\x1b"); });
    k.Run();
    auto extracted = [&](size_t i) { return "c/DATA/" + c.members[i]; };
    EXPECT_EQ(Changed(before, Snapshot(k.root.path())),
              (std::map<std::string, std::string>{{extracted(1), kBeta}}));

    // T tags all, E extracts every member into the listed directory: the
    // member extracted before would be replaced, which is asked first.
    std::string question;
    k.keys.PushExtended(scan::kHome);
    k.keys.PushText("\r");
    k.keys.Then([&] { k.keys.PushText("te"); });
    k.keys.Then([&] {
      question = k.grid().Text(10, 17, 53);
      k.keys.PushText("y");
    });
    k.keys.Then([&] { k.keys.PushText("\x1b"); });
    k.Run();
    EXPECT_EQ(question, Padded("1 existing file would be replaced.", 53));
    EXPECT_EQ(Changed(before, Snapshot(k.root.path())),
              (std::map<std::string, std::string>{
                  {extracted(0), Summary(kAlpha)}, {extracted(1), kBeta}, {extracted(2), kGamma}}));
  }
}

// The names that must never reach a shell or leave the directory.
const std::vector<std::string> kLiteralNames = {"a;touch PWNED", "$(touch PWNED)", "`touch PWNED`", "x|y", "p&q",
                                                "safe.txt"};
const std::vector<std::string> kEscapingNames = {"../escape.txt", "sub/../../escape2.txt", "/abs.txt"};

// Opens the archive, tags all, extracts and closes the window; returns the
// text of the screen the message box of the members not extracted stood on.
std::string ExtractAll(RealKivo& k, bool box_comes = true) {
  std::string box;
  k.keys.PushText("\r");
  k.keys.Then([&] { k.keys.PushText("te"); });
  if (box_comes) {
    k.keys.Then([&] {
      box = k.grid().Dump();
      k.keys.PushText(" ");  // answers the box
    });
  }
  k.keys.Then([&] { k.keys.PushText("\x1b"); });
  k.Run();
  return box;
}

TEST(ArchiveEndToEnd, HostileMemberNamesRunNothingAndWriteNothingOutside) {
  RealKivo k;
  TempDir scratch;
  std::vector<std::string> argv = {"python3", "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                   "    for name in sys.argv[2:]: z.writestr(name, 'member ' + name)\n",
                                   (k.data / "crafted.zip").string()};
  for (const auto& n : kLiteralNames) argv.push_back(n);
  for (const auto& n : kEscapingNames) argv.push_back(n);
  const auto made = RunTool(argv, scratch.path());
  ASSERT_TRUE(made.ok()) << made.problem;
  k.Start();
  const auto before = Snapshot(k.root.path());
  const std::string box = ExtractAll(k);

  EXPECT_NE(box.find("Not extracted:"), std::string::npos) << box;
  for (const auto& n : kEscapingNames)
    EXPECT_NE(box.find(Padded(n, 22) + "  its name leaves the directory"), std::string::npos) << n << "\n" << box;
  EXPECT_NE(box.find(" 3 members not extracted."), std::string::npos) << box;
  std::map<std::string, std::string> expected;
  for (const auto& n : kLiteralNames) expected["c/DATA/" + n] = "member " + n;
  EXPECT_EQ(Changed(before, Snapshot(k.root.path())), expected);
  for (const fs::path& dir : {k.root.path(), scratch.path(), fs::current_path()})
    EXPECT_FALSE(AnyNamed(dir, "PWNED")) << dir;
  EXPECT_FALSE(AnyNamed(k.root.path(), "escape.txt"));
  EXPECT_FALSE(AnyNamed(k.root.path(), "escape2.txt"));
  EXPECT_FALSE(AnyNamed(k.root.path(), "abs.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
}

// ARC keeps 13-byte names, and arc stores the shell's characters as they
// are. arc refuses a name that climbs out, and stops reading an archive that
// holds one, so those members are written over stand-ins of the same length
// in an archive of their own.
TEST(ArchiveEndToEnd, HostileArcMemberNamesRunNothingAndWriteNothingOutside) {
  const std::vector<std::string> literal = {"A;TOUCH", "$(X)", "`X`", "P&Q", "X|Y"};
  const std::vector<std::pair<std::string, std::string>> climbing = {
      {"~~~ESC.TXT", "../ESC.TXT"}, {"~ABS.TXT", "/ABS.TXT"}, {"~~~~~~~.TXT", "..\\..\\Q.TXT"}};
  for (const bool climb : {false, true}) {
    SCOPED_TRACE(climb ? "climbing names" : "shell characters");
    RealKivo k;
    TempDir src;
    const fs::path archive = k.data / "crafted.arc";
    std::vector<std::string> argv = {"arc", "a", archive.string()};
    std::vector<std::string> names = literal;
    if (climb) {
      names.clear();
      for (const auto& c : climbing) names.push_back(c.first);
    }
    for (const auto& n : names) {
      src.WriteFile(n, "member " + n);
      argv.push_back(n);
    }
    const auto made = RunTool(argv, src.path());
    ASSERT_TRUE(made.ok()) << made.problem;
    if (climb) {
      std::string bytes = ReadHostFile(archive);
      for (const auto& [from, to] : climbing) {
        const size_t at = bytes.find(from + '\0');
        ASSERT_NE(at, std::string::npos) << from;
        ASSERT_EQ(to.size(), from.size());
        bytes.replace(at, from.size(), to);
      }
      std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
    }
    k.Start();
    const auto before = Snapshot(k.root.path());
    const std::string box = ExtractAll(k, climb);

    std::map<std::string, std::string> expected;
    if (climb) {
      EXPECT_NE(box.find("Not extracted:"), std::string::npos) << box;
      for (const auto& c : climbing)
        EXPECT_NE(box.find(Padded(c.second, 22) + "  its name leaves the directory"), std::string::npos) << box;
      EXPECT_NE(box.find(" 3 members not extracted."), std::string::npos) << box;
    } else {
      for (const auto& n : literal) expected["c/DATA/" + n] = "member " + n;
    }
    EXPECT_EQ(Changed(before, Snapshot(k.root.path())), expected);
    for (const fs::path& dir : {k.root.path(), src.path(), fs::current_path()}) {
      EXPECT_FALSE(AnyNamed(dir, "TOUCH")) << dir;
      EXPECT_FALSE(AnyNamed(dir, "ESC.TXT")) << dir;
      EXPECT_FALSE(AnyNamed(dir, "Q.TXT")) << dir;
    }
    EXPECT_FALSE(fs::exists("/ABS.TXT"));
  }
}

std::string Binary() {
  const char* path = std::getenv("KIVO_BINARY");
  return path ? path : "";
}

// The member names of `kivo --list FILE`: the first column after the header.
std::vector<std::string> KivoListNames(const fs::path& archive) {
  const auto run = RunTool({Binary(), "--list", archive.string()}, archive.parent_path());
  EXPECT_TRUE(run.ok()) << run.problem;
  std::vector<std::string> names;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(ArchiveEndToEnd, ZAndAPackTheTaggedFilesForKivoAndTheToolsAlike) {
  ASSERT_FALSE(Binary().empty()) << "KIVO_BINARY is not set";
  struct Case {
    char key;
    const char* typed;    // the name typed at the prompt
    const char* archive;  // as the packer names it
    std::vector<std::string> members;
  };
  for (const Case& c : {Case{'z', "backup", "backup.zip", {"one.txt", "three.txt", "two.txt"}},
                        Case{'z', "Archive.Zip", "Archive.Zip", {"one.txt", "three.txt", "two.txt"}},
                        Case{'a', "backup", "backup.arc", {"ONE.TXT", "THREE.TXT", "TWO.TXT"}}}) {
    SCOPED_TRACE(c.archive);
    RealKivo k;
    for (const char* f : {"one.txt", "two.txt", "three.txt", "four.txt"})
      k.root.WriteFile(std::string("c/DATA/") + f, std::string("content of ") + f);
    k.Start();  // FOUR.TXT ONE.TXT THREE.TXT TWO.TXT
    const auto before = Snapshot(k.root.path());
    k.keys.PushExtended(scan::kDown);
    k.keys.PushText("   ");  // tags ONE, THREE and TWO
    k.keys.PushText(std::string(1, c.key) + c.typed + "\r");
    k.Run();
    const fs::path archive = k.data / c.archive;
    const auto changed = Changed(before, Snapshot(k.root.path()));
    ASSERT_EQ(changed.size(), 1u) << "only the archive is new";
    // The name keeps the case it was typed in; the packer adds its extension.
    EXPECT_EQ(changed.begin()->first, "c/DATA/" + std::string(c.archive));
    EXPECT_FALSE(AnyNamed(k.root.path(), "null"));

    EXPECT_EQ(KivoListNames(archive), c.members);
    if (c.key == 'z') {
      const auto info = RunTool({"zipinfo", "-1", archive.string()}, k.data);
      ASSERT_TRUE(info.ok()) << info.problem;
      EXPECT_EQ(Lines(info.out), c.members);
      const auto test = RunTool({"unzip", "-tqq", archive.string()}, k.data);
      EXPECT_TRUE(test.ok()) << test.problem;
    } else {
      const auto list = RunTool({"arc", "l", archive.string()}, k.data);
      ASSERT_TRUE(list.ok()) << list.problem;
      std::vector<std::string> names;
      for (const auto& line : Lines(list.out)) {
        const std::string name = line.substr(0, line.find(' '));
        if (name.find('.') != std::string::npos && name.find('=') == std::string::npos) names.push_back(name);
      }
      EXPECT_EQ(names, c.members);
    }

    // And kivo's own window lists the same members (the archive is entry 1 now).
    std::vector<std::string> listed;
    k.keys.PushExtended(scan::kHome);
    k.keys.PushText("\r");
    k.keys.Then([&] {
      listed = k.ListedNames(3);
      k.keys.PushText("\x1b");
    });
    k.Run();
    std::vector<std::string> expected;
    for (const auto& m : c.members) expected.push_back(Padded(m, 12));
    EXPECT_EQ(listed, expected);
  }
}

// Z and A never write or read through a link that leads out of the drive or
// nowhere, whether it has the name typed or the name the packer completes:
// nothing outside changes, nothing is copied in, the file keeps its tag and a
// box says why. A packer that is missing, or a file gone since it was listed,
// is told the same way.
TEST(ArchiveEndToEnd, PackingRefusesLinksOutAndTellsWhatWasNotAdded) {
  TempDir outside;
  outside.WriteFile("o.txt", "outside member");
  ASSERT_TRUE(RunTool({"zip", "-q", (outside.path() / "OUT.zip").string(), "o.txt"}, outside.path()).ok());
  ASSERT_TRUE(RunTool({"arc", "a", (outside.path() / "OUT.arc").string(), "o.txt"}, outside.path()).ok());
  struct Case {
    const char* keys;  // the packer's key and the name typed
    const char* link;  // a link in C:\DATA\ to outside, "" for none
    const char* to;    // what it leads to below outside
    const char* reason;
    bool no_zip = false;
    bool file_gone = false;
  };
  const std::vector<Case> cases = {
      {"zx\r", "X.zip", "OUT.zip", "X.ZIP links out of the drive"},
      {"zX.ZIP\r", "X.zip", "OUT.zip", "X.ZIP links out of the drive"},
      {"zd\r", "D.ZIP", "none/D.zip", "D.ZIP links out of the drive"},
      {"ay\r", "Y.arc", "OUT.arc", "Y.ARC links out of the drive"},
      {"ay.arc\r", "y.arc", "OUT.arc", "Y.ARC links out of the drive"},
      {"znew\r", "", "", "cannot find the program zip", true},
      {"znew\r", "", "", "the file is gone", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RealKivo k;
    k.root.WriteFile("c/DATA/one.txt", "one");
    if (*c.link) fs::create_symlink(outside.path() / c.to, k.data / c.link);
    if (c.no_zip) k.env.Set("PATH", "/kivo/nothing/here");
    k.Start();  // ONE.TXT alone: a link out of the drive is not listed
    const int one = 1;
    k.keys.PushText(" ");
    k.Run();
    ASSERT_TRUE(k.kivo().files().list.Tagged(one));
    if (c.file_gone) fs::remove(k.data / "one.txt");
    const auto inside = Snapshot(k.root.path());
    const auto out = Snapshot(outside.path());
    std::string box;
    k.keys.PushText(c.keys);
    k.keys.Then([&] {
      box = k.grid().Dump({9, 13, 13, 70});
      k.keys.PushText(" ");
    });
    k.Run();
    EXPECT_NE(box.find("[Not added:]"), std::string::npos) << box;
    EXPECT_NE(box.find("ONE.TXT"), std::string::npos) << box;
    EXPECT_NE(box.find(c.reason), std::string::npos) << box;
    EXPECT_EQ(Snapshot(outside.path()), out);
    EXPECT_EQ(Snapshot(k.root.path()), inside);
    if (!c.file_gone) {
      EXPECT_TRUE(k.kivo().files().list.Tagged(one)) << "the tag of a file not packed is cleared";
    }
  }
}

}  // namespace
}  // namespace kivo
