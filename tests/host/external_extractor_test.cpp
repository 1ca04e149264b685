/*
 * Tests the extraction of archive members by unzip and arc, first step by step without running
 * anything, then with the real programs. The early tests hand jobs built by Zip and Arc to the
 * planning functions and compare the names, batches, command lines and reasons that come back. The
 * fixture after them sends such jobs through Extract into C:\OUT and holds the report against what
 * is on disk. There the archive has to be made before the extraction, and the fixture's batch list
 * grows with each call of its Extract.
 */
#include "host/external_extractor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"
#include "host/fake_process_runner.h"
#include "support/test_support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::ReadHostFile;
using testing::RunTool;

// The name serves as the operand, as the member's name and, when landing is empty, as the place it
// lands. A test passes its own landing where that has to differ from the stored bytes. The archive
// path is operands[0], which a test may overwrite to read another archive.
MemberJob Zip(std::string name, bool dos_code_page = false, bool from_msdos = false, std::string landing = {}) {
  MemberJob job;
  job.command = Command{Program::kZipExtract, {"C:\\X.ZIP ", name}, Redirect::kNulTmp};
  job.name = name;
  job.dos_code_page = dos_code_page;
  job.from_msdos = from_msdos;
  job.landing = landing.empty() ? name : landing;
  return job;
}

// Switches the program alone, so the operands still name C:\X.ZIP. That does not matter to the
// tests using it: the archive's path is a separate argument of ExtractorSpec.
MemberJob Arc(std::string name) {
  MemberJob job = Zip(name);
  job.command.program = Program::kArcExtract;
  return job;
}

// Where unzip writes a member and how it is told to select it: exact names,
// escaped; a DOS code page name's 8-bit bytes matched one for one (unzip
// converts them); an MS-DOS name's backslashes are separators unless it has
// a '/' already.
TEST(ExternalExtractor, TellsWhereEachProgramWritesAMemberAndHowToSelectIt) {
  // An empty written means that the name on disk cannot be told beforehand, because unzip converts
  // bytes such as 0x81 itself. The selector still has to match the stored name: DIR\X.TXT from
  // MS-DOS is written as DIR/X.TXT, yet selected with its backslash, escaped by a second one. For
  // arc both stay equal to the name, wildcard characters included.
  struct Case {
    MemberJob job;
    std::string written, selector;
  } cases[] = {
      {Zip("plain.txt"), "plain.txt", "plain.txt"},
      {Zip("a*b?[c].txt"), "a*b?[c].txt", "a\\*b\\?\\[c\\].txt"},
      {Zip("-d"), "-d", "\\-d"},
      {Zip(" lead.txt "), " lead.txt ", " lead.txt "},
      {Zip("\xC3\xBC" "ber.txt"), "\xC3\xBC" "ber.txt", "\xC3\xBC" "ber.txt"},  // from Unix: as it is
      {Zip("d\x81r.txt", true), "", "d?r.txt"},                                  // from DOS: converted
      {Zip("D\x81R\\X.TXT", true, true), "", "D?R\\\\X.TXT"},
      {Zip("DIR\\X.TXT", true, true), "DIR/X.TXT", "DIR\\\\X.TXT"},
      {Zip("A/B\\C.TXT", true, true), "A/B\\C.TXT", "A/B\\\\C.TXT"},  // a '/' already: backslashes stay
      {Zip("DIR\\X.TXT", true, false), "DIR\\X.TXT", "DIR\\\\X.TXT"},  // NTFS: a backslash is a character
      {Arc("A*B.TXT"), "A*B.TXT", "A*B.TXT"},
      {Arc("D\x81R.TXT"), "D\x81R.TXT", "D\x81R.TXT"},  // arc converts nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.name);
    EXPECT_EQ(WrittenName(c.job), c.written);
    EXPECT_EQ(Selector(c.job), c.selector);
  }
}

