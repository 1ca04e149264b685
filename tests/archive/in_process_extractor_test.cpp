// kivo's own extractor of the libarchive formats, through the landing step:
// one pass over the archive into a private directory, every member then
// landed in the current directory by the closed room's rules; no program runs.
#include "archive/in_process_extractor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/extraction.h"
#include "archive/libarchive_fixtures.h"
#include "archive/libarchive_reader.h"
#include "archive/member_extractors.h"
#include "archive/member_jobs.h"
#include "host/fake_process_runner.h"
#include "host/host_file.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::HandTar;
using testing::ReadHostFile;
using testing::TarMember;

// Drive C: with C:\OUT\ current; an outside directory beside the drive.
class InProcessExtractorTest : public ::testing::Test {
 protected:
  InProcessExtractorTest() {
    root.WriteFile("outside/keep.txt", "the user's own");
    fs::create_directory(drive / "OUT");
  }
  void SetUp() override { ASSERT_EQ(dos.ChangeDir("C:\\OUT"), 0); }
  // The archive's members as the window lists them, and their jobs.
  std::vector<MemberJob> JobsOf(const std::string& archive_dos) {
    const auto file = dos.OpenRead(archive_dos);
    EXPECT_TRUE(file.ok());
    if (!file) return {};
    auto listing = std::get<LibarchiveListing>(ReadLibarchiveDirectory(FileBytes(*file)));
    entries = std::move(listing.entries);
    owned = std::vector<ArchiveEntry>(entries.begin(), entries.end());
    std::vector<const ArchiveEntry*> members;
    for (const auto& e : owned) members.push_back(&e);
    return JobsFor(members, entries, [&](const ArchiveEntry& e) {
      return ExtractCommand(ArchiveFormat::kLibarchive, archive_dos + "  ", e);
    });
  }
  ExtractionReport Extract(const std::vector<MemberJob>& jobs) {
    return extractors.Extract(jobs, {.starting = [this](const Batch& b) {
                                       batches.push_back(b);
                                       return true;
                                     },
                                     .done = {}});
  }
  // Outcome by stored name: "landed", "replaced" or the reason.
  std::map<std::string, std::string> Outcomes(const std::vector<MemberJob>& jobs, const ExtractionReport& report) {
    std::map<std::string, std::string> out;
    for (size_t i = 0; i < jobs.size(); ++i) {
      const LandingOutcome& m = report.members[i];
      out[jobs[i].name] = m.landed ? (m.replaced ? "replaced" : "landed") : m.reason;
    }
    return out;
  }
  fs::path Out() const { return drive / "OUT"; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Out())) names.insert(e.path().filename().string());
    return names;
  }

  testing::TempDir root;
  fs::path drive = root.MakeDir("c"), outside = root.MakeDir("outside");
  DosFileSystem dos{std::map<char, fs::path>{{'C', drive}}, 'C'};
  FakeProcessRunner processes;  // must never be asked
  bool stop = false;
  ExternalExtractor external{dos, processes};
  InProcessExtractor in_process{dos, [this] { return stop; }};
  MemberExtractors extractors{external, in_process};
  EntryTable entries;
  std::vector<ArchiveEntry> owned;  // the members as the window hands them over
  std::vector<Batch> batches;
};

