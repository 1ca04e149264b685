// Viewing one archive member in a private place: the member is extracted into
// a directory made for this one viewing, shown, and the directory is removed
// again with everything in it (it is kivo's alone: whatever the extractor or
// the viewer wrote there goes too). The user's directories are never written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/host_env.h"
#include "pure/command.h"
#include "pure/member_extraction.h"

namespace kivo {

// What one viewing gave.
struct ViewOutcome {
  CommandResult extract;     // the extraction run
  bool copy_found = false;   // the extraction wrote a copy of the member
  CommandResult view;        // the viewer run; not run (started false) without a copy
  std::string error;         // why the viewing failed, in words
  std::string left_behind{};  // what of the private directory stayed, and why ("" when it all went)
  bool ok() const { return copy_found && view.ok() && left_behind.empty(); }
};

class ViewSpace {
 public:
  virtual ~ViewSpace() = default;
  // Makes a new private directory, extracts the member into it, runs `view`
  // there on the copy (the viewer's file operand is replaced by the copy's
  // path in the directory), and then removes the directory and everything
  // in it. A refused member is not extracted.
  virtual ViewOutcome ExtractAndView(const MemberJob& member, const Command& view) = 0;
};

// One extraction into a given directory: how the run went, where the
// member's copy should stand ("" when that cannot be told: the one file
// written), and the extractor's reason for a copy that is not there.
struct ExtractRun {
  CommandResult result;
  std::string written;
  std::string reason;
};
using ExtractIntoDirectory = std::function<ExtractRun(const MemberJob&, const std::filesystem::path& dir)>;

// Runs a command with the given host directory as its working directory
// and returns when it has ended (the host's command runner provides it for
// the viewer, whose file operand is relative to that directory).
using RunInDirectory = std::function<CommandResult(const Command&, const std::filesystem::path& cwd)>;

// The view space on the host: a directory made with mkdtemp (mode 0700) below
// a root directory, fresh for every viewing. The copy must be a regular file
// reached through real directories (no symbolic link on the way).
class HostViewSpace final : public ViewSpace {
 public:
  HostViewSpace(ExtractIntoDirectory extract, RunInDirectory run, std::filesystem::path root)
      : extract_(std::move(extract)), run_(std::move(run)), root_(std::move(root)) {}
  // $TMPDIR when it is an absolute path to a directory, else /tmp.
  static std::filesystem::path TempRoot(const HostEnv& env);

  ViewOutcome ExtractAndView(const MemberJob& member, const Command& view) override;

 private:
  ExtractIntoDirectory extract_;
  RunInDirectory run_;
  std::filesystem::path root_;
};

}  // namespace kivo
