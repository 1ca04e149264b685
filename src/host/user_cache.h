// kivo's directory in the user's cache: $XDG_CACHE_HOME/kivo when that
// variable holds an absolute path, else $HOME/.cache/kivo (an absolute HOME
// only); none without either. It keeps what kivo may not or should not write
// into a drive, such as the tree file of a drive that cannot be written.
//
// Its files are opened only as regular files in that directory, never
// through a link and without blocking, and are replaced whole: a new version
// is written beside the old one and renamed over it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "host/host_env.h"
#include "host/host_file.h"
#include "pure/result.h"

namespace kivo {

class UserCache {
 public:
  // dir: the cache directory itself (made when a file is first written), or none.
  explicit UserCache(std::optional<std::filesystem::path> dir = std::nullopt) : dir_(std::move(dir)) {}
  static UserCache FromEnvironment(const HostEnv& env);

  const std::optional<std::filesystem::path>& dir() const { return dir_; }

  // The name of the file kept for a host path: the path with every byte but
  // letters, digits, "." "_" and "-" written as %XX (so "/usr/share" gives
  // "%2Fusr%2Fshare"), then suffix. A name that would pass the host's limit
  // keeps its first part and ends in a hash of the whole path instead.
  static std::string FileNameFor(std::string_view host_path, std::string_view suffix);

  // Opens the file of that name; no_such_file_or_directory without a cache.
  Result<InputFile> Open(const std::string& name) const;
  // A new version of the file, replacing it on Commit; the cache directory
  // (and any missing directory above it) is made first, mode 700.
  Result<ReplacementFile> Replace(const std::string& name) const;
  // Removes the file of that name (a link itself, never its target), if any.
  void Remove(const std::string& name) const;

 private:
  std::optional<std::filesystem::path> dir_;
};

}  // namespace kivo
