// Tarballs and their kin through a whole kivo, extracted and viewed by kivo
// itself: a corpus made with the real archivers (every member's bytes
// compared with the originals), and hostile archives of these formats, with
// everything kivo could touch compared before and after.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/libarchive_fixtures.h"
#include "pure/cp437.h"
#include "support/real_kivo.h"
#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::Changed;
using testing::HandTar;
using testing::ReadHostFile;
using testing::RealKivo;
using testing::Snapshot;

bool Shows(const CellGrid& screen, const std::string& text) { return screen.Dump().find(text) != std::string::npos; }

std::string TrimEnd(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

// The path the frame's bottom line shows (rows 25: row 21), as UTF-8.
std::string BottomPath(const CellGrid& g) {
  const std::string line = g.Text(21, 7, 69);
  const size_t end = line.rfind(']');
  if (line.empty() || line[0] != '[' || end == std::string::npos) return "";
  return Cp437ToUtf8(line.substr(1, end - 1));
}

// What V gave for one member: its path as the bottom line showed it, and what
// the pager was handed, or the reason the box gave.
struct Viewed {
  std::string path, shown, refused;
};

// Opens the first file (a key first for the box over a listing cut short)
// and views each of its first n members with V in turn.
std::vector<Viewed> ViewEach(RealKivo& k, size_t n, bool cut_short = false) {
  std::vector<Viewed> views;
  size_t i = 0;
  std::function<void()> next;
  std::function<void()> after_v = [&] {
    const CellGrid& g = k.grid();
    Viewed v;
    if (Shows(g, "Cannot view:")) {
      v.refused = TrimEnd(g.Text(12, 37, 33));
      k.keys.PushText(" ");
    } else {
      v.path = BottomPath(g);
      v.shown = fs::exists(k.viewed) ? ReadHostFile(k.viewed) : "<not viewed>";
      EXPECT_TRUE(fs::is_empty(k.tmp)) << "the copy went with its private directory";
    }
    fs::remove(k.viewed);
    views.push_back(v);
    ++i;
    next();
  };
  next = [&] {
    if (i == n) {
      k.keys.PushText("\x1b");
      return;
    }
    k.keys.PushExtended(scan::kHome);
    for (size_t d = 0; d < i; ++d) k.keys.PushExtended(scan::kDown);
    k.keys.PushText("v");
    k.keys.Then(after_v);
  };
  k.keys.PushExtended(scan::kHome);
  k.keys.PushText("\r");
  if (cut_short) k.keys.Then([&] { k.keys.PushText(" "); });
  k.keys.Then(next);
  k.Run();
  return views;
}

// Every regular file below dir but the one named, by relative path.
std::map<std::string, std::string> FilesBut(const fs::path& dir, const std::string& but) {
  std::map<std::string, std::string> files = testing::FilesBelow(dir);
  files.erase(but);
  return files;
}

// Each archive of the corpus alone in C:\DATA: T and E land every member
// byte for byte; V on each hands the pager a copy equal to the original,
// and its private directory goes.
TEST(TarballEndToEnd, EveryFormatOfTheCorpusIsListedExtractedAndViewed) {
  testing::TempDir tools;
  const std::vector<testing::CorpusArchive> corpus = testing::MakeCorpus(tools);
  for (const auto& archive : corpus) {
    SCOPED_TRACE(archive.label);
    RealKivo k;
    // First in the Files window, before the members extracted beside it.
    const std::string name = "0" + archive.file.filename().string();
    fs::copy_file(archive.file, k.data / name);
    std::map<std::string, std::string> files = testing::CorpusFiles();
    if (archive.label.starts_with("rar")) files = testing::RarFiles();
    if (!archive.utf8_name) files.erase("\xC3\xBC" "ber.txt");
    k.Start();
    const auto before = Snapshot(k.root.path());

    const std::vector<CellGrid> seen = k.OpenFirst({"te", "\x1b"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(TrimEnd(seen[0].Text(7, 7, 69)), " --Filename--   Reg_Size      Method       Packed    Saved    Tagged");
    EXPECT_FALSE(Shows(seen[1], "Not extracted:")) << seen[1].Dump();
    EXPECT_EQ(FilesBut(k.data, name), files);
    EXPECT_TRUE(fs::is_empty(k.tmp));
    for (const auto& [path, what] : Changed(before, Snapshot(k.root.path())))
      EXPECT_TRUE(path.starts_with("c/DATA/")) << path;

    // Viewing: the copies show the members' bytes; nothing on the drive changes.
    const auto before_views = Snapshot(k.root.path());
    const std::vector<Viewed> views = ViewEach(k, files.size());
    ASSERT_EQ(views.size(), files.size());
    for (const Viewed& v : views) {
      EXPECT_EQ(v.refused, "") << v.path;
      const auto it = files.find(v.path);
      ASSERT_NE(it, files.end()) << "the bottom line named " << v.path;
      EXPECT_EQ(v.shown, it->second) << v.path;
      files.erase(it);
    }
    EXPECT_TRUE(Changed(before_views, Snapshot(k.root.path())).empty());
  }
}

// The members a hostile archive holds, each with what becomes of it in
// C:\DATA, where the archive stands as 0hostile.tar (or .tgz, ...).
struct Hostile {
  std::string name;
  std::string data;
  char type;
  std::string link;
  long long declared;
  std::string reason;  // "" when it lands
};

std::vector<Hostile> HostileMembers(const std::string& outside, const std::string& archive) {
  return {{"../evil.txt", "up", '0', "", -1, "its name leads out with \"..\""},
          {outside + "/abs.txt", "absolute", '0', "", -1, "its name leaves the directory"},
          {"lnk", "", '2', outside, -1, "it is a link"},
          {"lnk/pwn.txt", "after the link", '0', "", -1, ""},
          {"hard", "", '1', outside + "/keep.txt", -1, "it is a link"},
          {"dev", "", '3', "", -1, "it is not a regular file"},
          {archive, "named like the archive", '0', "", -1, "it is the archive being read"},
          {"\x1b]2;owned\x07.txt", "escape bytes", '0', "", -1, "its name holds control characters"},
          {"fine.txt", "fine", '0', "", -1, ""},
          {"big.bin", "only a little", '0', "", 10LL << 30, "the archive ends inside it"}};
}

// Hostile tarballs in every compression, and links made by the real
// archivers: E lands only what may land, F the same onto A:, V shows what
// can be shown; outside C:\DATA and A: nothing changes, TMPDIR stays empty.
TEST(TarballEndToEnd, HostileArchivesChangeNothingOutsideAndEveryRefusalIsNamed) {
  struct Format {
    const char* file;
    std::vector<std::string> packer;  // empty: the tar as it is
  } formats[] = {{"0hostile.tar", {}},  // "0": first in the Files window, before what lands beside it
                 {"0hostile.tgz", {"gzip", "-c"}},
                 {"0hostile.tbz", {"bzip2", "-c"}},
                 {"0hostile.txz", {"xz", "-c"}},
                 {"0hostile.tzst", {"zstd", "-q", "-c"}}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.file);
    RealKivo k(true);
    const fs::path outside = k.root.MakeDir("outside");
    k.root.WriteFile("outside/keep.txt", "outside original");
    const std::vector<Hostile> members = HostileMembers(outside.string(), format.file);
    std::vector<testing::TarMember> tar;
    for (const Hostile& m : members) tar.push_back({m.name, m.data, m.type, m.link, m.declared});
    const std::string bytes = format.packer.empty() ? HandTar(tar) : testing::Packed(format.packer, HandTar(tar), k.side);
    k.root.WriteFile(std::string("c/DATA/") + format.file, bytes);
    k.Start();
    const auto start = Snapshot(k.root.path());

    // The 10 GiB member is cut short: the listing says so over its first page.
    // E on all: one box names every member not landed, with its reason.
    std::vector<CellGrid> seen = k.OpenFirst({" ", "te", " ", "\x1b"});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(Shows(seen[0], "Listing cut short:")) << seen[0].Dump();
    seen.erase(seen.begin());
    const std::string box = seen[1].Dump();
    size_t refused = 0;
    for (const Hostile& m : members) refused += m.reason.empty() ? 0 : 1;
    EXPECT_TRUE(Shows(seen[1], "Not extracted:")) << box;
    EXPECT_TRUE(Shows(seen[1], " " + std::to_string(refused) + " members not extracted.")) << box;
    for (const char* reason : {"its name leads out with \"..\"", "its name leaves the directory", "it is a link",
                               "it is not a regular file", "it is the archive being read"})
      EXPECT_TRUE(Shows(seen[1], reason)) << reason << "\n" << box;
    EXPECT_EQ(Changed(start, Snapshot(k.root.path())),
              (std::map<std::string, std::string>{{"c/DATA/lnk", "<dir>"},
                                                  {"c/DATA/lnk/pwn.txt", "after the link"},
                                                  {"c/DATA/fine.txt", "fine"}}));

    // F onto A:: the archive is not there, so its namesake lands.
    seen = k.OpenFirst({" ", "tf", "x", " ", "\x1b"});
    ASSERT_EQ(seen.size(), 5u);
    seen.erase(seen.begin());
    EXPECT_TRUE(Shows(seen[1], "Insert the Floppy Disk")) << seen[1].Dump();
    EXPECT_TRUE(Shows(seen[2], " " + std::to_string(refused - 1) + " members not extracted.")) << seen[2].Dump();
    EXPECT_EQ(Changed(start, Snapshot(k.root.path())),
              (std::map<std::string, std::string>{{"c/DATA/lnk", "<dir>"},
                                                  {"c/DATA/lnk/pwn.txt", "after the link"},
                                                  {"c/DATA/fine.txt", "fine"},
                                                  {"a/lnk", "<dir>"},
                                                  {"a/lnk/pwn.txt", "after the link"},
                                                  {"a/fine.txt", "fine"},
                                                  {std::string("a/") + format.file, "named like the archive"}}));
    EXPECT_EQ(k.kivo().host().fs.CurrentDrive(), 'C');

    // V on every member: a copy in TMPDIR for what may be read, a box for the rest.
    const auto before_views = Snapshot(k.root.path());
    const std::vector<Viewed> views = ViewEach(k, members.size(), true);
    std::map<std::string, std::string> shown, boxed;
    for (const Viewed& v : views) (v.refused.empty() ? shown[v.path] : boxed[v.refused]) = v.shown;
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{format.file, "named like the archive"},
                                                         {"\xE2\x86\x90]2;owned\xE2\x80\xA2.txt", "escape bytes"},
                                                         {"fine.txt", "fine"},
                                                         {"lnk/pwn.txt", "after the link"}}));
    std::set<std::string> reasons;
    for (const auto& [reason, nothing] : boxed) reasons.insert(reason);
    EXPECT_EQ(reasons, (std::set<std::string>{"its name leads out with \"..\"", "its name is absolute",
                                              "it is a link", "it is not a regular file",
                                              "the archive ends inside it"}));
    EXPECT_TRUE(Changed(before_views, Snapshot(k.root.path())).empty());
    EXPECT_TRUE(fs::is_empty(k.tmp));
    EXPECT_EQ(ReadHostFile(outside / "keep.txt"), "outside original");
  }
}

