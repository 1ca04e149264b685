// Runs kivo's command lines as argument vectors of the host's own programs:
// Info-ZIP zip and unzip for the ZIP packer and extractor, ARC for the ARC
// ones, the user's pager for the text viewer and the user's shell. The DOS
// operands (the blanks they end in trimmed) are turned into host paths
// through the drives, and every program starts in the host directory of the
// current DOS directory.
//
// Where the command line asks for what the host cannot or should not do:
// - Output redirections become the null device; no file "null" is made.
// - The viewer of an extracted member (" > Nul.tmp") still gets the terminal
//   and its output: a pager whose output went to the null device would show
//   the user nothing.
// - An extraction lands through the landing step (host/external_extractor.h,
//   host/landing.h): the extractor writes into a private directory and kivo
//   moves the member into place, never through a link.
// - A program file runs only when the host can run it (a native program or a
//   script with an interpreter line); otherwise the result says so in one
//   line and nothing starts. It starts on a cleared screen, and so does the
//   shell.
// - The archive a packer writes is named to it whole: an archive name
//   without an extension gets the one the packer would add (".zip", ".arc"),
//   so the path checked is the path written. That path is checked with
//   lstat like every other (DosFileSystem::WritePath): an existing archive
//   must be a regular file, or a link to one inside the drive; a link that
//   dangles or leads out, a directory or a device is refused, so no packer
//   writes or reads through it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/dos_fs.h"
#include "host/host_env.h"
#include "host/process_runner.h"
#include "pure/command.h"
#include "pure/result.h"

namespace kivo {

// The line the shell of S starts with, above its first prompt.
inline constexpr char kShellIntro[] = "Type exit to return to kivo.";

class HostCommandRunner : public CommandRunner {
 public:
  // The references must outlive the runner.
  HostCommandRunner(DosFileSystem& fs, ProcessRunner& processes, const HostEnv& env);

  CommandResult Run(const Command& command) override;
  // Starts $SHELL (else /bin/sh) with the terminal in the current directory,
  // kShellIntro on the line before it.
  CommandResult RunShell() override;
  // Runs the viewer in a private host directory of kivo's own (outside every
  // drive) on a file named relative to dir. Other commands are refused.
  CommandResult RunIn(const Command& command, const std::filesystem::path& dir);

  // How a command runs: the argument vector and streams. Drive changes have
  // no process.
  struct Plan {
    // ARC add: the file is offered under its DOS name through a link in a
    // private directory, made below root only when the plan is run and
    // removed afterwards; the program starts there.
    struct LinkStage {
      std::filesystem::path root;    // where the private directory is made
      std::string name;              // the link's name (the DOS name)
      std::filesystem::path target;  // the file it stands for
      bool operator==(const LinkStage&) const = default;
    };
    std::optional<ProcessSpec> spec;
    std::optional<LinkStage> stage;  // made when run; spec->cwd is then the private directory
  };

  // How a command would run, or why it is refused (no process runs then).
  // Planning reads the drives and changes nothing: a plan that is never run
  // leaves nothing behind.
  Result<Plan> PlanFor(const Command& command) const;

 private:
  std::optional<std::filesystem::path> CurrentHostDir() const;
  // The host path of an archive operand, or why it is refused.
  Result<std::filesystem::path> Archive(const std::string& operand, const char* extension) const;
  CommandResult ExtractOne(const Command& command);
  Plan PagerPlan(const std::filesystem::path& file, const std::filesystem::path& cwd) const;
  Result<Plan> Add(const Command& command, bool zip) const;
  Result<Plan> PlanIn(const Command& command, const std::filesystem::path& dir) const;
  CommandResult Execute(const Command& command, const Result<Plan>& plan);

  DosFileSystem& fs_;
  ProcessRunner& processes_;
  const HostEnv& env_;
};

// Whether a name stays inside the directory it is taken in.
bool MemberStaysInside(const std::string& name);

}  // namespace kivo
