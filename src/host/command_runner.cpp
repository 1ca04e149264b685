#include "host/command_runner.h"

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

// Whether writing dir/relative stays below root: every part of the way that
// exists is followed through its symlinks, dangling ones too.
bool StaysOnDrive(const fsys::path& dir, const std::string& relative, const fsys::path& root) {
  std::error_code ec;
  fsys::path at = dir;
  for (const auto& part : fsys::path(relative)) {
    at /= part;
    const auto status = fsys::symlink_status(at, ec);
    if (ec || !fsys::exists(status)) return true;  // nothing there yet: made below a checked directory
    if (fsys::is_symlink(status)) {
      fsys::path target = fsys::read_symlink(at, ec);
      if (ec) return false;
      if (target.is_relative()) target = at.parent_path() / target;
      target = fsys::weakly_canonical(target, ec);
      if (ec || !PathInside(root, target)) return false;
    }
  }
  const fsys::path whole = fsys::weakly_canonical(dir / relative, ec);
  return !ec && PathInside(root, whole);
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

HostCommandRunner::Plan Refuse(std::string why) {
  HostCommandRunner::Plan plan;
  plan.error = std::move(why);
  return plan;
}

}  // namespace

std::string EscapeZipPattern(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // A leading '-' is escaped too, so no name reads as an option of unzip.
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || (i == 0 && c == '-')) out += '\\';
    out += c;
  }
  return out;
}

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
std::optional<fsys::path> HostCommandRunner::Archive(const std::string& operand, const char* extension,
                                                     std::string* why) const {
  const std::string path = Trim(operand);
  const auto [dir, name] = SplitLast(path);
  if (name.empty() || name == "." || name == "..") {
    *why = "no archive name";
    return std::nullopt;
  }
  const bool completed = name.find('.') == std::string::npos;
  const std::string dos_path = completed ? path + "." + dosname::ToUpper(extension) : path;
  std::error_code error;
  auto host = fs_.WritePath(dos_path, &error);
  if (!host) {
    // Told by its DOS name, whatever case it was typed in.
    const std::string shown = dosname::ToUpper(completed ? name + "." + extension : name);
    if (error == std::errc::too_many_symbolic_link_levels) *why = shown + " links out of the drive";
    else if (error == std::errc::is_a_directory) *why = shown + " is a directory";
    else if (error == NotRegularFile()) *why = shown + " is not a regular file";
    else if (error == std::errc::no_such_file_or_directory) *why = "no directory " + dir;
    else *why = shown + ": " + error.message();
    return std::nullopt;
  }
  struct stat st {};
  if (lstat(host->c_str(), &st) == 0) return host;  // the archive there, or the file a link inside leads to
  // A new archive gets the name the packer would have given it; whatever
  // stands under that name and the listing leaves out (a FIFO) is refused.
  if (completed) host = host->parent_path() / (name + "." + extension);
  if (lstat(host->c_str(), &st) == 0) {
    *why = host->filename().string() + (S_ISLNK(st.st_mode) ? " links out of the drive" : " is not a regular file");
    return std::nullopt;
  }
  return host;
}

HostCommandRunner::Plan HostCommandRunner::Extract(const Command& command, bool zip, const fsys::path* into) const {
  if (command.operands.size() != 2) return Refuse("an extraction names an archive and a member");
  const std::string member = Trim(command.operands[1]);
  if (!MemberStaysInside(member)) return Refuse("the member " + member + " would be written outside the current directory");
  if (!zip && member.find_first_of("*?") != std::string::npos) return Refuse("the member name " + member + " holds wildcards");
  const auto archive = fs_.Resolve(Trim(command.operands[0]));
  if (!archive) return Refuse("cannot find the archive " + Trim(command.operands[0]));
  // kivo's own private directory needs no check against the drive.
  if (into) return ExtractPlan(zip, *archive, member, *into);
  const auto cwd = CurrentHostDir();
  const auto root = fs_.DriveRoot(fs_.CurrentDrive());
  if (!cwd || !root) return Refuse("the current directory is gone");
  std::error_code ec;
  const fsys::path real_root = fsys::canonical(*root, ec);
  if (ec) return Refuse("the current drive is gone");
  std::string relative = member;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  if (!PathInside(real_root, fsys::canonical(*cwd, ec)) || ec || !StaysOnDrive(*cwd, relative, real_root))
    return Refuse("the member " + member + " would be written outside the drive");
  return ExtractPlan(zip, *archive, member, *cwd);
}