TEST_F(InProcessExtractorTest, LandsEveryMemberInOnePassWithoutAnyProgram) {
  testing::TempDir tools;
  const std::string tar = HandTar({{"./pkg/", "", '5'},
                                   {"./pkg/src//main.c", "int main() {}\n"},
                                   {"./pkg/run.sh", "#!/bin/sh\n", '0', "", -1, 0755},
                                   {"./pkg/empty", ""},
                                   {"top.txt", "top"}});

  root.WriteFile("c/PKG.TGZ", testing::Packed({"gzip", "-c"}, tar, tools));
  const std::vector<MemberJob> jobs = JobsOf("C:\\PKG.TGZ");
  ASSERT_EQ(jobs.size(), 4u) << "the directory member is not listed";
  const ExtractionReport report = Extract(jobs);
  for (const auto& [name, outcome] : Outcomes(jobs, report)) EXPECT_EQ(outcome, "landed") << name;
  EXPECT_EQ(report.problem, "");
  EXPECT_EQ(batches.size(), 1u) << "one pass over the stream for all of them";
  EXPECT_TRUE(processes.calls.empty());
  EXPECT_EQ(testing::FilesBelow(Out()), (std::map<std::string, std::string>{{"pkg/src/main.c", "int main() {}\n"},
                                                                            {"pkg/run.sh", "#!/bin/sh\n"},
                                                                            {"pkg/empty", ""},
                                                                            {"top.txt", "top"}}));
  EXPECT_NE(fs::status(Out() / "pkg/run.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(Names(), (std::set<std::string>{"pkg", "top.txt"})) << "no private directory stays";
}

// Extracting into the archive's own directory, where the user keeps a link
// out of the drive, a read-only file and an edited one.
TEST_F(InProcessExtractorTest, HostileMembersLandOnlyInsideAndNeverOverWhatMustStay) {
  fs::create_directory_symlink(outside, Out() / "lnk");
  root.WriteFile("c/OUT/ro.txt", "read-only original");
  fs::permissions(Out() / "ro.txt", fs::perms(0444));
  root.WriteFile("c/OUT/edited.txt", "the user's edit");
  const std::string out = outside.string();
  root.WriteFile("c/OUT/X.TAR", HandTar({{"X.TAR", "named like the archive"},
                                         {"lnk/keep.txt", "through the user's link"},
                                         {"ro.txt", "over the read-only file"},
                                         {"edited.txt", "the member"},
                                         {"up", "", '2', out},
                                         {"up/pwn.txt", "after the link member"},
                                         {"hard", "", '1', out + "/keep.txt"},
                                         {"tty", "", '3'},
                                         {"fifo", "", '6'},
                                         {"../evil.txt", "up"},
                                         {out + "/abs.txt", "absolute"},
                                         {"\x1b]0;title\x07.txt", "escape bytes"},
                                         {"fine.txt", "fine"}}));
  const auto outside_before = testing::TreeText(outside);
  const auto x_tar = ReadHostFile(Out() / "X.TAR");
  const std::vector<MemberJob> jobs = JobsOf("C:\\OUT\\X.TAR");
  ASSERT_EQ(jobs.size(), 13u);

  // Only the edited file would be replaced: the archive, the read-only file
  // and the path through a link are refused, not replaced.
  const std::vector<size_t> replaced = extractors.WouldReplace(jobs);
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(jobs[replaced[0]].name, "edited.txt");

  const ExtractionReport report = Extract(jobs);
  EXPECT_EQ(Outcomes(jobs, report), (std::map<std::string, std::string>{
                                        {"X.TAR", "it is the archive being read"},
                                        {"lnk/keep.txt", "a link stands on its way"},
                                        {"ro.txt", "the file there is read-only"},
                                        {"edited.txt", "replaced"},
                                        {"up", "it is a link"},
                                        {"up/pwn.txt", "landed"},
                                        {"hard", "it is a link"},
                                        {"tty", "it is not a regular file"},
                                        {"fifo", "it is not a regular file"},
                                        {"../evil.txt", "its name leads out with \"..\""},
                                        {out + "/abs.txt", "its name leaves the directory"},
                                        {"\x1b]0;title\x07.txt", "its name holds control characters"},
                                        {"fine.txt", "landed"},
                                    }));
  EXPECT_EQ(testing::TreeText(outside), outside_before);
  EXPECT_EQ(ReadHostFile(Out() / "X.TAR"), x_tar);
  EXPECT_EQ(ReadHostFile(Out() / "ro.txt"), "read-only original");
  EXPECT_EQ(ReadHostFile(Out() / "edited.txt"), "the member");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(Out() / "up"))) << "a real directory, not the link";
  EXPECT_EQ(Names(), (std::set<std::string>{"X.TAR", "lnk", "ro.txt", "edited.txt", "up", "fine.txt"}));
  EXPECT_TRUE(processes.calls.empty());
}

// A declared size the data lacks, a stream cut short, a member that is not
// there, a stop: each member told, nothing half-written left.
TEST_F(InProcessExtractorTest, DamagedArchivesAndAStopNameEveryMemberNotLanded) {
  const std::string whole = HandTar({{"a.txt", "a"}, {"b.txt", std::string(5000, 'b')}, {"c.txt", "c"}});
  root.WriteFile("c/CUT.TAR", whole.substr(0, 512 + 512 + 512 + 1000));
  root.WriteFile("c/BIG.TAR", HandTar({{"first.txt", "first"}, {"big.bin", "0123", '0', "", 10LL << 30}}));
  root.WriteFile("c/WHOLE.TAR", whole);

  // The listing of the cut archive ends with b.txt; c.txt is asked for all the same.
  std::vector<MemberJob> jobs = JobsOf("C:\\WHOLE.TAR");
  ASSERT_EQ(jobs.size(), 3u);
  for (MemberJob& job : jobs) job.command.operands[0] = "C:\\CUT.TAR  ";
  std::map<std::string, std::string> outcomes = Outcomes(jobs, Extract(jobs));
  EXPECT_EQ(outcomes["a.txt"], "landed");
  EXPECT_EQ(outcomes["b.txt"], "the archive ends inside it");
  EXPECT_EQ(outcomes["c.txt"], "not reached: the archive ends early");
  EXPECT_EQ(Names(), std::set<std::string>{"a.txt"});

  jobs = JobsOf("C:\\BIG.TAR");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(entries[1].unpacked, 10ULL << 30) << "listed with the size its header declares";
  outcomes = Outcomes(jobs, Extract(jobs));
  EXPECT_EQ(outcomes["first.txt"], "landed");
  EXPECT_EQ(outcomes["big.bin"], "the archive ends inside it");

  jobs = JobsOf("C:\\WHOLE.TAR");
  MemberJob missing = jobs[0];
  missing.name = missing.command.operands[1] = missing.landing = "gone.txt";
  jobs.push_back(missing);
  stop = false;
  outcomes = Outcomes(jobs, Extract(jobs));
  EXPECT_EQ(outcomes["gone.txt"], "it is not in the archive");
  EXPECT_EQ(outcomes["a.txt"], "replaced");
  EXPECT_EQ(outcomes["b.txt"], "landed");
  EXPECT_EQ(outcomes["c.txt"], "landed");

  fs::remove_all(Out());
  fs::create_directory(Out());
  stop = true;
  outcomes = Outcomes(jobs, Extract(jobs));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(outcomes[name], "stopped") << name;
  EXPECT_TRUE(Names().empty()) << "nothing half-written, no private directory";
}

