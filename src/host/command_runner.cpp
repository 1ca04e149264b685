#include "host/command_runner.h"

#include "host/external_extractor.h"
#include "host/landing.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "host/host_path.h"
#include "host/temp_files.h"
#include "host/view_space.h"
#include "pure/dos_name.h"
#include "pure/fixed_text.h"

namespace kivo {
namespace {

namespace fsys = std::filesystem;

std::string Trim(const std::string& text) { return std::string(TrimBlanks(text)); }

// The DOS path split before its last name: "C:\OUT\BACKUP" gives "C:\OUT\"
// and "BACKUP", "A:X" gives "A:" and "X", "X" gives "" and "X".
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) cut = (path.size() >= 2 && path[1] == ':') ? 1 : std::string::npos;
  if (cut == std::string::npos) return {"", path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

// A file the host can run: executable for the user and a native program or
// a script naming its interpreter.
bool HostCanRun(const fsys::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  return (n >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// How a program that ran ended, in words short enough for a message box
// line: zip's documented exit codes by name, any other by its number.
std::string ExitText(const std::string& program, int status) {
  if (program == "zip") {
    switch (status) {
      case 4: return "zip: out of memory";
      case 9: return "zip was interrupted";
      case 11: return "zip: cannot read a file";
      case 12: return "zip: nothing to do";
      case 13: return "zip: the archive is damaged";
      case 14: return "zip: cannot write the archive";
      case 15: return "zip: cannot create the archive";
      case 18: return "zip: cannot open the file";
      default: break;
    }
  }
  if (status > 128) return program + " ended by signal " + std::to_string(status - 128);
  return program + " ended with status " + std::to_string(status);
}

}  // namespace

bool MemberStaysInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

HostCommandRunner::HostCommandRunner(DosFileSystem& fs, ProcessRunner& processes, const HostEnv& env)
    : fs_(fs), processes_(processes), env_(env) {}

std::optional<fsys::path> HostCommandRunner::CurrentHostDir() const {
  const char drive = fs_.CurrentDrive();
  return fs_.Resolve(std::string(1, drive) + ":" + fs_.CurrentDir(drive));
}

// The host path an archive operand stands for, checked like every path
// written: a name without an extension gets the packer's (as the packer
// would add it: a new archive is named "BACKUP.zip"), and the path is the
// existing regular file of that DOS name or a new name beside it.
Result<fsys::path> HostCommandRunner::Archive(const std::string& operand, const char* extension) const {
  const std::string path = Trim(operand);
  const auto [dir, name] = SplitLast(path);
  if (name.empty() || name == "." || name == "..") return Failure("no archive name");
  const bool completed = name.find('.') == std::string::npos;
  const std::string dos_path = completed ? path + "." + dosname::ToUpper(extension) : path;
  auto host = fs_.WritePath(dos_path);
  if (!host) {
    const std::error_code error = host.failure().code();
    // Told by its DOS name, whatever case it was typed in.
    const std::string shown = dosname::ToUpper(completed ? name + "." + extension : name);
    if (error == std::errc::too_many_symbolic_link_levels) return Failure(error, shown + " links out of the drive");
    if (error == std::errc::is_a_directory) return Failure(error, shown + " is a directory");
    if (error == NotRegularFile()) return Failure(error, shown + " is not a regular file");
    if (error == std::errc::no_such_file_or_directory) return Failure(error, "no directory " + dir);
    return Failure(error, shown + ": " + error.message());
  }
  struct stat st {};
  if (lstat(host->c_str(), &st) == 0) return host;  // the archive there, or the file a link inside leads to
  // A new archive gets the name the packer would have given it; whatever
  // stands under that name and the listing leaves out (a FIFO) is refused.
  if (completed) *host = host->parent_path() / (name + "." + extension);
  if (lstat(host->c_str(), &st) == 0) {
    return Failure(host->filename().string() + (S_ISLNK(st.st_mode) ? " links out of the drive" : " is not a regular file"));
  }
  return host;
}

HostCommandRunner::Plan HostCommandRunner::PagerPlan(const fsys::path& file, const fsys::path& cwd) const {
  std::vector<std::string> argv = Words(env_.Get("PAGER").value_or(""));
  if (argv.empty()) argv = {"less"};
  argv.push_back(file.string());
  // With or without " > Nul.tmp" the viewer keeps the terminal and its output.
  Plan plan;
  plan.spec = ProcessSpec{std::move(argv), cwd, Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true};
  return plan;
}

Result<HostCommandRunner::Plan> HostCommandRunner::Add(const Command& command, bool zip) const {
  if (command.operands.size() != 2) return Failure("adding names an archive and a file");
  const auto archive = Archive(command.operands[0], zip ? "zip" : "arc");
  if (!archive) return archive.failure();
  const std::string file_dos = Trim(command.operands[1]);
  const auto file = fs_.Resolve(file_dos);
  if (!file) return Failure("the file is gone");
  if (!fs_.FileExists(file_dos)) return Failure("the file cannot be read");
  const auto cwd = CurrentHostDir();
  if (!cwd) return Failure("the current directory is gone");

  Plan plan;
  ProcessSpec spec;
  spec.cwd = *cwd;
  spec.output = Stream::kNull;
  spec.error = Stream::kNull;
  if (zip) {
    // Best compression, the file under its own name, quiet, names taken literally.
    spec.argv = {"zip", "-9", "-j", "-q", "-nw", archive->string(), file->string()};
  } else {
    // ARC keeps 8.3 names only: the file is offered under its DOS name through
    // a link in a private directory, where arc also runs.
    const std::string name = dosname::ToUpper(SplitLast(file_dos).second);
    if (name.empty() || name.find('/') != std::string::npos) return Failure("the file has no DOS name");
    // A relative TMPDIR would put the directory wherever the program starts, inside a drive.
    fsys::path root = HostViewSpace::TempRoot(env_);
    if (!root.is_absolute()) root = "/tmp";
    plan.stage = Plan::LinkStage{root, name, *file};
    spec.argv = {"arc", "awn", archive->string(), name};
  }
  plan.spec = std::move(spec);
  return plan;
}

Result<HostCommandRunner::Plan> HostCommandRunner::PlanFor(const Command& command) const {
  switch (command.program) {
    case Program::kZipExtract:
    case Program::kZipExtractForView:
    case Program::kArcExtract:
    case Program::kArcExtractForView: return Failure("an extraction lands through the extractor");
    case Program::kUnpack:
    case Program::kUnpackForView: return Failure("kivo unpacks the members of this archive itself");
    case Program::kZipAdd: return Add(command, true);
    case Program::kArcAdd: return Add(command, false);
    case Program::kList: {
      if (command.operands.size() != 1) return Failure("the viewer names one file");
      const std::string name = Trim(command.operands[0]);
      const auto cwd = CurrentHostDir();
      if (!cwd) return Failure("the current directory is gone");
      auto file = fs_.Resolve(name);
      if (!file) return Failure("cannot find the file " + name);
      return PagerPlan(*file, *cwd);
    }
    case Program::kRun: {
      if (command.operands.size() != 1) return Failure("a program run names one file");
      const std::string name = Trim(command.operands[0]);
      const auto cwd = CurrentHostDir();
      if (!cwd) return Failure("the current directory is gone");
      const auto file = fs_.Resolve(name);
      if (!file) return Failure("cannot find the program " + name);
      if (!HostCanRun(*file)) return Failure(name + " cannot be run here");
      Plan plan;
      plan.spec = ProcessSpec{{file->string()}, *cwd, Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true,
                              command.prompt_after, true};
      return plan;
    }
    case Program::kDriveChange: {
      if (command.operands.size() != 1 || command.operands[0].empty()) return Failure("a drive change names a drive");
      if (!fs_.IsMapped(command.operands[0][0])) return Failure("drive " + dosname::ToUpper(command.operands[0].substr(0, 1)) + ": is not mapped");
      return Plan{};
    }
  }
  return Failure("unknown command");
}

Result<HostCommandRunner::Plan> HostCommandRunner::PlanIn(const Command& command, const fsys::path& dir) const {
  if (command.program == Program::kList) {
    if (command.operands.size() != 1) return Failure("the viewer names one file");
    const std::string name = Trim(command.operands[0]);
    if (!MemberStaysInside(name)) return Failure("the file " + name + " is outside its directory");
    return PagerPlan(dir / name, dir);
  }
  return Failure("only viewing runs in a private directory");
}

CommandResult HostCommandRunner::RunIn(const Command& command, const fsys::path& dir) {
  return Execute(command, PlanIn(command, dir));
}

CommandResult HostCommandRunner::Run(const Command& command) {
  switch (command.program) {
    case Program::kZipExtract:
    case Program::kZipExtractForView:
    case Program::kArcExtract:
    case Program::kArcExtractForView: return ExtractOne(command);
    default: return Execute(command, PlanFor(command));
  }
}

// A line run on its own lands its member like any extraction, the member
// named by its stored name taken as a host path.
CommandResult HostCommandRunner::ExtractOne(const Command& command) {
  CommandResult result;
  if (command.operands.size() != 2) {
    result.started = false;
    result.error = "an extraction names an archive and a member";
    return result;
  }
  MemberJob job;
  job.command = command;
  job.name = command.operands[1];
  if (Result<std::string> landing = LandingNameOf(job.name, NameCharset::kHostBytes); !landing) {
    job.refused = landing.failure().why();
  } else if (const Result<LandingPath> parsed = ParseLandingPath(*landing); !parsed) {
    job.refused = parsed.failure().why();
  } else {
    job.landing = *std::move(landing);
  }
  if (!job.refused.empty()) {  // nothing runs for it
    result.started = false;
    result.error = job.refused;
    return result;
  }
  ExternalExtractor extractor(fs_, processes_);
  const ExtractionReport report = extractor.Extract({job}, {});
  const LandingOutcome& outcome = report.members.front();
  if (!outcome.landed) {
    result.exit_status = 1;
    result.error = outcome.reason;
  }
  return result;
}

CommandResult HostCommandRunner::Execute(const Command& command, const Result<Plan>& planned) {
  CommandResult result;
  if (!planned) {
    result.started = false;
    result.error = planned.failure().why();
    return result;
  }
  const Plan& plan = *planned;
  if (!plan.spec) {  // a drive change
    fs_.SelectDrive(command.operands[0]);
    return result;
  }
  ProcessSpec spec = *plan.spec;
  fsys::path private_dir;
  std::optional<TemporaryPath> crash_removes;
  if (plan.stage) {
    std::string pattern = (plan.stage->root / "kivo-arc-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      result.started = false;
      result.error = "cannot make a private directory";
      return result;
    }
    private_dir = pattern;
    crash_removes.emplace(AT_FDCWD, private_dir.native());
    std::error_code ec;
    fsys::create_symlink(plan.stage->target, private_dir / plan.stage->name, ec);
    if (ec) {
      fsys::remove_all(private_dir, ec);
      result.started = false;
      result.error = "cannot link the file for arc";
      return result;
    }
    spec.cwd = private_dir;
  }
  const ProcessResult run = processes_.Run(spec);
  if (!private_dir.empty()) {
    std::error_code ec;
    fsys::remove_all(private_dir, ec);
  }
  result.started = run.started;
  result.exit_status = run.exit_status;
  result.error = run.error;
  if (run.started && run.exit_status != 0 && result.error.empty()) result.error = ExitText(spec.argv[0], run.exit_status);
  return result;
}

CommandResult HostCommandRunner::RunShell() {
  CommandResult result;
  const auto cwd = CurrentHostDir();
  if (!cwd) {
    result.started = false;
    result.error = "the current directory is gone";
    return result;
  }
  std::string shell = env_.Get("SHELL").value_or("");
  if (shell.empty()) shell = "/bin/sh";
  ProcessSpec spec{{shell}, *cwd, Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true};
  spec.clear_screen = true;  // the shell starts on a cleared screen, as a program does
  spec.intro = kShellIntro;  // above the shell's first prompt: the way back
  const ProcessResult run = processes_.Run(spec);
  result.started = run.started;
  result.exit_status = run.exit_status;
  result.error = run.error;
  return result;
}

}  // namespace kivo