HostCommandRunner::Plan HostCommandRunner::ExtractPlan(bool zip, const fsys::path& archive, const std::string& member,
                                                       const fsys::path& cwd) {
  Plan plan;
  ProcessSpec spec;
  spec.cwd = cwd;
  spec.output = Stream::kNull;
  spec.error = Stream::kNull;
  if (zip) {
    // Overwrite, quiet, names matched without regard to case as DOS does.
    spec.argv = {"unzip", "-o", "-qq", "-C", archive.string(), EscapeZipPattern(member)};
  } else {
    // x: extract; o: overwrite without asking; w, n: no warnings or notes.
    spec.argv = {"arc", "xown", archive.string(), member};
  }
  plan.spec = std::move(spec);
  return plan;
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

HostCommandRunner::Plan HostCommandRunner::Add(const Command& command, bool zip) const {
  if (command.operands.size() != 2) return Refuse("adding names an archive and a file");
  std::string why;
  const auto archive = Archive(command.operands[0], zip ? "zip" : "arc", &why);
  if (!archive) return Refuse(why);
  const std::string file_dos = Trim(command.operands[1]);
  const auto file = fs_.Resolve(file_dos);
  if (!file) return Refuse("the file is gone");
  if (!fs_.FileExists(file_dos)) return Refuse("the file cannot be read");
  const auto cwd = CurrentHostDir();
  if (!cwd) return Refuse("the current directory is gone");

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
    if (name.empty() || name.find('/') != std::string::npos) return Refuse("the file has no DOS name");
    // A relative TMPDIR would put the directory wherever the program starts, inside a drive.
    fsys::path root = HostViewSpace::TempRoot(env_);
    if (!root.is_absolute()) root = "/tmp";
    plan.stage = Plan::LinkStage{root, name, *file};
    spec.argv = {"arc", "awn", archive->string(), name};
  }
  plan.spec = std::move(spec);
  return plan;
}

HostCommandRunner::Plan HostCommandRunner::PlanFor(const Command& command) const {
  switch (command.program) {
    case Program::kZipExtract:
    case Program::kZipExtractForView: return Extract(command, true);
    case Program::kArcExtract:
    case Program::kArcExtractForView: return Extract(command, false);
    case Program::kZipAdd: return Add(command, true);
    case Program::kArcAdd: return Add(command, false);
    case Program::kList: {
      if (command.operands.size() != 1) return Refuse("the viewer names one file");
      const std::string name = Trim(command.operands[0]);
      const auto cwd = CurrentHostDir();
      if (!cwd) return Refuse("the current directory is gone");
      auto file = fs_.Resolve(name);
      if (!file) return Refuse("cannot find the file " + name);
      return PagerPlan(*file, *cwd);
    }
    case Program::kRun: {
      if (command.operands.size() != 1) return Refuse("a program run names one file");
      const std::string name = Trim(command.operands[0]);
      const auto cwd = CurrentHostDir();
      if (!cwd) return Refuse("the current directory is gone");
      const auto file = fs_.Resolve(name);
      if (!file) return Refuse("cannot find the program " + name);
      if (!HostCanRun(*file)) return Refuse(name + " cannot be run here");
      Plan plan;
      plan.spec = ProcessSpec{{file->string()}, *cwd, Stream::kTerminal, Stream::kTerminal, Stream::kTerminal, true,
                              command.prompt_after, true};
      return plan;
    }
    case Program::kDriveChange: {
      if (command.operands.size() != 1 || command.operands[0].empty()) return Refuse("a drive change names a drive");
      if (!fs_.IsMapped(command.operands[0][0])) return Refuse("drive " + dosname::ToUpper(command.operands[0].substr(0, 1)) + ": is not mapped");
      return {};
    }
  }
  return Refuse("unknown command");
}

HostCommandRunner::Plan HostCommandRunner::PlanIn(const Command& command, const fsys::path& dir) const {
  if (command.program == Program::kZipExtractForView) return Extract(command, true, &dir);
  if (command.program == Program::kArcExtractForView) return Extract(command, false, &dir);
  if (command.program == Program::kList) {
    if (command.operands.size() != 1) return Refuse("the viewer names one file");
    const std::string name = Trim(command.operands[0]);
    if (!MemberStaysInside(name)) return Refuse("the file " + name + " is outside its directory");
    return PagerPlan(dir / name, dir);
  }
  return Refuse("only viewing runs in a private directory");
}

CommandResult HostCommandRunner::RunIn(const Command& command, const fsys::path& dir) {
  return Execute(command, PlanIn(command, dir));
}

CommandResult HostCommandRunner::Run(const Command& command) { return Execute(command, PlanFor(command)); }

CommandResult HostCommandRunner::Execute(const Command& command, const Plan& plan) {
  CommandResult result;
  if (!plan.error.empty()) {
    result.started = false;
    result.error = plan.error;
    return result;
  }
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
