// The in-process extractor: every corpus archive extracted byte for byte, and
// hostile archives that must write nothing outside the directory they land in.
#include "archive/libarchive_extractor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "archive/libarchive_fixtures.h"
#include "archive/libarchive_reader.h"
#include "host/host_file.h"
#include "pure/member_extraction.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::HandCpio;
using testing::HandTar;
using testing::Packed;
using testing::TarMember;
using testing::TempDir;

// A parent directory holding the landing directory, an outside directory
// with a file of the user's, and the archive itself.
struct Scene {
  TempDir dir;
  fs::path land = dir.MakeDir("land");
  fs::path outside = dir.MakeDir("outside");
  fs::path keep = dir.WriteFile("outside/keep.txt", "the user's own\n");

  std::vector<MemberOutcome> Extract(const fs::path& archive, const std::vector<std::string>& names,
                                     const StopRequest& stop = {},
                                     const MemberMet& met = {}) {
    const int fd = ::open(land.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_GE(fd, 0);
    auto sink = MemberFiles::Open(fd);
    ::close(fd);
    const auto input = InputFile::Open(archive);
    EXPECT_TRUE(sink && input);
    if (!sink || !input) return {};
    return ExtractLibarchiveMembers(FileBytes(*input), names, *sink, stop, met);
  }
  // Everything in the parent but the landing directory.
  std::string Outside() const {
    std::string text;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path() != land) text += e.path().filename().string() + "\n" + (e.is_directory() ? testing::TreeText(e.path()) : testing::ReadHostFile(e.path())) + "\n";
    return text;
  }
};

std::vector<std::string> FileNames(const fs::path& archive) {
  const auto input = InputFile::Open(archive);
  LibarchiveDirectory directory = ReadLibarchiveDirectory(FileBytes(*input));
  std::vector<std::string> names;
  for (const auto& e : std::get<LibarchiveListing>(directory).entries) names.emplace_back(e.stored_name);
  return names;
}

TEST(LibarchiveExtractor, ExtractsEveryArchiveOfTheCorpusByteForByte) {
  TempDir corpus_dir;
  for (const auto& archive : testing::MakeCorpus(corpus_dir)) {
    SCOPED_TRACE(archive.label);
    Scene scene;
    std::map<std::string, std::string> expected =
        archive.label.rfind("rar", 0) == 0 ? testing::RarFiles() : testing::CorpusFiles();
    if (!archive.utf8_name) expected.erase("\xC3\xBC" "ber.txt");
    const std::vector<std::string> names = FileNames(archive.file);
    ASSERT_EQ(names.size(), expected.size());
    for (const auto& outcome : scene.Extract(archive.file, names)) {
      EXPECT_TRUE(outcome.extracted) << outcome.name << ": " << outcome.reason;
    }
    EXPECT_EQ(testing::FilesBelow(scene.land), expected);
  }
}

TEST(LibarchiveExtractor, SparseMembersComeOutWholeHolesAndAll) {
  Scene scene;
  // Data at the start and in the middle, a hole to the end (GNU and pax sparse forms).
  std::string sparse(1 << 20, '\0');
  sparse.replace(0, 4, "head");
  sparse.replace(500000, 3, "mid");
  scene.dir.WriteFile("in/s.bin", "head");
  {
    const int fd = ::open((scene.dir.path() / "in" / "s.bin").c_str(), O_WRONLY);
    ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
    ASSERT_EQ(::pwrite(fd, "mid", 3, 500000), 3);
    ::close(fd);
  }
  for (const char* format : {"gnu", "pax"}) {
    SCOPED_TRACE(format);
    const fs::path archive = scene.dir.path() / (std::string(format) + ".tar");
    const auto run = testing::RunTool({"tar", "--sparse", std::string("--format=") + format, "-cf", archive.string(),
                                       "s.bin"},
                                      scene.dir.path() / "in");
    ASSERT_TRUE(run.ok()) << run.problem;
    ASSERT_LT(fs::file_size(archive), 100000u) << "tar stored the holes";
    const auto outcomes = scene.Extract(archive, {"s.bin"});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].extracted) << outcomes[0].reason;
    EXPECT_EQ(testing::ReadHostFile(scene.land / "s.bin"), sparse);
    fs::remove(scene.land / "s.bin");
  }
}

