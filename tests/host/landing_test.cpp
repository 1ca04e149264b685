/*
 * Tests the last step of an extraction, in which files written into a private directory are moved
 * to their places in the target. A landing path is parsed, the target opened, and a Landing made
 * inside it; the test then writes files there in the extractor's stead and calls Land and Remove
 * in that order. The outcome is held against a listing of the target taken afterwards. An outside
 * directory next to the target shows whether a link was followed or a shared file written into.
 */
#include "host/landing.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::ReadHostFile;
using testing::TempDir;
using testing::WhyOf;

// Writes into an existing file in place, through a link too. It sets up what stands in a directory
// and plays the extractor's part.
void PutFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// For paths a test expects to be accepted. A refusal is recorded as a failure and gives an empty
// path, since ADD_FAILURE does not end the test.
LandingPath Parsed(std::string_view path) {
  Result<LandingPath> parsed = ParseLandingPath(path);
  if (!parsed) {
    ADD_FAILURE() << path << ": " << parsed.failure().why();
    return {};
  }
  return *std::move(parsed);
}

TEST(LandingPath, TakesAPathApartOrSaysWhyNothingLandsThere) {
  // A slash at the end marks a directory and is not an empty part, so "sub/" gives the one part
  // "sub". The lengths sit on both sides of the limit: 255 bytes pass as one part, 256 do not.
  // "//" is said to leave the directory rather than to have an empty part, so a leading slash
  // decides first. The lone byte 0xFC is accepted although it is not UTF-8, while the pair C2 9B
  // is refused as a control character.
  struct Case {
    std::string path;
    std::vector<std::string> parts;  // empty: refused
    bool directory;
    std::string refused;
  } cases[] = {
      {"a.txt", {"a.txt"}, false, ""},
      {"sub/deep/a.txt", {"sub", "deep", "a.txt"}, false, ""},
      {"sub/", {"sub"}, true, ""},
      {" lead.txt", {" lead.txt"}, false, ""},
      {"trail.txt ", {"trail.txt "}, false, ""},
      {"\xC3\xBC" "ber/\xFC.txt", {"\xC3\xBC" "ber", "\xFC.txt"}, false, ""},
      {"back\\slash", {"back\\slash"}, false, ""},  // a host name like any other here
      {std::string(255, 'x'), {std::string(255, 'x')}, false, ""},
      {"", {}, false, "it has no name"},
      {"/etc/passwd", {}, false, "its name leaves the directory"},
      {"..", {}, false, "its name leaves the directory"},
      {"a/../../x", {}, false, "its name leaves the directory"},
      {"a//b", {}, false, "its name has an empty part"},
      {"./a", {}, false, "its name has an empty part"},
      {"a/./b", {}, false, "its name has an empty part"},
      {"//", {}, false, "its name leaves the directory"},
      {"ctl\x01x", {}, false, "its name holds control characters"},
      {"lnk\x01/keep.txt", {}, false, "its name holds control characters"},
      {"del\x7F", {}, false, "its name holds control characters"},
      {"csi\xC2\x9B" "2J", {}, false, "its name holds control characters"},  // C1 control U+009B in UTF-8
      {std::string(256, 'x'), {}, false, "its name is too long for the host"},
      {std::string(2048, 'x') + "/" + std::string(2048, 'y'), {}, false, "its name is too long for the host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    const Result<LandingPath> parsed = ParseLandingPath(c.path);
    if (c.parts.empty()) {
      // Has to be an ASSERT: the reason exists only for a refusal, as the parts below exist only
      // for an accepted path.
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.failure().why(), c.refused);
    } else {
      ASSERT_TRUE(parsed.ok());
      EXPECT_EQ(parsed->parts, c.parts);
      EXPECT_EQ(parsed->directory, c.directory);
    }
  }
}