TEST(ExternalExtractor, BatchesTheMembersWhoseNamesItKnowsAndRunsTheOthersAlone) {
  // A batch holds indexes into this list. Jobs 0, 2 and 5 have names known beforehand and share a
  // run; 1 and 4 hold a converted byte and get one each. The directory at 3 and the refused job at
  // 6 need no program, so no batch lists them.
  std::vector<MemberJob> jobs = {Zip("a.txt"), Zip("d\x81r.txt", true), Zip("b.txt"), Zip("dir/", false, false, "dir/"),
                                 Zip("e\x82.txt", true), Zip("c.txt")};
  jobs.push_back(Zip("refused.txt"));
  jobs.back().refused = "it is a link";
  EXPECT_EQ(MakeBatches(jobs), (std::vector<Batch>{{0, 2, 5}, {1}, {4}}));

  std::vector<MemberJob> many;
  // Three jobs over the limit have to give one full batch and a second one of 3.
  for (size_t i = 0; i < kBatchMembers + 3; ++i) many.push_back(Zip("m" + std::to_string(i)));
  const auto batches = MakeBatches(many);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].size(), kBatchMembers);
  EXPECT_EQ(batches[1].size(), 3u);

  std::vector<MemberJob> long_names;
  // The number in front keeps the names different: 4001 bytes for the first ten, 4002 for the
  // other thirty. They hold nothing to escape, so a name is as long as its selector.
  for (int i = 0; i < 40; ++i) long_names.push_back(Zip(std::to_string(i) + std::string(4000, 'x')));
  size_t total = 0;
  for (const Batch& b : MakeBatches(long_names)) {
    size_t bytes = 0;
    // The extra byte is for the null that ends an argument.
    for (size_t i : b) bytes += long_names[i].name.size() + 1;
    EXPECT_LE(bytes, kBatchBytes);
    total += b.size();
  }
  // Adding up the batch sizes shows a member lost where one batch ends and the next begins.
  EXPECT_EQ(total, 40u);
}

TEST(ExternalExtractor, RunsTheProgramsInAPrivateDirectoryWithNothingToAskOn) {
  const MemberJob a = Zip("a.txt"), b = Zip("b*.txt");
  const ProcessSpec zip = ExtractorSpec("/d/X.ZIP", {&a, &b}, "/d/.kivo-1");
  // With -o unzip overwrites without a question, and -qq drops its progress lines. The archive's
  // path is absolute because the program runs in another directory. Unescaped, b*.txt would be a
  // pattern and could bring out other members as well.
  EXPECT_EQ(zip.argv, (std::vector<std::string>{"unzip", "-o", "-qq", "/d/X.ZIP", "a.txt", "b\\*.txt"}));
  EXPECT_EQ(zip.cwd, fs::path("/d/.kivo-1"));
  // With no terminal and an empty input, a question such as one for a password gets no answer and
  // cannot hold up the run. Both output streams are captured because the reason for a failure is
  // read from them.
  EXPECT_FALSE(zip.terminal);
  EXPECT_EQ(zip.input, Stream::kNull);
  EXPECT_EQ(zip.output, Stream::kCapture);
  EXPECT_EQ(zip.error, Stream::kCapture);
  // unzip takes default options from these two variables, so a user's own setting could change
  // what the arguments above do. The fixed locale makes the run independent of the user's.
  EXPECT_EQ(zip.unset_env, (std::vector<std::string>{"UNZIP", "UNZIPOPT"}));
  EXPECT_EQ(zip.set_env, (std::vector<std::pair<std::string, std::string>>{{"LC_ALL", "C.UTF-8"}}));
  const MemberJob c = Arc("C.TXT");
  EXPECT_EQ(ExtractorSpec("/d/X.ARC", {&c}, "/d/.kivo-2").argv,
            (std::vector<std::string>{"arc", "xo", "/d/X.ARC", "C.TXT"}));
}