TEST(LibarchiveExtractor, OnlyTheMembersAskedForLandAndEachGetsAnOutcome) {
  Scene scene;
  const fs::path archive = scene.dir.WriteFile(
      "a.tar", HandTar({{"one.txt", "1"}, {"dir/", "", '5'}, {"dir/two.txt", "22"}, {"three.txt", "333"}}));
  const auto outcomes = scene.Extract(archive, {"dir/two.txt", "gone.txt", "dir/two.txt", "DIR/TWO.TXT", "dir/"});
  ASSERT_EQ(outcomes.size(), 4u);  // one per distinct name, in the order asked
  EXPECT_EQ(outcomes[0].name, "dir/two.txt");
  EXPECT_TRUE(outcomes[0].extracted);
  EXPECT_EQ(outcomes[1].reason, "it is not in the archive");
  EXPECT_EQ(outcomes[2].reason, "it is not in the archive") << "names match exactly, case and all";
  EXPECT_TRUE(outcomes[3].extracted) << "a directory asked for is made";
  EXPECT_EQ(testing::FilesBelow(scene.land), (std::map<std::string, std::string>{{"dir/two.txt", "22"}}));
}

// Hostile archives of three kinds: names that lead out, links out and a
// member written through them, a member named like the archive, devices,
// control bytes in a name. out: the directory the links and the absolute
// name point at.
std::vector<TarMember> HostileTar(const std::string& out) {
  return {{"../evil.txt", "up"},
          {"sub/../../evil.txt", "up"},
          {"..\\evil.txt", "up"},
          {out + "/abs.txt", "absolute"},
          {"C:evil.txt", "drive"},
          {"lnk", "", '2', out},
          {"lnk/keep.txt", "through the link"},
          {"hard", "", '1', out + "/keep.txt"},
          {"tty", "", '3'},
          {"fifo", "", '6'},
          {"SELF.TAR", "named like the archive"},
          {"\x1b]0;title\x07.txt", "escape bytes"}};
}

std::vector<testing::CpioMember> HostileCpio(const std::string& out) {
  return {{"../evil.txt", "up"},       {out + "/abs.txt", "absolute"}, {"lnk", out, 0120000},
          {"lnk/keep.txt", "through the link"}, {"fifo", "", 010000},        {"SELF.TAR", "named like the archive"},
          {"\x1b]0;title\x07.txt", "escape bytes"}};
}

TEST(LibarchiveExtractor, HostileMembersNeverWriteOutsideTheirDirectory) {
  TempDir tools;
  for (const std::string kind : {"tar", "tar.xz", "cpio"}) {
    SCOPED_TRACE(kind);
    Scene scene;
    const std::string out = scene.outside.string();
    std::vector<std::string> names;
    std::string bytes;
    if (kind == "cpio") {
      for (const auto& m : HostileCpio(out)) names.push_back(m.name);
      bytes = HandCpio(HostileCpio(out));
    } else {
      for (const auto& m : HostileTar(out)) names.push_back(m.name);
      bytes = HandTar(HostileTar(out));
      if (kind == "tar.xz") bytes = Packed({"xz", "-c"}, bytes, tools);
    }
    // The archive stands beside the landing directory under the name one member has.
    const fs::path archive = scene.dir.WriteFile("SELF.TAR", bytes);
    const std::map<std::string, std::string> refused = {
        {"../evil.txt", "its name leads out with \"..\""},
        {"sub/../../evil.txt", "its name leads out with \"..\""},
        {"..\\evil.txt", "its name leads out with \"..\""},
        {out + "/abs.txt", "its name is absolute"},
        {"C:evil.txt", "its name starts with a drive"},
        {"lnk", "it is a symbolic link"},
        {"hard", "it is a hard link"},
        {"tty", "it is a device"},
        {"fifo", "it is a FIFO"},
    };
    const std::string before = scene.Outside();
    const auto outcomes = scene.Extract(archive, names);
    EXPECT_EQ(scene.Outside(), before) << "something outside changed";
    ASSERT_EQ(outcomes.size(), names.size());
    for (const auto& outcome : outcomes) {
      const auto it = refused.find(outcome.name);
      if (it != refused.end()) {
        EXPECT_FALSE(outcome.extracted) << outcome.name;
        EXPECT_EQ(outcome.reason, it->second) << outcome.name;
      } else {
        EXPECT_TRUE(outcome.extracted) << outcome.name << ": " << outcome.reason;
      }
    }
    // What landed: real directories and files only, inside the landing directory.
    EXPECT_EQ(testing::FilesBelow(scene.land), (std::map<std::string, std::string>{
                                                   {"lnk/keep.txt", "through the link"},
                                                   {"SELF.TAR", "named like the archive"},
                                                   {"\x1b]0;title\x07.txt", "escape bytes"}}));
    for (const auto& e : fs::recursive_directory_iterator(scene.land)) EXPECT_FALSE(e.is_symlink()) << e.path();
  }
}