TEST(LandingPath, RefusesEveryPlaceButAFreeOneOrAReplaceableFile) {
  // An empty place suits both kinds of member. Apart from that, a file may take the place of a
  // writable file, and a directory makes do with one already there. A read-only file and the
  // archive are still files to a directory member, so its reason is the same for all three.
  struct Case {
    Standing standing;
    const char* file;       // the refusal for a file member, "" when it lands
    const char* directory;  // the same for a directory member
  } cases[] = {
      {Standing::kNothing, "", ""},
      {Standing::kFile, "", "a file of that name is in the way"},
      {Standing::kReadOnly, "the file there is read-only", "a file of that name is in the way"},
      {Standing::kBeingRead, "it is the archive being read", "a file of that name is in the way"},
      {Standing::kDirectory, "a directory of that name is in the way", ""},
      {Standing::kLink, "a link of that name is in the way", "a link of that name is in the way"},
      {Standing::kOther, "something that is not a file is in the way", "something that is not a file is in the way"},
      {Standing::kLinkOnTheWay, "a link stands on its way", "a link stands on its way"},
      {Standing::kFileOnTheWay, "a file stands where its directory goes", "a file stands where its directory goes"},
      {Standing::kUnreadable, "its directory cannot be opened", "its directory cannot be opened"},
  };
  for (const auto& c : cases) {
    // WhyOf gives "" for success, so one comparison covers both verdicts. The number printed with
    // a failure tells which standing it was.
    EXPECT_EQ(WhyOf(MayLand(c.standing, false)), c.file) << static_cast<int>(c.standing);
    EXPECT_EQ(WhyOf(MayLand(c.standing, true)), c.directory) << static_cast<int>(c.standing);
  }
}

// Every entry below dir: relative path and what it is ("<dir>", "-> target"
// for a link, else the file's content).
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  // The iterator does not go down into linked directories by default, so a link out of the tree
  // stays a single entry.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(dir).string();
    // Links have to be asked about first: is_directory and is_regular_file follow them, and a link
    // to a directory would be listed as "<dir>".
    if (it->is_symlink()) entries[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) entries[rel] = "<dir>";
    else if (it->is_regular_file()) entries[rel] = ReadHostFile(it->path());
    else entries[rel] = "<other>";
  }
  return entries;
}

// A target directory beside an outside directory the landing must never touch.
struct Rig {
  // Members are initialised in the order they are declared, so root has to stay above the two
  // directories made in it.
  TempDir root;
  fs::path target = root.MakeDir("target");
  fs::path outside = root.MakeDir("outside");
  Rig() { root.WriteFile("outside/keep.txt", "outside original"); }
};

// One landing from start to end. The first fields set up the target and the private directory, the
// next two are what Land is given, and the rest is what it has to report and leave behind.
struct LandCase {
  const char* label;
  std::function<void(Rig&)> before;                          // what stands in the target
  std::vector<std::pair<std::string, std::string>> written;  // what the extractor wrote ("->x": a link to x, "/" at the end: a directory)
  std::string written_path;                                  // Land's `written` ("" for the one file)
  std::string landing;
  bool landed, replaced;
  std::string reason;
  std::map<std::string, std::string> after;  // the target afterwards
};

// Plays the extractor for one entry. Missing parent directories are made first, since a case lists
// x/y.txt without an entry for x.
void Write(const fs::path& dir, const std::string& rel, const std::string& content) {
  if (rel.ends_with('/')) {
    fs::create_directories(dir / rel);
    return;
  }
  fs::create_directories((dir / rel).parent_path());
  if (content.starts_with("->")) fs::create_symlink(content.substr(2), dir / rel);
  else PutFile(dir / rel, content);
}