// What the programs say, read back as the reason of the member it names.
TEST(ExternalExtractor, TakesTheReasonFromWhatTheProgramSaid) {
  // Makes the result of a program that did start, with both its streams as one text.
  auto ran = [](int status, std::string captured) {
    ProcessResult r;
    r.started = true;
    r.exit_status = status;
    r.captured = std::move(captured);
    return r;
  };
  // Here started keeps its default and the error text is set, as for a program that was not found.
  // That text is then the reason, unchanged.
  ProcessResult missing;
  missing.error = "cannot find the program unzip";
  // The reason is the program's text without the member's name, with runs of spaces shrunk to one
  // and lines joined by "; ". So "skipping: sec.txt", many spaces and "unable to get password"
  // become "skipping: unable to get password". The full stop after d/e.txt goes with the name,
  // while x.txtx stays whole because x.txt has to end where the name ends.
  struct Case {
    ProcessResult run;
    MemberJob job;
    std::string reason;
  } cases[] = {
      {ran(5, "   skipping: sec.txt                 unable to get password\n"), Zip("sec.txt"),
       "skipping: unable to get password"},
      {ran(50, "error:  cannot create " + std::string(300, 'x') + ".txt\n        File name too long\n"),
       Zip(std::string(300, 'x') + ".txt"), "error: cannot create; File name too long"},
      {ran(2, "checkdir error:  d exists but is not directory\n                 unable to process d/e.txt.\n"),
       Zip("d/e.txt"), "checkdir error: d exists but is not directory; unable to process"},
      {ran(1, "File not found: NOPE.TXT\n"), Arc("NOPE.TXT"), "File not found"},
      {ran(1, "error: x.txtx is not x.txt\n"), Zip("x.txt"), "error: x.txtx is not"},  // only the name itself
      {ran(3, "error [X.ZIP]:  missing 100 bytes in zipfile\n"), Zip("a.txt"),
       "error [X.ZIP]: missing 100 bytes in zipfile"},
      {ran(9, ""), Zip("a.txt"), "unzip ended with status 9"},
      {ran(1, "warning [X.ZIP]:  100 extra bytes at beginning or within zipfile\n"), Zip("a.txt"),
       "the extractor wrote no file for it"},  // a warning alone does not explain it
      {missing, Zip("a.txt"), "cannot find the program unzip"},
  };
  // Two cases have no usable text: a silent run with status 9 is explained by its status, and a
  // lone warning with status 1 by the missing file.
  for (const auto& c : cases) {
    // Cut to 20 characters, since one of the names is 304 long.
    SCOPED_TRACE(c.job.name.substr(0, 20));
    EXPECT_EQ(ExtractorReason(c.run, c.job), c.reason);
  }
}

// The real unzip and arc behind the extractor, into the current directory
// of drive C:.
class ExternalExtractorRun : public ::testing::Test {
 protected:
  // OUT has to exist before it can become the current directory. The archives lie one level above
  // it, so Names() does not list them unless a test puts one into OUT.
  void SetUp() override {
    fs_ = std::make_unique<DosFileSystem>(std::map<char, fs::path>{{'C', drive.path()}}, 'C');
    drive.MakeDir("OUT");
    ASSERT_EQ(fs_->ChangeDir("C:\\OUT"), 0);
  }
  // The rows are Python tuples as text, starting with the stored name and the content. A failed
  // ASSERT leaves this helper only; the calling test runs on.
  void MakeZip(const std::string& rows) {
    const auto made = testing::MakeRawZip(drive.path() / "X.ZIP", rows);
    ASSERT_TRUE(made.ok()) << made.problem;
  }
  // Uses a new extractor for each call. The starting callback notes every batch before it runs and
  // lets it go ahead by returning true; done is left empty.
  ExtractionReport Extract(const std::vector<MemberJob>& jobs) {
    ExternalExtractor extractor(*fs_, processes);
    return extractor.Extract(jobs, {.starting = [this](const Batch& b) {
                                      batches.push_back(b);
                                      return true;
                                    },
                                    .done = {}});
  }
  fs::path Out() const { return drive.path() / "OUT"; }
  // Lists the top level of OUT, names with a leading dot included, so a private directory left
  // behind would show up in the comparisons.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Out())) names.insert(e.path().filename().string());
    return names;
  }

  // Declared before fs_, so the directory outlives the file system that maps C: to it.
  testing::TempDir drive;
  // Takes the environment of the test process, whose PATH is where unzip and arc are looked up.
  HostProcessRunner processes{nullptr, HostEnv::FromProcess()};
  std::unique_ptr<DosFileSystem> fs_;
  std::vector<Batch> batches;
};

