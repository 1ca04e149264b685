#include "host/view_space.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "host/landing.h"
#include "host/temp_files.h"

namespace kivo {

std::filesystem::path HostViewSpace::TempRoot(const HostEnv& env) {
  // A relative TMPDIR would put the directory wherever kivo happens to be
  // (a drive's directory, say) and give the viewer a path from another place.
  if (const auto tmpdir = env.Get("TMPDIR"); tmpdir && !tmpdir->empty() && tmpdir->front() == '/') {
    std::error_code error;
    if (std::filesystem::is_directory(*tmpdir, error)) return *tmpdir;
  }
  return "/tmp";
}

ViewOutcome HostViewSpace::ExtractAndView(const MemberJob& member, const Command& view) {
  ViewOutcome outcome;
  outcome.extract.started = false;
  outcome.view.started = false;
  if (!member.refused.empty()) {
    outcome.error = member.refused;
    return outcome;
  }
  std::string pattern = (root_ / "kivo-view-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    outcome.error = "cannot make a private directory in " + root_.string();
    return outcome;
  }
  const std::filesystem::path dir = pattern;
  const TemporaryPath crash_removes(AT_FDCWD, dir.native());  // should kivo die on a signal meanwhile

  const ExtractRun run = extract_(member, dir);
  outcome.extract = run.result;
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  Result<std::string> copy = Failure("cannot open the private directory");
  if (dir_fd >= 0) {
    // Where the extractor was to write it, else (it changed the name) the one file it wrote.
    copy = LocateWritten(dir_fd, run.written);
    if (!copy && !run.written.empty()) {
      if (Result<std::string> only = LocateWritten(dir_fd, ""); only) copy = std::move(only);
    }
    ::close(dir_fd);
  }
  outcome.copy_found = copy.ok();
  if (outcome.copy_found) {
    Command shown = view;
    if (!shown.operands.empty()) shown.operands.back() = *copy;
    outcome.view = run_(shown, dir);
    if (!outcome.view.ok()) outcome.error = outcome.view.error;
  } else if (copy.failure().code() == std::errc::no_such_file_or_directory && !run.reason.empty()) {
    // The extractor wrote nothing: what it said says why.
    outcome.error = run.reason;
  } else {
    outcome.error = copy.failure().why();
  }

  // Everything in the directory is the viewing's: the copy, whatever else
  // the extractor wrote (a name it changed), whatever the viewer left.
  const int root_fd = ::open(dir.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const Result<void> removed =
      root_fd >= 0 ? RemoveTree(root_fd, dir.filename().string()) : Result<void>(Failure("cannot open its parent"));
  if (root_fd >= 0) ::close(root_fd);
  if (!removed) outcome.left_behind = "left " + dir.string() + " behind: " + removed.failure().why();
  return outcome;
}

}  // namespace kivo