TEST(Landing, MovesOnlyWhatTheRulesAllowAndLeavesNothingBehind) {
  const std::string out = "OUTSIDE";  // stands for the outside directory in the cases
  // Some cases turn on what Land finds in the private directory. With an empty written_path it
  // searches for the one file: weird/d\xFCr.txt is found although its name differs from the
  // landing and an empty directory lies beside it. A lone link counts as the thing found and is
  // refused as a link. For lnk/x only the link is written, and the reason names that link, not a
  // missing file.
  const LandCase cases[] = {
      {"a free place", nullptr, {{"a.txt", "new"}}, "a.txt", "a.txt", true, false, "", {{"a.txt", "new"}}},
      {"missing directories are made", nullptr, {{"x/y.txt", "new"}}, "x/y.txt", "sub/deep/y.txt", true, false, "",
       {{"sub", "<dir>"}, {"sub/deep", "<dir>"}, {"sub/deep/y.txt", "new"}}},
      {"a writable file is replaced", [](Rig& r) { PutFile(r.target / "a.txt", "old"); },
       {{"a.txt", "new"}}, "a.txt", "a.txt", true, true, "", {{"a.txt", "new"}}},
      {"a read-only file is kept",
       [](Rig& r) {
         // Written first and made read-only afterwards, because the write needs the permission.
         PutFile(r.target / "ro.txt", "old");
         fs::permissions(r.target / "ro.txt", fs::perms(0444));
       },
       {{"ro.txt", "new"}}, "ro.txt", "ro.txt", false, false, "the file there is read-only", {{"ro.txt", "old"}}},
      {"a directory in the way", [](Rig& r) { fs::create_directory(r.target / "d"); }, {{"d", "new"}}, "d", "d",
       false, false, "a directory of that name is in the way", {{"d", "<dir>"}}},
      {"a link in the way is not followed",
       [](Rig& r) { fs::create_symlink(r.outside / "keep.txt", r.target / "keep.txt"); }, {{"keep.txt", "new"}},
       "keep.txt", "keep.txt", false, false, "a link of that name is in the way", {{"keep.txt", "-> " + out}}},
      {"a link on the way is not followed", [](Rig& r) { fs::create_directory_symlink(r.outside, r.target / "lnk"); },
       {{"lnk/keep.txt", "new"}}, "lnk/keep.txt", "lnk/keep.txt", false, false, "a link stands on its way",
       {{"lnk", "-> " + out}}},
      {"a FIFO in the way", [](Rig& r) { mkfifo((r.target / "p").c_str(), 0600); }, {{"p", "new"}}, "p", "p", false,
       false, "something that is not a file is in the way", {{"p", "<other>"}}},
      {"a file where a directory goes", [](Rig& r) { PutFile(r.target / "f", "file"); },
       {{"f/x.txt", "new"}}, "f/x.txt", "f/x.txt", false, false, "a file stands where its directory goes",
       {{"f", "file"}}},
      {"a directory member is made", nullptr, {}, "", "d/e/", true, false, "", {{"d", "<dir>"}, {"d/e", "<dir>"}}},
      {"a directory member finds its directory", [](Rig& r) { fs::create_directory(r.target / "d"); }, {}, "", "d/",
       true, false, "", {{"d", "<dir>"}}},
      {"the extractor wrote a link", nullptr, {{"a.txt", "->/etc/passwd"}}, "a.txt", "a.txt", false, false,
       "the extractor wrote a link, not a file", {}},
      {"the extractor wrote below a link", nullptr, {{"lnk", "->/tmp"}}, "lnk/x", "x", false, false,
       "the extractor wrote it below a link", {}},
      {"the extractor wrote a directory", nullptr, {{"a.txt/", ""}}, "a.txt", "a.txt", false, false,
       "the extractor wrote something that is not a file", {}},
      {"nothing written", nullptr, {{"other.txt", "x"}}, "a.txt", "a.txt", false, false,
       "the extractor wrote no file for it", {}},
      {"the one file, whatever its name", nullptr, {{"weird/d\xFC" "r.txt", "one"}, {"empty/", ""}}, "",
       "d\xC3\xBC" "r.txt", true, false, "", {{"d\xC3\xBC" "r.txt", "one"}}},
      {"two files for one", nullptr, {{"a.txt", "one"}, {"sub/b.txt", "two"}}, "", "a.txt", false, false,
       "the extractor wrote more than one file for it", {}},
      {"no file at all", nullptr, {{"l", "->x"}}, "", "a.txt", false, false, "the extractor wrote a link, not a file",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Rig rig;
    if (c.before) c.before(rig);
    // No identity is given, so no file in the target counts as the archive being read.
    auto target = TargetDirectory::Open(rig.target, std::nullopt);
    ASSERT_TRUE(target) << WhyOf(target);
    auto made = Landing::Make(*target);
    ASSERT_TRUE(made) << WhyOf(made);
    Landing* landing = made->get();
    // Inside the target, the private directory is normally on the same file system, where a file
    // can be moved by a rename instead of a copy.
    EXPECT_EQ(landing->dir().parent_path(), rig.target);
    EXPECT_TRUE(landing->dir().filename().string().starts_with(".kivo-"));
    // Other users get no access, so they cannot exchange a file between its writing and its
    // landing.
    EXPECT_EQ(fs::status(landing->dir()).permissions(), fs::perms::owner_all);
    for (const auto& [rel, content] : c.written) Write(landing->dir(), rel, content);

    const LandingOutcome outcome = landing->Land(c.written_path, Parsed(c.landing));
    EXPECT_EQ(outcome.landed, c.landed);
    EXPECT_EQ(outcome.replaced, c.replaced);
    EXPECT_EQ(outcome.reason, c.reason);
    // Has to come before the listing, or the private directory would appear in it and no case
    // would match.
    EXPECT_EQ(WhyOf(landing->Remove()), "");
    std::map<std::string, std::string> after = Tree(rig.target);
    // The outside path is different in each run, so links to it, or to keep.txt in it, are
    // rewritten to the fixed word that the cases use. The loop changes the map itself through the
    // reference.
    for (auto& [rel, what] : after)
      if (what == "-> " + rig.outside.string() || what == "-> " + (rig.outside / "keep.txt").string()) what = "-> " + out;
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(Tree(rig.outside), (std::map<std::string, std::string>{{"keep.txt", "outside original"}}));
  }
}

TEST(Landing, AReplacedFileIsNeverWrittenInto) {
  Rig rig;
  PutFile(rig.target / "a.txt", "old");
  // The two names share one file. Replacing a.txt by a move changes what that name refers to and
  // leaves "old" under hard.txt; writing into the file would show "new" under both.
  fs::create_hard_link(rig.target / "a.txt", rig.outside / "hard.txt");  // another name for the same file
  auto target = TargetDirectory::Open(rig.target, std::nullopt);
  ASSERT_TRUE(target);
  auto made = Landing::Make(*target);
  ASSERT_TRUE(made);
  Landing* landing = made->get();
  PutFile(landing->dir() / "a.txt", "new");
  const LandingOutcome outcome = landing->Land("a.txt", Parsed("a.txt"));
  EXPECT_TRUE(outcome.landed);
  EXPECT_TRUE(outcome.replaced);
  EXPECT_EQ(ReadHostFile(rig.target / "a.txt"), "new");
  EXPECT_EQ(ReadHostFile(rig.outside / "hard.txt"), "old");
}

TEST(Landing, NeverReplacesTheArchiveBeingRead) {
  Rig rig;
  PutFile(rig.target / "self.zip", "the archive");
  fs::create_hard_link(rig.target / "self.zip", rig.target / "alias.zip");  // the same file under another name
  // The archive is known by the identity of the file, not by its path, which is why alias.zip has
  // to be refused like self.zip.
  auto target = TargetDirectory::Open(rig.target, IdentityOf(rig.target / "self.zip"));
  ASSERT_TRUE(target);
  for (const char* name : {"self.zip", "alias.zip"}) {
    // Remove is not called in this loop. The Landing goes at the end of each round, and the count
    // of 2 below, for self.zip and alias.zip, holds only if its private directory goes with it.
    auto made = Landing::Make(*target);
    ASSERT_TRUE(made);
    Landing* landing = made->get();
    PutFile(landing->dir() / name, "a member");
    EXPECT_EQ(target->Look(Parsed(name)), Standing::kBeingRead) << name;
    const LandingOutcome outcome = landing->Land(name, Parsed(name));
    EXPECT_FALSE(outcome.landed) << name;
    EXPECT_EQ(outcome.reason, "it is the archive being read") << name;
  }
  EXPECT_EQ(ReadHostFile(rig.target / "self.zip"), "the archive");
  EXPECT_EQ(Tree(rig.target).size(), 2u) << "no private directory left";
}

// What an extractor may leave: deep trees, directories without permissions,
// links out. All of it goes, nothing outside does, and two descriptors do at
// any depth (the test runs with few to spare).
TEST(Landing, RemovesEverythingItsExtractorLeftWithoutFollowingLinks) {
  Rig rig;
  auto target = TargetDirectory::Open(rig.target, std::nullopt);
  ASSERT_TRUE(target);
  auto made = Landing::Make(*target);
  ASSERT_TRUE(made);
  Landing* landing = made->get();
  fs::path deep = landing->dir();
  // Far more levels than the descriptors allowed below, so a removal that kept one open per level
  // would run out.
  for (int i = 0; i < 300; ++i) deep /= "d";  // 600 bytes of path: the host takes it
  fs::create_directories(deep);
  PutFile(deep / "bottom.txt", "x");
  // Two ways out, one at the top to a directory and one at the very bottom to a file. Just the
  // links themselves may be removed.
  fs::create_directory_symlink(rig.outside, landing->dir() / "out");
  fs::create_symlink(rig.outside / "keep.txt", deep / "keep.txt");
  fs::create_directory(landing->dir() / "closed");
  PutFile(landing->dir() / "closed/inside.txt", "x");
  // Its owner cannot list or empty this directory as it stands, so the removal has to change the
  // permissions first. Root would get in regardless.
  fs::permissions(landing->dir() / "closed", fs::perms::none);
  mkfifo((landing->dir() / "fifo").c_str(), 0600);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = 0;
  // The limit bounds descriptor numbers, not how many are open, so it is set from the highest
  // number in use. With 5 as the highest it becomes 13, and new descriptors can be 6 to 12, apart
  // from any gaps lower down.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) highest = std::max(highest, std::stoi(e.path().filename()));
  rlimit few = saved;
  few.rlim_cur = static_cast<rlim_t>(highest + 8);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  // The result is kept as text and checked after the old limit is back, since the checks open
  // files and directories themselves.
  const std::string problem = WhyOf(landing->Remove());
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(problem, "");
  EXPECT_TRUE(fs::is_empty(rig.target));
  EXPECT_EQ(Tree(rig.outside), (std::map<std::string, std::string>{{"keep.txt", "outside original"}}));
}

TEST(Landing, SaysWhyWhenThereIsNoPrivateDirectory) {
  Rig rig;
  // Reading stays allowed, so opening the target works and the failure comes when a directory is
  // to be made in it.
  fs::permissions(rig.target, fs::perms(0555));
  auto target = TargetDirectory::Open(rig.target, std::nullopt);
  ASSERT_TRUE(target);
  // Root may write in spite of the permissions, so the refusal cannot be provoked there.
  if (geteuid() != 0) {
    const auto made = Landing::Make(*target);
    EXPECT_FALSE(made);
    EXPECT_EQ(WhyOf(made), "cannot make a private directory: Permission denied");
  }
  fs::permissions(rig.target, fs::perms::owner_all);
  // The link leads to a perfectly usable directory, yet the target itself may not be a link.
  fs::create_directory_symlink(rig.outside, rig.root.path() / "lnk");
  const auto linked = TargetDirectory::Open(rig.root.path() / "lnk", std::nullopt);
  EXPECT_FALSE(linked);
  EXPECT_EQ(WhyOf(linked), "the directory is a link");
}

}  // namespace
}  // namespace kivo
