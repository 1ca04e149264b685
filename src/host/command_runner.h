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
//   line and nothing starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/dos_fs.h"
#include "host/host_env.h"
#include "host/process_runner.h"
#include "pure/command.h"

namespace kivo {

class HostCommandRunner : public CommandRunner {
 public:
  // The references must outlive the runner.
  HostCommandRunner(DosFileSystem& fs, ProcessRunner& processes, const HostEnv& env);

  CommandResult Run(const Command& command) override;
  // Starts $SHELL (else /bin/sh) with the terminal in the current directory.
  CommandResult RunShell() override;
  // Runs the viewer in a private host directory of kivo's own (outside every
  // drive) on a file named relative to dir. Other commands are refused.
  CommandResult RunIn(const Command& command, const std::filesystem::path& dir);

  // How a command runs: the argument vector and streams, or the reason it
  // is refused (no process runs then). Drive changes have no process.
  struct Plan {
    std::optional<ProcessSpec> spec;
    std::string error;               // refused, in words
    std::filesystem::path link_dir;  // private directory to remove afterwards (ARC add)
  };

 private:
  Plan PlanFor(const Command& command) const;
  std::optional<std::filesystem::path> CurrentHostDir() const;
  std::optional<std::filesystem::path> Archive(const std::string& operand, const char* extension) const;
  CommandResult ExtractOne(const Command& command);
  Plan PagerPlan(const std::filesystem::path& file, const std::filesystem::path& cwd) const;
  Plan Add(const Command& command, bool zip) const;
  Plan PlanIn(const Command& command, const std::filesystem::path& dir) const;
  CommandResult Execute(const Command& command, const Plan& plan);

  DosFileSystem& fs_;
  ProcessRunner& processes_;
  const HostEnv& env_;
};

// Whether a name stays inside the directory it is taken in.
bool MemberStaysInside(const std::string& name);

}  // namespace kivo
