// The landing step of extraction. An extractor writes only into a private
// directory that kivo has just made inside the target directory; kivo alone
// moves what it finds there into place, one member at a time, each checked
// as it lands, and then removes the private directory and whatever is left
// in it. The rules hold whatever the extractor wrote:
// - only regular files and directories land; a link, FIFO or device the
//   extractor made stays behind and goes with the private directory;
// - every path is walked part by part from a directory held open, each part
//   opened with O_NOFOLLOW: no link is followed, in the target or in the
//   private directory;
// - a file lands by a rename inside the target's file system, so nothing is
//   ever written into an existing file (another link to a replaced file
//   keeps its contents);
// - nothing replaces a directory, a link, a FIFO or device, a read-only file
//   (no write permission for the user's class: the rule Del applies) or the
//   archive being read (the same device and inode);
// - directories missing on the way are made; a directory member lands as a
//   directory (an existing one is kept).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/temp_files.h"
#include "pure/member_extraction.h"
#include "pure/result.h"

namespace kivo {

namespace dosfs {
class UserIds;
}

// A landing path taken apart.
struct LandingPath {
  std::vector<std::string> parts;  // at least one, none empty, "." or ".."
  bool directory = false;          // the path ended in '/'
};

// Takes a landing path apart ('/' between parts, '/' at the end for a
// directory), or tells why nothing can land there: empty, absolute, a ".."
// or an empty or "." part, a control character, a part longer than the host
// allows (255 bytes) or the whole longer than 4,095 bytes.
Result<LandingPath> ParseLandingPath(std::string_view path);

// What stands at a landing path in the target, looked at part by part
// without following links.
enum class Standing {
  kNothing,       // free (directories on the way may be missing)
  kFile,          // a regular file that may be replaced
  kReadOnly,      // a regular file without write permission for the user
  kBeingRead,     // the archive being read
  kDirectory,
  kLink,
  kOther,         // a FIFO, device or socket
  kLinkOnTheWay,  // a part on the way is a link
  kFileOnTheWay,  // a part on the way is not a directory
  kUnreadable,    // a directory on the way cannot be opened
};

// Whether a member may land where `standing` is, or why not.
Result<void> MayLand(Standing standing, bool directory_member);

// A file's identity on the host.
struct FileId {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};

// The identity of the file at path (links followed), when there is one.
std::optional<FileId> IdentityOf(const std::filesystem::path& path);

// The target directory, held open: everything below it is reached from here.
class TargetDirectory {
 public:
  // Opens dir (an absolute host path whose last part is not a link); the
  // archive being read, when given, is never replaced.
  static Result<TargetDirectory> Open(const std::filesystem::path& dir, std::optional<FileId> being_read);
  ~TargetDirectory();
  TargetDirectory(TargetDirectory&& other) noexcept;
  TargetDirectory& operator=(TargetDirectory&& other) noexcept;

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }
  Standing Look(const LandingPath& path) const;
  // Lands a directory member: its directories are made where missing.
  LandingOutcome MakeDirectory(const LandingPath& path) const;

 private:
  TargetDirectory(std::filesystem::path path, int fd, std::optional<FileId> being_read);
  std::filesystem::path path_;
  int fd_ = -1;
  std::optional<FileId> being_read_;
  std::unique_ptr<const dosfs::UserIds> user_;  // for the read-only rule
};

// One private directory inside a target, and the landing of what an
// extractor wrote into it. The target must outlive it.
class Landing {
 public:
  // Makes a new private directory (mode 0700, a name starting with a dot, so
  // the Files window does not list it) inside the target.
  static Result<std::unique_ptr<Landing>> Make(const TargetDirectory& target);
  ~Landing();  // removes the private directory if Remove was not called
  Landing(const Landing&) = delete;
  Landing& operator=(const Landing&) = delete;

  // The private directory: the extractor's working directory, and held open
  // for an extractor in kivo itself.
  const std::filesystem::path& dir() const { return dir_; }
  int dir_fd() const { return dir_fd_; }

  // Moves what the extractor wrote at `written` (a path in the private
  // directory, '/' between its parts; empty: the one regular file it wrote,
  // wherever it stands) to `path` in the target. A directory member needs
  // nothing written: its directories are made in the target.
  LandingOutcome Land(std::string_view written, const LandingPath& path);

  // Removes the private directory and everything left in it (links are
  // removed, never followed); fails, saying what stayed and why, when
  // something did.
  Result<void> Remove();

 private:
  Landing(const TargetDirectory& target, std::string name, int fd);
  const TargetDirectory& target_;
  std::string name_;  // of the private directory in the target
  std::filesystem::path dir_;
  int dir_fd_ = -1;
  TemporaryPath crash_removes_;  // the private directory, should kivo die on a signal meanwhile
};

// Where an extractor's file stands in its directory dir_fd: at `written` (a
// regular file reached through real directories), or when written is "" the
// one regular file anywhere below; its path relative to dir_fd ('/' between
// its parts), or why there is none (no_such_file_or_directory when the
// extractor wrote none).
Result<std::string> LocateWritten(int dir_fd, std::string_view written);

// Removes the directory `name` in the directory parent_fd and everything in
// it, never following a link, holding two descriptors at any depth; fails,
// saying what stayed and why, when something did.
Result<void> RemoveTree(int parent_fd, const std::string& name);

}  // namespace kivo
