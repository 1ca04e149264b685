// Command lines run end to end with the host's zip, unzip, arc and a stand-in pager.
#include "host/command_runner.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "archive/archive_fixtures.h"
#include "host/fake_process_runner.h"
#include "support/test_support.h"

namespace kivo {
namespace {

using testing::ReadHostFile;
using testing::RunTool;

// The real runner behind a kill timer, so an archiver that asks a question
// fails the test instead of hanging it.
class GuardedRunner : public ProcessRunner {
 public:
  explicit GuardedRunner(const HostEnv& env) : real_(nullptr, env) {}
  ProcessResult Run(const ProcessSpec& spec) override {
    calls.push_back(spec);
    ProcessSpec guarded = spec;
    guarded.argv.insert(guarded.argv.begin(), {"timeout", "-s", "KILL", "20"});
    return real_.Run(guarded);
  }
  std::vector<ProcessSpec> calls;

 private:
  HostProcessRunner real_;
};

std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void Clear(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
}

class CommandRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Set("TMPDIR", tmp.path().string());
    drive.MakeDir("OUT");
    drive.MakeDir("DATA");
    fs = std::make_unique<DosFileSystem>(std::map<char, std::filesystem::path>{{'C', drive.path()}, {'A', floppy.path()}}, 'C');
    ASSERT_EQ(fs->ChangeDir("C:\\OUT"), 0);
  }
  CommandResult Run(const Command& command) { return HostCommandRunner(*fs, processes, env).Run(command); }
  // The DOS name a host file in C:\DATA is listed under.
  std::string DosName(const std::string& host_name) {
    DosSearch search(*fs);
    for (int rc = search.First("C:\\DATA\\*.*", 0); rc == 0; rc = search.Next())
      if (search.found().host.name == host_name) return search.found().name;
    ADD_FAILURE() << host_name << " not listed";
    return {};
  }
  std::filesystem::path Out() const { return drive.path() / "OUT"; }

  testing::TempDir drive, floppy, tmp, src;
  HostEnv env = HostEnv::FromProcess();
  GuardedRunner processes{env};
  std::unique_ptr<DosFileSystem> fs;
};

// Each member lands alone in the current directory under its own name, its
// characters taken literally: blanks (leading and trailing too), shell
// characters, wildcards, a dash. unzip ran in a private directory there.
TEST_F(CommandRunnerTest, ZipExtractionWritesExactlyTheNamedMember) {
  const std::vector<std::string> names = {"plain.txt", "with blank.txt", "semi;$(x)`|&.txt", "a*b.txt",
                                          "axxb.txt",  "[ab].txt",       "-d",               " lead.txt",
                                          "trail.txt "};
  std::vector<std::string> argv = {"zip", "-q", "-nw", (drive.path() / "T.ZIP").string(), "--"};
  for (const auto& n : names) {
    src.WriteFile(n, "content of " + n);
    argv.push_back(n);
  }
  src.WriteFile("a.txt", "decoy");  // what [ab].txt would match as a pattern
  argv.push_back("a.txt");
  const auto made = RunTool(argv, src.path());
  ASSERT_TRUE(made.ok()) << made.problem;
  for (const auto& n : names) {
    for (const Program p : {Program::kZipExtract, Program::kZipExtractForView}) {
      SCOPED_TRACE(n);
      Clear(Out());
      const auto r = Run(Command{p, {"C:\\T.ZIP        ", n}, Redirect::kNulTmp});
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(Names(Out()), std::set<std::string>{n});
      EXPECT_EQ(ReadHostFile(Out() / n), "content of " + n);
    }
  }
  const ProcessSpec& last = processes.calls.back();
  EXPECT_FALSE(last.terminal);
  EXPECT_EQ(last.output, Stream::kCapture);
  EXPECT_EQ(last.cwd.parent_path(), Out());
}