TEST_F(ExternalExtractorRun, LandsNamesOfEveryKindUnderKivosOwnName) {
  MakeZip(
      "[(b'plain.txt', b'plain', 3, 0, b'', 0o100644),"
      " (b' lead.txt', b'lead', 3, 0, b'', 0o100644),"
      " (b'trail.txt ', b'trail', 3, 0, b'', 0o100644),"
      " (b'\\xc3\\xbcber.txt', b'unix utf-8', 3, 0, b'', 0o100644),"
      " (b'd\\x81r.txt', b'dos cp437', 0, 0, b'', 0),"
      " (b'DIR\\\\SUB.TXT', b'dos backslash', 0, 0, b'', 0)]");
  std::vector<MemberJob> jobs = {Zip("plain.txt"),
                                 Zip(" lead.txt"),
                                 Zip("trail.txt "),
                                 Zip("\xC3\xBC" "ber.txt"),
                                 Zip("d\x81r.txt", true, true, "d\xC3\xBCr.txt"),
                                 Zip("DIR\\SUB.TXT", true, true, "DIR/SUB.TXT")};
  const ExtractionReport report = Extract(jobs);
  for (size_t i = 0; i < jobs.size(); ++i) EXPECT_TRUE(report.members[i].landed) << i << ": " << report.members[i].reason;
  EXPECT_EQ(report.problem, "");
  // Job 5 comes from DOS too, but its bytes are plain ASCII and its written name is known, so it
  // shares the first run. Job 4 alone needs its own.
  EXPECT_EQ(batches, (std::vector<Batch>{{0, 1, 2, 3, 5}, {4}}));
  EXPECT_EQ(Names(), (std::set<std::string>{"plain.txt", " lead.txt", "trail.txt ", "\xC3\xBC" "ber.txt",
                                            "d\xC3\xBCr.txt", "DIR"}));
  EXPECT_EQ(ReadHostFile(Out() / "d\xC3\xBCr.txt"), "dos cp437");
  EXPECT_EQ(ReadHostFile(Out() / "DIR" / "SUB.TXT"), "dos backslash");
}

// A member unzip cannot write, and an archive with bytes in front (unzip
// warns and exits 1): what landed decides, and the reason is unzip's.
TEST_F(ExternalExtractorRun, WhatLandedDecidesAndTheReasonIsTheProgramsOwn) {
  testing::TempDir src;
  src.WriteFile("sec.txt", "secret");
  src.WriteFile("open.txt", "open");
  // The -P option encrypts the member. Nobody can give the password during the extraction, so
  // unzip skips it.
  ASSERT_TRUE(RunTool({"zip", "-q", "-P", "pw", (drive.path() / "ENC.ZIP").string(), "sec.txt"}, src.path()).ok());
  ASSERT_TRUE(RunTool({"zip", "-q", (src.path() / "plain.zip").string(), "open.txt"}, src.path()).ok());
  // The 100 bytes in front shift all offsets stored in the archive. unzip makes up for that, but
  // warns.
  drive.WriteFile("STUB.ZIP", std::string(100, 'S') + ReadHostFile(src.path() / "plain.zip"));

  MemberJob sec = Zip("sec.txt");
  sec.command.operands[0] = "C:\\ENC.ZIP ";
  MemberJob open = Zip("open.txt");
  open.command.operands[0] = "C:\\STUB.ZIP ";
  ExtractionReport report = Extract({sec});
  EXPECT_FALSE(report.members[0].landed);
  EXPECT_EQ(report.members[0].reason, "skipping: unable to get password");
  report = Extract({open});
  EXPECT_TRUE(report.members[0].landed) << report.members[0].reason;
  // The encrypted member left nothing in OUT, not even an empty file.
  EXPECT_EQ(Names(), std::set<std::string>{"open.txt"});
  EXPECT_EQ(ReadHostFile(Out() / "open.txt"), "open");
}

TEST_F(ExternalExtractorRun, AskedWhatWouldBeReplacedCountsOnlyFilesItWouldReplace) {
  MakeZip("[(b'a.txt', b'a', 3, 0, b'', 0), (b'b.txt', b'b', 3, 0, b'', 0), (b'c.txt', b'c', 3, 0, b'', 0),"
          " (b'd/', b'', 3, 0, b'', 0o40755), (b'X.ZIP', b'x', 3, 0, b'', 0)]");
  drive.WriteFile("OUT/a.txt", "edited");
  drive.WriteFile("OUT/c.txt", "read-only");
  fs::permissions(Out() / "c.txt", fs::perms(0444));
  drive.MakeDir("OUT/d");
  // Moves the archive into OUT and links it back under C:\X.ZIP. The two paths differ but mean one
  // file, so comparing paths would not reveal that job 4 overwrites its own source.
  fs::copy_file(drive.path() / "X.ZIP", Out() / "X.ZIP");
  fs::remove(drive.path() / "X.ZIP");
  fs::create_hard_link(Out() / "X.ZIP", drive.path() / "X.ZIP");  // the archive read is OUT's X.ZIP too
  std::vector<MemberJob> jobs = {Zip("a.txt"), Zip("b.txt"), Zip("c.txt"), Zip("d/", false, false, "d/"),
                                 Zip("X.ZIP")};
  ExternalExtractor extractor(*fs_, processes);
  // Asked before the extraction, which changes the answer. Only a.txt counts: b.txt has nothing in
  // its place, c.txt and X.ZIP are refused, and d/ finds its directory.
  EXPECT_EQ(extractor.WouldReplace(jobs), std::vector<size_t>{0});
  const ExtractionReport report = Extract(jobs);
  EXPECT_TRUE(report.members[0].landed);
  EXPECT_TRUE(report.members[0].replaced);
  EXPECT_TRUE(report.members[1].landed);
  EXPECT_FALSE(report.members[1].replaced);
  EXPECT_EQ(report.members[2].reason, "the file there is read-only");
  EXPECT_TRUE(report.members[3].landed);
  EXPECT_EQ(report.members[4].reason, "it is the archive being read");
  EXPECT_EQ(ReadHostFile(Out() / "a.txt"), "a");
  EXPECT_EQ(ReadHostFile(Out() / "c.txt"), "read-only");
  EXPECT_EQ(ReadHostFile(Out() / "X.ZIP"), ReadHostFile(drive.path() / "X.ZIP"));
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d", "X.ZIP"}));
}