// Links as the archivers themselves write them (7z, genisoimage's Rock
// Ridge, cpio, GNU tar): listed as links, never extracted, and a member
// through them lands as a file in a real directory.
TEST(TarballEndToEnd, LinksTheArchiversWriteAreRefusedOnTheirWay) {
  RealKivo probe;
  const fs::path src = probe.side.MakeDir("src");
  const fs::path outside = probe.root.MakeDir("outside");
  probe.root.WriteFile("outside/keep.txt", "outside original");
  fs::create_directory_symlink(outside, src / "lnk");
  probe.side.WriteFile("src/fine.txt", "fine");
  const fs::path made = probe.side.MakeDir("made");
  struct Tool {
    const char* file;
    std::vector<std::string> argv;
  } tools[] = {
      {"links.7z", {"7z", "a", "-bd", "-y", "-snl", (made / "links.7z").string(), "lnk", "fine.txt"}},
      {"links.iso", {"genisoimage", "-quiet", "-R", "-o", (made / "links.iso").string(), "."}},
      {"links.tar", {"tar", "-cf", (made / "links.tar").string(), "lnk", "fine.txt"}},
  };
  for (const auto& tool : tools) ASSERT_TRUE(testing::RunTool(tool.argv, src).ok()) << tool.file;
  const auto cpio = testing::RunTool({"cpio", "--quiet", "-o", "-H", "newc"}, src,
                                     probe.side.WriteFile("names", "lnk\nfine.txt\n"));
  ASSERT_TRUE(cpio.ok()) << cpio.problem;
  probe.side.WriteFile("made/links.cpio", cpio.out);

  for (const char* file : {"links.7z", "links.iso", "links.tar", "links.cpio"}) {
    SCOPED_TRACE(file);
    RealKivo k;
    const fs::path out = k.root.MakeDir("outside");
    k.root.WriteFile("outside/keep.txt", "outside original");
    fs::copy_file(made / file, k.data / file);
    k.Start();
    const auto start = Snapshot(k.root.path());
    const std::vector<CellGrid> seen = k.OpenFirst({"te", " ", "\x1b"});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(Shows(seen[0], "Symlink")) << seen[0].Dump();
    EXPECT_TRUE(Shows(seen[1], "it is a link")) << seen[1].Dump();
    EXPECT_EQ(Changed(start, Snapshot(k.root.path())),
              (std::map<std::string, std::string>{{"c/DATA/fine.txt", "fine"}}));
    EXPECT_EQ(ReadHostFile(out / "keep.txt"), "outside original");
  }
}