// ARC extraction overwrites without asking and never waits on a question;
// a member that is not there simply does not appear.
TEST_F(CommandRunnerTest, ArcExtractionOverwritesAndNeverAsks) {
  src.WriteFile("README.TXT", "new text");
  src.WriteFile("OTHER.TXT", "other");
  const auto made = RunTool({"arc", "a", (drive.path() / "T.ARC").string(), "README.TXT", "OTHER.TXT"}, src.path());
  ASSERT_TRUE(made.ok()) << made.problem;
  drive.WriteFile("OUT/README.TXT", "old");
  for (const Program p : {Program::kArcExtract, Program::kArcExtractForView}) {
    const auto r = Run(Command{p, {"C:\\T.ARC ", "README.TXT"}, Redirect::kNulTmp});
    EXPECT_TRUE(r.ok()) << r.error << " status " << r.exit_status;
    EXPECT_EQ(ReadHostFile(Out() / "README.TXT"), "new text");
    EXPECT_EQ(Names(Out()), std::set<std::string>{"README.TXT"});
  }
  const auto missing = Run(Command{Program::kArcExtract, {"C:\\T.ARC ", "NOPE.TXT"}, Redirect::kNulTmp});
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error, "File not found");  // in arc's words: it did not hang on a question
  EXPECT_EQ(Names(Out()), std::set<std::string>{"README.TXT"});
}

// Names that would leave the current directory are refused before any
// program runs.
TEST_F(CommandRunnerTest, MembersLeavingTheDirectoryAreRefusedBeforeAnyRun) {
  FakeProcessRunner fake;
  HostCommandRunner runner(*fs, fake, env);
  drive.WriteFile("T.ZIP", "PK");
  drive.WriteFile("T.ARC", "\x1a");
  for (const std::string member : {"../x", "..\\x", "sub/../../x", "/etc/passwd", "\\x", "C:x", "c:\\x", "", "a\x01b"}) {
    for (const Program p : {Program::kZipExtract, Program::kArcExtractForView}) {
      SCOPED_TRACE(member);
      const auto r = runner.Run(Command{p, {p == Program::kZipExtract ? "C:\\T.ZIP " : "C:\\T.ARC ", member}});
      EXPECT_FALSE(r.started);
      EXPECT_FALSE(r.error.empty());
    }
  }
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(runner.Run(Command{Program::kZipExtract, {"C:\\T.ZIP ", "sub/x"}}).started);
}

// Links in the current directory are never followed: a member that would
// land through one, or on one, stays out; what is outside is untouched.
TEST_F(CommandRunnerTest, LinksInTheDirectoryAreNeverFollowed) {
  testing::TempDir outside;
  outside.WriteFile("x.txt", "outside");
  outside.WriteFile("f.txt", "outside f");
  std::filesystem::create_directory_symlink(outside.path(), Out() / "link");
  std::filesystem::create_symlink(outside.path() / "f.txt", Out() / "f.txt");
  const auto made = RunTool({"python3", "-c",
                             "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                             "    for n in sys.argv[2:]: z.writestr(n, 'member ' + n)\n",
                             (drive.path() / "T.ZIP").string(), "link/x.txt", "link\\x.txt", "f.txt"},
                            src.path());
  ASSERT_TRUE(made.ok()) << made.problem;
  const std::pair<const char*, const char*> cases[] = {{"link/x.txt", "a link stands on its way"},
                                                       {"link\\x.txt", "a link stands on its way"},
                                                       {"f.txt", "a link of that name is in the way"}};
  for (const auto& [member, reason] : cases) {
    SCOPED_TRACE(member);
    const auto r = Run(Command{Program::kZipExtract, {"C:\\T.ZIP ", member}});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, reason);
  }
  EXPECT_EQ(ReadHostFile(outside.path() / "x.txt"), "outside");
  EXPECT_EQ(ReadHostFile(outside.path() / "f.txt"), "outside f");
  EXPECT_EQ(Names(outside.path()), (std::set<std::string>{"x.txt", "f.txt"}));
  EXPECT_EQ(Names(Out()), (std::set<std::string>{"link", "f.txt"}));
}