TEST(LibarchiveExtractor, DeclaredSizesAreNotTrustedAndCutShortMembersGo) {
  TempDir tools;
  const std::string noise = testing::Noise(300000);
  const std::string huge = HandTar({{"small.txt", "hi"}, {"huge.bin", std::string(1000, 'z'), '0', "", 10LL << 30}});
  const std::string two = HandTar({{"whole.bin", noise}, {"cut.bin", noise}});
  struct Case {
    const char* label;
    std::string bytes;
    std::map<std::string, std::string> landed;
    std::map<std::string, std::string> reasons;
  } cases[] = {
      {"10 GiB declared, 1,000 bytes there", huge, {{"small.txt", "hi"}}, {{"huge.bin", "the archive ends inside it"}}},
      {"the same through gzip", Packed({"gzip", "-c"}, huge, tools), {{"small.txt", "hi"}},
       {{"huge.bin", "the archive ends inside it"}}},
      {"tar cut inside its second member", two.substr(0, 512 + 300032 + 512 + 1000), {{"whole.bin", noise}},
       {{"cut.bin", "the archive ends inside it"}}},
      {"tar.gz cut inside its second member", Packed({"gzip", "-c"}, two, tools).substr(0, 450000),
       {{"whole.bin", noise}}, {{"cut.bin", "the archive ends inside it"}}},
      {"cpio cut inside its member", HandCpio({{"whole.bin", noise}, {"cut.bin", noise}}).substr(0, 400000),
       {{"whole.bin", noise}}, {{"cut.bin", "the archive ends inside it"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    const fs::path archive = scene.dir.WriteFile("x.archive", c.bytes);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.landed) names.push_back(name);
    for (const auto& [name, reason] : c.reasons) names.push_back(name);
    for (const auto& outcome : scene.Extract(archive, names)) {
      const auto it = c.reasons.find(outcome.name);
      EXPECT_EQ(outcome.extracted, it == c.reasons.end()) << outcome.name;
      if (it != c.reasons.end()) {
        EXPECT_EQ(outcome.reason, it->second);
      }
    }
    EXPECT_EQ(testing::FilesBelow(scene.land), c.landed);
  }
}

TEST(LibarchiveExtractor, TheMembersAfterTheDamageAreNotReached) {
  Scene scene;
  const std::string tar = HandTar({{"a.txt", "a"}, {"b.txt", std::string(5000, 'b')}, {"c.txt", "c"}});
  const fs::path archive = scene.dir.WriteFile("x.tar", tar.substr(0, 512 + 512 + 512 + 1000));
  const auto outcomes = scene.Extract(archive, {"a.txt", "b.txt", "c.txt"});
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].extracted);
  EXPECT_EQ(outcomes[1].reason, "the archive ends inside it");
  EXPECT_EQ(outcomes[2].reason, "not reached: the archive ends early");
}

TEST(LibarchiveExtractor, ALaterMemberOfTheSameNameTakesTheEarliersPlace) {
  Scene scene;
  const fs::path archive = scene.dir.WriteFile(
      "x.tar", HandTar({{"a.txt", "one"},
                        {"a.txt", "two"},
                        {"b.txt", "file first"},
                        {"b.txt", "", '2', scene.keep.string()},
                        {"c.txt", "", '2', scene.keep.string()},
                        {"c.txt", "file last"}}));
  const auto outcomes = scene.Extract(archive, {"a.txt", "b.txt", "c.txt"});
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes[0].extracted);
  EXPECT_EQ(outcomes[1].reason, "it is a symbolic link");
  EXPECT_TRUE(outcomes[2].extracted);
  EXPECT_EQ(testing::FilesBelow(scene.land),
            (std::map<std::string, std::string>{{"a.txt", "two"}, {"c.txt", "file last"}}));
  EXPECT_EQ(testing::ReadHostFile(scene.keep), "the user's own\n");
}

TEST(LibarchiveExtractor, ANameTooLongToKeepIsListedCutAndNeverExtracted) {
  Scene scene;
  std::string name;
  while (name.size() <= StreamMember::kMaxName) name += "abcdefghi/";
  name += "end.txt";
  const fs::path archive = scene.dir.WriteFile("x.tar", HandTar({{name, "deep"}, {"ok.txt", "fine"}}));
  const std::vector<std::string> listed = FileNames(archive);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], name.substr(0, StreamMember::kMaxName));
  const auto outcomes = scene.Extract(archive, listed);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].reason, "its name is too long");
  EXPECT_TRUE(outcomes[1].extracted);
  EXPECT_EQ(testing::FilesBelow(scene.land), (std::map<std::string, std::string>{{"ok.txt", "fine"}}));
}