// The members no pass is needed for are done first; the others as each
// lands, the pass going on. A stop between two keeps what landed and names
// the rest.
TEST_F(InProcessExtractorTest, EachMemberIsDoneAsItLandsAndAStopKeepsWhatLanded) {
  root.WriteFile("c/S.TAR", HandTar({{"c.txt", "c"}, {"lnk", "", '2', "c.txt"}, {"a.txt", "a"}, {"b.txt", "b"}}));
  const std::vector<MemberJob> jobs = JobsOf("C:\\S.TAR");
  ASSERT_EQ(jobs.size(), 4u);
  std::vector<std::string> done;
  const ExtractionReport report = extractors.Extract(jobs, {.starting = {}, .done = [&](size_t i) {
                                                              done.push_back(jobs[i].name);
                                                              if (jobs[i].refused.empty()) {
                                                                EXPECT_EQ(ReadHostFile(Out() / jobs[i].name),
                                                                          jobs[i].name.substr(0, 1))
                                                                    << "landed by now";
                                                              }
                                                              return jobs[i].name != "a.txt";
                                                            }});
  EXPECT_EQ(done, (std::vector<std::string>{"lnk", "c.txt", "a.txt"}));
  EXPECT_EQ(Outcomes(jobs, report), (std::map<std::string, std::string>{{"a.txt", "landed"},
                                                                        {"b.txt", std::string(kStoppedBeforeIt)},
                                                                        {"c.txt", "landed"},
                                                                        {"lnk", "it is a link"}}));
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "c.txt"})) << "no private directory stays";

  // A member stored again after the last the listing held lands over the
  // first, as in tar, and is done once.
  root.WriteFile("c/ONE.TAR", HandTar({{"a.txt", "listed"}}));
  root.WriteFile("c/TWICE.TAR", HandTar({{"a.txt", "first"}, {"b.txt", "b"}, {"a.txt", "second"}}));
  std::vector<MemberJob> twice = JobsOf("C:\\ONE.TAR");
  ASSERT_EQ(twice.size(), 1u);
  twice[0].command.operands[0] = "C:\\TWICE.TAR  ";
  done.clear();
  const ExtractionReport again = extractors.Extract(twice, {.starting = {}, .done = [&](size_t i) {
                                                               done.push_back(twice[i].name);
                                                               return true;
                                                             }});
  EXPECT_EQ(done, std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(again.members[0].landed);
  EXPECT_EQ(ReadHostFile(Out() / "a.txt"), "second");
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "c.txt"}));
}

// The copy to view: under its own name alone, control characters made "_",
// wherever the member stands in the archive; refused or missing told.
TEST_F(InProcessExtractorTest, TheCopyToViewIsWrittenUnderItsOwnName) {
  root.WriteFile("c/V.TAR", HandTar({{"deep/dir/\x1b[2Jnote.txt", "to read"}, {"lnk", "", '2', "/etc/passwd"}}));
  const std::vector<MemberJob> jobs = JobsOf("C:\\V.TAR");
  ASSERT_EQ(jobs.size(), 2u);
  const fs::path view = root.MakeDir("view");
  for (const EntryView entry : entries) {
    const MemberJob job = ViewJobFor(entry, ExtractForViewCommand(ArchiveFormat::kLibarchive, "C:\\V.TAR    ", entry));
    const ExtractRun run = extractors.ExtractInto(job, view);
    if (entry.stored_name == "lnk") {
      EXPECT_FALSE(run.result.ok());
      EXPECT_EQ(run.reason, "it is a link");
    } else {
      EXPECT_TRUE(run.result.ok()) << run.reason;
      EXPECT_EQ(run.written, "_[2Jnote.txt");
    }
  }
  EXPECT_EQ(testing::FilesBelow(view), (std::map<std::string, std::string>{{"_[2Jnote.txt", "to read"}}));
  EXPECT_TRUE(processes.calls.empty());
}

}  // namespace
}  // namespace kivo