TEST_F(ExternalExtractorRun, AProgramThatCannotStartIsTheReasonOfEveryMember) {
  MakeZip("[(b'a.txt', b'a', 3, 0, b'', 0), (b'b.txt', b'b', 3, 0, b'', 0)]");
  // This environment holds PATH and nothing else, so unzip cannot be found even where it is
  // installed.
  HostEnv no_path;
  no_path.Set("PATH", "/nonexistent");
  HostProcessRunner nowhere(nullptr, no_path);
  ExternalExtractor extractor(*fs_, nowhere);
  const ExtractionReport report = extractor.Extract({Zip("a.txt"), Zip("b.txt")}, {});
  for (const auto& m : report.members) EXPECT_EQ(m.reason, "cannot find the program unzip");
  EXPECT_TRUE(Names().empty()) << "no private directory left";
}

TEST_F(ExternalExtractorRun, AStopBeforeABatchLeavesItsMembersOut) {
  MakeZip("[(b'a.txt', b'a', 3, 0, b'', 0), (b'b\\x81.txt', b'b', 0, 0, b'', 0)]");
  ExternalExtractor extractor(*fs_, processes);
  int calls = 0;
  const ExtractionReport report =
      extractor.Extract({Zip("a.txt"), Zip("b\x81.txt", true, true, "b\xC3\xBC.txt")},
                        {.starting = [&](const Batch&) { return ++calls == 1; }, .done = {}});
  EXPECT_TRUE(report.members[0].landed);
  EXPECT_EQ(report.members[1].reason, "the extraction was stopped before it");
  EXPECT_EQ(Names(), std::set<std::string>{"a.txt"});
}

// The members no run is needed for are done first, then each member of a run
// as it is landed. A stop asked while a run's members land keeps every one of
// them (they are written) and starts no further run.
TEST_F(ExternalExtractorRun, EachMemberIsDoneAsItLandsAndAStopComesBeforeTheNextRun) {
  MakeZip("[(b'a.txt', b'a', 3, 0, b'', 0), (b'c.txt', b'c', 3, 0, b'', 0), (b'b\\x81.txt', b'b', 0, 0, b'', 0)]");
  MemberJob refused = Zip("z.txt");
  refused.refused = "it is a link";
  const std::vector<MemberJob> jobs = {Zip("a.txt"), Zip("c.txt"), Zip("b\x81.txt", true, true, "b\xC3\xBC.txt"),
                                       refused, Zip("d/", false, false, "d/")};
  ExternalExtractor extractor(*fs_, processes);
  std::vector<size_t> done;
  // Returning false at job 0 asks for the stop. Jobs 3 and 4 need no run and come first, then 0
  // and 1 from the shared run; job 2 would have been the second run and is not reported here. The
  // empty starting callback holds nothing back.
  const ExtractionReport report = extractor.Extract(jobs, {.starting = {}, .done = [&](size_t i) {
                                                              done.push_back(i);
                                                              return i != 0;
                                                            }});
  EXPECT_EQ(done, (std::vector<size_t>{3, 4, 0, 1}));
  EXPECT_TRUE(report.members[0].landed);
  EXPECT_TRUE(report.members[1].landed) << "in the same run as the member the stop came at";
  EXPECT_EQ(report.members[2].reason, kStoppedBeforeIt);
  EXPECT_EQ(report.members[3].reason, "it is a link");
  EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "c.txt", "d"}));
}

}  // namespace
}  // namespace kivo
