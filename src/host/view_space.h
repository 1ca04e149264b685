// Viewing one archive member in a private place: the member is extracted into
// a directory made for this one viewing, shown, and everything the viewing
// made is removed again. The user's directories are never written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "host/host_env.h"
#include "pure/command.h"

namespace kivo {

// What one viewing gave.
struct ViewOutcome {
  CommandResult extract;     // the extraction run
  bool copy_found = false;   // the extraction wrote the member under its name
  CommandResult view;        // the viewer run; not run (started false) without a copy
  std::string error;         // why the viewing failed, in words, when it did
  bool ok() const { return extract.ok() && copy_found && view.ok(); }
};

class ViewSpace {
 public:
  virtual ~ViewSpace() = default;
  // Makes a new private directory, runs `extract` with it as the working
  // directory, then `view` there on the copy named `member` (a relative name,
  // possibly with directory parts), and then removes only what the viewing
  // made: the copy, the directories its name made, and the private directory
  // itself. A member name that would leave the directory is not viewed.
  virtual ViewOutcome ExtractAndView(const Command& extract, const Command& view, std::string_view member) = 0;
};

// Runs a command with the given host directory as its working directory
// and returns when it has ended (the host's command runner provides it). In
// the extract command the archive operand is a DOS path (resolved through the
// drives) and the member is the name as stored; in the view command the file
// operand is that name, relative to the working directory.
using RunInDirectory = std::function<CommandResult(const Command&, const std::filesystem::path& cwd)>;

// The view space on the host: a directory made with mkdtemp (mode 0700) below
// a root directory, fresh for every viewing. The copy must be a regular
// file reached through real directories (no symbolic link on the way);
// afterwards the copy (or whatever entry stands under its name), the
// directories of its name and the private directory are removed, each only
// when it is what the viewing made, directories only when empty.
class HostViewSpace final : public ViewSpace {
 public:
  HostViewSpace(RunInDirectory run, std::filesystem::path root) : run_(std::move(run)), root_(std::move(root)) {}
  // $TMPDIR when it names a directory, else /tmp.
  static std::filesystem::path TempRoot(const HostEnv& env);

  ViewOutcome ExtractAndView(const Command& extract, const Command& view, std::string_view member) override;

 private:
  RunInDirectory run_;
  std::filesystem::path root_;
};

}  // namespace kivo
