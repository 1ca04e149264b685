// A member's stored name as a path below the directory it is extracted into.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pure/result.h"

namespace kivo {

struct MemberPath {
  // The directories, then the member's own name. Empty for a name that is
  // the directory itself ("." or "./").
  std::vector<std::string> parts;
  // The parts joined by "/": where the member is written below the directory.
  std::string Joined() const;
};

// Splits a stored name at "/" and "\" (archives made on DOS and Windows use
// the latter), dropping empty and "." parts; or why the name cannot be a
// path below the directory: an empty name, an absolute one, one that starts
// with a drive ("C:"), and any ".." part.
Result<MemberPath> SplitMemberPath(std::string_view stored_name);

}  // namespace kivo