// zip stores the file under its own host name and adds the extension; arc
// stores it under its 8.3 name. Neither leaves anything else behind.
TEST_F(CommandRunnerTest, PackersStoreTheFileUnderItsNameAndLeaveNothingElse) {
  drive.WriteFile("DATA/long file name.txt", "long");
  drive.WriteFile("DATA/b.txt", "bee");
  const std::string alias = DosName("long file name.txt");
  ASSERT_EQ(alias, "LONGFI~1.TXT");
  for (const std::string& file : {alias, std::string("B.TXT")}) {
    const auto r = Run(Command{Program::kZipAdd, {"C:\\OUT\\BACKUP", "C:\\DATA\\" + file + "   "}, Redirect::kNullFile});
    EXPECT_TRUE(r.ok()) << r.error;
  }
  EXPECT_EQ(Names(Out()), std::set<std::string>{"BACKUP.zip"});
  const auto zip_list = RunTool({"unzip", "-Z1", (Out() / "BACKUP.zip").string()}, Out());
  EXPECT_EQ(zip_list.out, "long file name.txt\nb.txt\n");

  Clear(Out());
  for (const std::string& file : {alias, std::string("B.TXT")}) {
    const auto r = Run(Command{Program::kArcAdd, {"C:\\OUT\\BACKUP", "C:\\DATA\\" + file + "   "}, Redirect::kNullFile});
    EXPECT_TRUE(r.ok()) << r.error;
  }
  EXPECT_EQ(Names(Out()), std::set<std::string>{"BACKUP.arc"});
  EXPECT_TRUE(Names(tmp.path()).empty()) << "the private link directory stays";
  const auto arc_list = RunTool({"arc", "l", (Out() / "BACKUP.arc").string()}, Out());
  EXPECT_NE(arc_list.out.find("LONGFI~1.TXT"), std::string::npos) << arc_list.out;
  EXPECT_NE(arc_list.out.find("B.TXT"), std::string::npos) << arc_list.out;
  EXPECT_EQ(Names(drive.path() / "DATA"), (std::set<std::string>{"long file name.txt", "b.txt"}));
}