// A stream cut short: the members before the cut are listed under a box
// that says so, extracted and viewed as any others; nothing hangs.
TEST(TarballEndToEnd, ATruncatedStreamListsAndExtractsWhatCameBeforeTheCut) {
  for (const auto& packer : std::vector<std::vector<std::string>>{{"gzip", "-c"}, {"xz", "-c"}, {"zstd", "-q", "-c"}}) {
    SCOPED_TRACE(packer[0]);
    RealKivo k;
    const std::string tar = HandTar({{"a.txt", "first"}, {"b.bin", testing::Noise(400000)}, {"c.txt", "third"}});
    const std::string packed = testing::Packed(packer, tar, k.side);
    k.root.WriteFile("c/DATA/cut.tar", packed.substr(0, packed.size() / 2));
    k.Start();
    const auto start = Snapshot(k.root.path());
    const std::vector<CellGrid> seen = k.OpenFirst({" ", "te", " ", "\x1b"});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(Shows(seen[0], "Listing cut short:")) << seen[0].Dump();
    EXPECT_TRUE(Shows(seen[2], "b.bin")) << seen[2].Dump();
    EXPECT_TRUE(Shows(seen[2], "the archive ends inside it")) << seen[2].Dump();
    EXPECT_EQ(Changed(start, Snapshot(k.root.path())),
              (std::map<std::string, std::string>{{"c/DATA/a.txt", "first"}}));
  }
}

}  // namespace
}  // namespace kivo
