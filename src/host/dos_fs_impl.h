// The parts of DosFileSystem the host library shares among its files: open
// descriptors, the user's identity, the cache of alias tables and the walk
// from a DOS path to its host entry, which keeps every path inside its drive.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/dos_fs.h"
#include "host/dos_fs_table.h"

namespace kivo {
namespace dosfs {

// A file descriptor closed on destruction.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

inline Fd OpenDir(const std::filesystem::path& path) {
  return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

inline std::error_code Errno(int e) { return std::error_code(e, std::generic_category()); }
inline std::error_code Errc(std::errc e) { return std::make_error_code(e); }

inline int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// The time that tells a file from a later one under the same name and inode:
// its birth time where the file system keeps one, else its change time.
int64_t IdentityTime(const struct statx& st);
// statx of a directory entry, not following a link.
bool StatEntry(int dir_fd, const char* name, struct statx& st);

// The user's identity, for the read-only rule.
class UserIds {
 public:
  UserIds();
  // Read-only: no write permission for the user's class (owner bits for the
  // owner and for root, else group, else other), so mode 444 is read-only even for root.
  bool ReadOnly(mode_t mode, uid_t uid, gid_t gid) const;
  bool ReadOnly(const struct stat& st) const { return ReadOnly(st.st_mode, st.st_uid, st.st_gid); }
  // Whether the user may enter a directory of this stat: its search bit for
  // the user's class; root enters every directory. (Access lists are not
  // consulted: this saves the scan a system call per directory.)
  bool CanEnter(const struct stat& st) const;

 private:
  uid_t euid_;
  gid_t egid_;
  std::vector<gid_t> groups_;
};

// Alias tables of recently read directories. A cached table is used while
// its directory keeps the same inode and modification time. Host timestamps
// are coarse (a clock tick, or a second on some file systems), so a change
// right after a listing could keep the time the listing saw; a table is
// therefore kept only when the directory's time lies safely before the
// moment the listing began.
class AliasCache {
 public:
  static constexpr size_t kMaxSlots = 64;
  // The most entries the cache holds together; a single larger table is
  // kept alone.
  static constexpr size_t kMaxCachedEntries = 300'000;
  // A table of more entries is let go by a search that reads it through:
  // the listing made from it holds what the user sees, and a table beside
  // it would cost as much again.
  static constexpr size_t kMaxKeptAfterListing = 65'536;

  // The alias table of the directory open as dir_fd, whose stat is st.
  std::shared_ptr<const DirTable> Table(int dir_fd, const struct stat& st, bool use_cache);
  // The same for a directory by host path (opened only when not cached).
  std::shared_ptr<const DirTable> Table(const std::filesystem::path& dir, const struct stat& st, bool use_cache);
  // Drops the table of a directory about to change.
  void Forget(const struct stat& st) { Forget(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)); }

 private:
  struct Slot {
    uint64_t device = 0, inode = 0;
    int64_t mtime = 0;
    std::shared_ptr<const DirTable> table;
    uint64_t last_use = 0;
  };
  std::shared_ptr<const DirTable> Cached(const struct stat& st);
  void Store(Slot slot);
  void Forget(uint64_t device, uint64_t inode);

  std::vector<Slot> slots_;
  uint64_t uses_ = 0;
};

}  // namespace dosfs

struct DosFileSystem::Impl {
  dosfs::UserIds user;
  dosfs::AliasCache cache;
  // Per drive: the canonical host path of its root, "" for an unmapped drive
  // or a root that does not resolve. Links are followed only into these.
  std::array<std::string, 26> roots;

  // A host entry reached from a DOS path. Every name on the way was looked up
  // in its directory's alias table; a link was followed only when it leads
  // inside the drive, and then host is the canonical path of its target.
  struct Located {
    std::filesystem::path host;
    struct stat st {};
    std::vector<std::string> dos_names;  // the 8.3 names of the path below the root
    bool link = false;                   // the last name is a link (followed into the drive)
  };

  // Where a link leads, as a canonical host path, when that lies inside the
  // drive; nothing for a link out of the drive, a dangling or a looping one.
  std::optional<std::string> LinkTarget(int drive, const std::string& link_path) const;

  // Walks the names below a drive's root to their host entry; every name but
  // the last must be a directory. Nothing when a name is not there, leads out
  // of the drive, or the entry is neither a directory nor a regular file.
  static std::optional<Located> Walk(const DosFileSystem& dfs, int drive, const std::vector<std::string>& parts,
                                     bool use_cache);

  // The drive index and the names below its root that a DOS path stands for.
  struct Target {
    int drive = -1;
    std::vector<std::string> parts;
  };
  static std::optional<Target> Aim(const DosFileSystem& dfs, std::string_view text);
  static std::optional<Located> Locate(const DosFileSystem& dfs, std::string_view text, bool use_cache = true);

  // The parent directory of a path's last name, and that name; nothing when
  // the path names a root or the parent is not a directory.
  struct ParentAndName {
    Located parent;
    std::string name;
  };
  static std::optional<ParentAndName> LocateParent(const DosFileSystem& dfs, std::string_view text,
                                                   bool use_cache = true);

  // Makes the process's working directory the current directory of the
  // current drive, falling back to the drive's root.
  static void FollowCurrentDir(DosFileSystem& dfs);
};

}  // namespace kivo