// The archive a packer is given is the path kivo checked: the name the
// packer would complete is completed first, an existing archive of that DOS
// name is used (through a link only to a file inside the drive), and a link
// that dangles or leads out, a directory or a FIFO is refused. Planning
// makes nothing: the ARC link directory is made only when the plan runs.
TEST_F(CommandRunnerTest, PackersWriteOnlyTheArchivePathChecked) {
  testing::TempDir outside;
  const auto outside_zip = outside.WriteFile("OUT.ZIP", "PK outside");
  drive.WriteFile("DATA/A.TXT", "a");
  drive.WriteFile("OUT/old.zip", "PK");
  drive.WriteFile("OUT/real.arc", "\x1a");
  drive.WriteFile("DATA/inner.zip", "PK");
  std::filesystem::create_symlink(outside_zip, Out() / "X.zip");
  std::filesystem::create_symlink(outside.path() / "none.zip", Out() / "D.ZIP");
  std::filesystem::create_symlink(drive.path() / "DATA" / "inner.zip", Out() / "IN.ZIP");
  std::filesystem::create_directory(Out() / "DIR.ZIP");
  ASSERT_EQ(mkfifo((Out() / "F.zip").c_str(), 0644), 0);
  FakeProcessRunner fake;
  HostCommandRunner runner(*fs, fake, env);
  struct Case {
    Program program;
    std::string archive;  // as the command line names it
    std::string host;     // the archive's host path given to the packer, "" when refused
    std::string error;
  };
  const std::string out = Out().string() + "/";
  const std::vector<Case> cases = {
      {Program::kZipAdd, "C:\\OUT\\BACKUP", out + "BACKUP.zip", ""},
      {Program::kZipAdd, "C:\\OUT\\BACKUP.ZIP", out + "BACKUP.ZIP", ""},
      {Program::kZipAdd, "C:\\OUT\\OLD", out + "old.zip", ""},
      {Program::kZipAdd, "C:\\OUT\\IN", std::filesystem::canonical(drive.path() / "DATA" / "inner.zip").string(), ""},
      {Program::kZipAdd, "C:\\OUT\\X", "", "X.ZIP links out of the drive"},
      {Program::kZipAdd, "C:\\OUT\\X.ZIP", "", "X.ZIP links out of the drive"},
      {Program::kZipAdd, "C:\\OUT\\D", "", "D.ZIP links out of the drive"},
      {Program::kZipAdd, "C:\\OUT\\DIR", "", "DIR.ZIP is a directory"},
      {Program::kZipAdd, "C:\\OUT\\F", "", "F.zip is not a regular file"},
      {Program::kZipAdd, "C:\\GONE\\X", "", "no directory C:\\GONE\\"},
      {Program::kArcAdd, "C:\\OUT\\BACKUP", out + "BACKUP.arc", ""},
      {Program::kArcAdd, "C:\\OUT\\REAL", out + "real.arc", ""},
      {Program::kArcAdd, "C:\\OUT\\X.ZIP", "", "X.ZIP links out of the drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const auto planned = runner.PlanFor(Command{c.program, {c.archive, "C:\\DATA\\A.TXT   "}, Redirect::kNullFile});
    EXPECT_EQ(testing::WhyOf(planned), c.error);
    EXPECT_EQ(planned && planned->spec.has_value(), c.error.empty());
    if (!planned || !planned->spec) continue;
    const HostCommandRunner::Plan& plan = *planned;
    const auto& argv = plan.spec->argv;
    if (c.program == Program::kZipAdd) {
      EXPECT_EQ(argv, (std::vector<std::string>{"zip", "-9", "-j", "-q", "-nw", c.host,
                                                (drive.path() / "DATA" / "A.TXT").string()}));
      EXPECT_FALSE(plan.stage);
    } else {
      EXPECT_EQ(argv, (std::vector<std::string>{"arc", "awn", c.host, "A.TXT"}));
      EXPECT_EQ(plan.stage, (HostCommandRunner::Plan::LinkStage{tmp.path(), "A.TXT", drive.path() / "DATA" / "A.TXT"}));
    }
  }
  EXPECT_TRUE(Names(tmp.path()).empty()) << "planning made a directory";
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(ReadHostFile(outside_zip), "PK outside");
  // A relative TMPDIR would lead into the drive the program starts in.
  HostEnv relative = env;
  relative.Set("TMPDIR", ".");
  const auto staged = HostCommandRunner(*fs, fake, relative)
                          .PlanFor(Command{Program::kArcAdd, {"C:\\OUT\\B", "C:\\DATA\\A.TXT"}, Redirect::kNullFile});
  ASSERT_TRUE(staged && staged->stage) << testing::WhyOf(staged);
  EXPECT_EQ(staged->stage->root, "/tmp");

  // A refused archive runs nothing; a file gone since it was listed neither.
  const auto refused = runner.Run(Command{Program::kZipAdd, {"C:\\OUT\\X", "C:\\DATA\\A.TXT"}, Redirect::kNullFile});
  EXPECT_FALSE(refused.started);
  EXPECT_EQ(refused.error, "X.ZIP links out of the drive");
  const auto gone = runner.Run(Command{Program::kArcAdd, {"C:\\OUT\\B", "C:\\DATA\\GONE.TXT"}, Redirect::kNullFile});
  EXPECT_FALSE(gone.started);
  EXPECT_EQ(gone.error, "the file is gone");
  EXPECT_TRUE(fake.calls.empty());
}

// What the packers' failures read like: zip's own exit codes by name.
TEST_F(CommandRunnerTest, PackerFailuresAreToldInWords) {
  drive.WriteFile("DATA/A.TXT", "a");
  FakeProcessRunner fake;
  HostCommandRunner runner(*fs, fake, env);
  struct Case {
    Program program;
    ProcessResult run;
    std::string error;
  };
  const std::vector<Case> cases = {
      {Program::kZipAdd, {true, 12, ""}, "zip: nothing to do"},
      {Program::kZipAdd, {true, 15, ""}, "zip: cannot create the archive"},
      {Program::kZipAdd, {true, 77, ""}, "zip ended with status 77"},
      {Program::kArcAdd, {true, 1, ""}, "arc ended with status 1"},
      {Program::kArcAdd, {true, 128 + SIGKILL, ""}, "arc ended by signal 9"},
      {Program::kZipAdd, {false, 0, "cannot find the program zip"}, "cannot find the program zip"},
      {Program::kZipAdd, {true, 0, ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    fake.program = [&](const ProcessSpec&) { return c.run; };
    const auto r = runner.Run(Command{c.program, {"C:\\OUT\\B", "C:\\DATA\\A.TXT"}, Redirect::kNullFile});
    EXPECT_EQ(r.ok(), c.error.empty());
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_TRUE(Names(tmp.path()).empty()) << "the private link directory stays";
}

// The viewer is the user's pager, split into words, with the file's host
// path; with " > Nul.tmp" too, and always with the terminal.
TEST_F(CommandRunnerTest, ListRunsThePagerOnTheHostPath) {
  const auto pager = tmp.WriteFile("pager.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out\"\n");
  chmod(pager.c_str(), 0755);
  const auto file = drive.WriteFile("DATA/read me.txt", "text");
  const std::string alias = DosName("read me.txt");
  env.Set("PAGER", " " + pager.string() + "  -R ");
  for (const Redirect redirect : {Redirect::kNone, Redirect::kNulTmp}) {
    std::filesystem::remove(pager.string() + ".out");
    const auto r = Run(Command{Program::kList, {"C:\\DATA\\" + alias + "   "}, redirect});
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(ReadHostFile(pager.string() + ".out"), "-R\n" + file.string() + "\n");
    EXPECT_TRUE(processes.calls.back().terminal);
    EXPECT_EQ(processes.calls.back().output, Stream::kTerminal);
  }
  std::filesystem::remove(pager);  // the private directory must be empty for the other tests
  std::filesystem::remove(pager.string() + ".out");

  FakeProcessRunner fake;
  for (const char* unset : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    HostEnv plain;
    if (unset) plain.Set("PAGER", unset);
    HostCommandRunner(*fs, fake, plain).Run(Command{Program::kList, {"C:\\DATA\\" + alias}});
    EXPECT_EQ(fake.calls.back().argv, (std::vector<std::string>{"less", file.string()}));
  }
}

// A program file runs in the current directory when the host can run it;
// otherwise one line says it cannot and nothing starts.
TEST_F(CommandRunnerTest, ProgramsRunOnlyWhenTheHostCanRunThem) {
  const auto prog = drive.WriteFile("DATA/PROG.EXE", "#!/bin/sh\necho ran > ran.txt\nexit 2\n");
  chmod(prog.c_str(), 0755);
  const auto dos = drive.WriteFile("DATA/DOSPROG.EXE", "MZ\x90\x00");
  chmod(dos.c_str(), 0755);
  const auto r = Run(Command{Program::kRun, {"C:\\DATA\\PROG.EXE   "}});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(ReadHostFile(Out() / "ran.txt"), "ran\n");
  EXPECT_TRUE(processes.calls.back().terminal);
  EXPECT_TRUE(processes.calls.back().clear_screen);
  const size_t runs = processes.calls.size();
  const auto no = Run(Command{Program::kRun, {"C:\\DATA\\DOSPROG.EXE"}});
  EXPECT_FALSE(no.started);
  EXPECT_EQ(no.error, "C:\\DATA\\DOSPROG.EXE cannot be run here");
  EXPECT_EQ(processes.calls.size(), runs);
}

TEST_F(CommandRunnerTest, DriveChangesAndTheShell) {
  EXPECT_TRUE(Run(Command{Program::kDriveChange, {"a:"}}).ok());
  EXPECT_EQ(fs->CurrentDrive(), 'A');
  EXPECT_FALSE(Run(Command{Program::kDriveChange, {"Q:"}}).started);
  EXPECT_EQ(fs->CurrentDrive(), 'A');
  EXPECT_TRUE(Run(Command{Program::kDriveChange, {"C:"}}).ok());
  EXPECT_TRUE(processes.calls.empty());

  FakeProcessRunner fake;
  HostEnv with_shell;
  with_shell.Set("SHELL", "/bin/myshell");
  HostCommandRunner(*fs, fake, with_shell).RunShell();
  HostCommandRunner(*fs, fake, HostEnv()).RunShell();
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].argv, std::vector<std::string>{"/bin/myshell"});
  EXPECT_EQ(fake.calls[1].argv, std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(fake.calls[1].cwd, Out());
  EXPECT_TRUE(fake.calls[1].terminal);
  EXPECT_TRUE(fake.calls[1].clear_screen);  // the shell starts on a cleared screen, as a program does
  EXPECT_EQ(fake.calls[1].intro, "Type exit to return to kivo.");
}

}  // namespace
}  // namespace kivo
