// Viewing one archive member in a private place: the member is extracted into
// a directory made for this one viewing, shown, and everything the viewing
// made is removed again. The user's directories are never written.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace kivo