TEST(LibarchiveExtractor, EncryptedMembersAreRefused) {
  Scene scene;
  scene.dir.WriteFile("in/secret.txt", "hidden\n");
  const auto run = testing::RunTool({"7z", "a", "-bd", "-pkivo", (scene.dir.path() / "s.7z").string(), "secret.txt"},
                                    scene.dir.path() / "in");
  ASSERT_TRUE(run.ok()) << run.problem;
  const auto outcomes = scene.Extract(scene.dir.path() / "s.7z", {"secret.txt"});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].extracted);
  EXPECT_EQ(outcomes[0].reason, "it is encrypted");
  EXPECT_TRUE(testing::FilesBelow(scene.land).empty());
}

TEST(LibarchiveExtractor, AStopRequestEndsTheRunAndLeavesNoPartialFile) {
  TempDir tools;
  Scene scene;
  std::vector<TarMember> members;
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    members.push_back({"f" + std::to_string(i), testing::Noise(200000, static_cast<uint32_t>(i))});
    names.push_back(members.back().name);
  }
  const fs::path archive = scene.dir.WriteFile("x.tar.gz", Packed({"gzip", "-c"}, HandTar(members), tools));
  int asked = 0;
  const auto outcomes = scene.Extract(archive, names, [&asked] { return ++asked > 8; });
  ASSERT_EQ(outcomes.size(), 20u);
  EXPECT_EQ(outcomes.back().reason, "stopped");
  // What landed is whole; the member cut by the stop is gone.
  for (const auto& [name, bytes] : testing::FilesBelow(scene.land)) {
    EXPECT_EQ(bytes, members[static_cast<size_t>(std::stoi(name.substr(1)))].data) << name;
  }
  EXPECT_LT(testing::FilesBelow(scene.land).size(), 20u);
}

// Each member asked for is told as it is met and done with, written whole
// (its file already in the sink's directory) or refused, in the archive's
// order, a name stored twice twice; a false answer ends the pass there: what
// was written stays, the names not met yet were stopped before.
TEST(LibarchiveExtractor, EachMemberIsMetAsItIsDoneWithAndAnAnswerCanStopThePass) {
  struct Case {
    const char* stop_at;  // the name whose call answers false; nullptr: none
    std::vector<std::string> calls;  // name and outcome ("x": extracted) at each call
    std::vector<std::string> outcomes;
    std::set<std::string> written;
  };
  const std::string stopped(kStoppedBeforeIt), link = "link: it is a symbolic link";
  const std::vector<std::string> names = {"a.txt", "link", "c.txt", "b.txt", "missing.txt", "d.txt"};
  for (const Case& c :
       {Case{nullptr, {"a.txt: x", link, "b.txt: x", "a.txt: x", "c.txt: x", "d.txt: x"},
             {"x", "it is a symbolic link", "x", "x", "it is not in the archive", "x"},
             {"a.txt", "b.txt", "c.txt", "d.txt"}},
        Case{"link", {"a.txt: x", link}, {"x", "it is a symbolic link", stopped, stopped, stopped, stopped}, {"a.txt"}},
        Case{"b.txt", {"a.txt: x", link, "b.txt: x"}, {"x", "it is a symbolic link", stopped, "x", stopped, stopped},
             {"a.txt", "b.txt"}}}) {
    SCOPED_TRACE(c.stop_at ? c.stop_at : "no stop");
    Scene scene;
    // a.txt twice: the later one takes the place of the first.
    const fs::path archive = scene.dir.WriteFile(
        "x.tar", HandTar({{"a.txt", "first"}, {"link", "", '2', "a.txt"}, {"b.txt", "b"}, {"a.txt", "a"},
                          {"c.txt", "c"}, {"d.txt", "d"}}));
    std::vector<std::string> calls;
    const auto outcomes = scene.Extract(archive, names, {}, [&](size_t i, const MemberOutcome& outcome) {
      calls.push_back(names[i] + ": " + (outcome.extracted ? "x" : outcome.reason));
      if (outcome.extracted) {
        EXPECT_TRUE(fs::is_regular_file(scene.land / names[i])) << "written whole by now";
      }
      return !(c.stop_at && names[i] == c.stop_at);
    });
    EXPECT_EQ(calls, c.calls);
    std::vector<std::string> got;
    for (const auto& o : outcomes) got.push_back(o.extracted ? "x" : o.reason);
    EXPECT_EQ(got, c.outcomes);
    std::set<std::string> written;
    for (const auto& [name, bytes] : testing::FilesBelow(scene.land)) written.insert(name);
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
}  // namespace kivo
