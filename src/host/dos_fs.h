// DOS drives, directories and 8.3 names over host directories.
//
// Drive X: is the host directory named by KIVO_DRIVE_X; with none set, C: is
// the start directory. A drive is a closed room: a link is followed only when
// its target lies inside the drive's host directory (and then stands for that
// target); a link out of the drive, a dangling or a looping one is not listed
// and nothing is read, written, created or deleted through it. Deleting a
// link to a file removes the link, never its target. Host names appear as 8.3 names (see dos_name.h); a DOS
// name resolves back to its host entry without regard to case, and so does a
// host name given as it stands (my.file.txt as well as MYFILE~1.TXT). Dot-files are
// hidden; sockets, devices and pipes are never listed; a file without a write
// permission for the user counts as read-only. ".." never climbs above a
// drive's root. The process's working directory follows the DOS current
// directory so that external programs start there.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/host_env.h"
#include "host/host_file.h"
#include "pure/result.h"

namespace kivo {

namespace dosattr {
inline constexpr uint8_t kReadOnly = 1, kHidden = 2, kSystem = 4, kVolume = 8, kDirectory = 16, kArchive = 32;
}

namespace doserr {
inline constexpr int kOk = 0, kFileNotFound = 2, kPathNotFound = 3, kNoMoreFiles = 18;
}

// Which host entry a listed entry was: its host name, inode and a time a
// later file cannot share (its birth time where the file system keeps one,
// else its change time, in nanoseconds). Aliases move when names come and
// go, and inodes are reused at once, even for a file re-created under the
// same name; together they name the file that was shown and no other.
struct HostIdentity {
  std::string name;
  uint64_t inode = 0;
  int64_t time = 0;
  bool operator==(const HostIdentity&) const = default;
};

// One entry found by a directory search.
struct DosEntry {
  std::string name;   // 8.3 name as DOS shows it, upper case: README.TXT, LONGFI~1.TXT
  uint32_t size = 0;  // size in bytes, 0xFFFFFFFF for larger files
  uint8_t attr = 0;   // dosattr bits
  HostIdentity host;  // the host entry, for RemoveFile
  // How name follows from the host name: 0 when it is the host name
  // upper-cased, else the number of the alias it is (dosname::AliasOf), so
  // a list of many entries need not keep the name itself.
  uint32_t alias = 0;
};

// Identity of a host directory, to notice a directory reached twice (links).
struct HostDirId {
  uint64_t device = 0, inode = 0;
  auto operator<=>(const HostDirId&) const = default;
};

class DosFileSystem;

// One directory of a drive held open, for walking a drive's directories in
// one pass: each directory is read once, relative to its parent's open
// descriptor, so the cost stays linear in the entries read at any depth.
class DosDirectory {
 public:
  // The root directory of a mapped drive; nothing when it cannot be opened.
  static std::optional<DosDirectory> OpenRoot(const DosFileSystem& fs, char drive);
  ~DosDirectory();
  DosDirectory(DosDirectory&&) noexcept;
  DosDirectory& operator=(DosDirectory&&) noexcept;

  HostDirId id() const;
  // The subdirectories a "*." search with the directory attribute finds
  // here, by the 8.3 names that search shows, in byte order of those names:
  // names without an extension, no hidden (dot) names, links only where they
  // lead inside the drive. The directory is read at the first call; stop,
  // when given, is asked as a large one is read, and ends the reading (no
  // subdirectories then) once it returns true.
  const std::vector<std::string>& Subdirectories(const std::function<bool()>& stop = {});
  // Opens subdirectory i of Subdirectories(); fails when it cannot be opened
  // or the user may not enter it.
  Result<DosDirectory> Open(size_t i) const;
  // Whether every name this directory can hold stays within the host's path
  // limit on the way the DOS layer reaches it by path, so that its files can
  // be listed, opened and handed to programs. Deeper directories cannot be.
  bool FilesReachable() const;

 private:
  struct State;
  explicit DosDirectory(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// One directory search with its own search record; searches do not disturb
// each other. The directory is read once, at First; the attributes and size of
// each entry are read as Next reaches it.
class DosSearch {
 public:
  explicit DosSearch(const DosFileSystem& fs);
  ~DosSearch();
  DosSearch(DosSearch&&) noexcept;
  DosSearch& operator=(DosSearch&&) noexcept;

  // Starts a search for pattern_path: a DOS path whose last part may hold * and ?
  // (matched the DOS way: "*." and "*" find names without an extension, "*.*"
  // finds all; see dos_name.h). Attributes:
  // 0 finds ordinary files (read-only ones too); adding kHidden, kSystem or
  // kDirectory finds those as well. Entries come in host listing order; "."
  // and ".." come first in a directory search below a root.
  // Returns 0 when an entry was found, 2 (no match), 3 (path not found),
  // 18 (no more files) or -1 for an empty path.
  int First(std::string_view pattern_path, uint8_t attributes);
  // Returns 0 when a further entry was found, 18 when none is left.
  int Next();
  // How many further entries Next would find, counted without handing them
  // out; the search is at its end afterwards. An entry whose listing tells
  // what it is is counted by that, without a look at the file; only links,
  // and entries the listing says nothing of, are looked at.
  size_t CountRest();
  // The entry found last. Pre: the last First or Next returned 0.
  const DosEntry& found() const { return found_; }

 private:
  struct State;
  const DosFileSystem* fs_;
  std::unique_ptr<State> state_;  // the open directory and the position in it
  DosEntry found_;
};

class DosFileSystem {
 public:
  // Maps the drives from the KIVO_DRIVE_A .. KIVO_DRIVE_Z variables, or C: to
  // start_dir when none is set. The current drive is the mapped drive whose
  // directory holds start_dir (the innermost), its current directory the path
  // below it; when no drive holds start_dir, the first mapped drive at its root.
  static DosFileSystem FromEnvironment(const HostEnv& env, const std::filesystem::path& start_dir);
  // Drives given directly (tests); the current drive is `current` at its root.
  DosFileSystem(std::map<char, std::filesystem::path> drives, char current);

  // Whether the drive letter (either case) is mapped to a host directory.
  bool IsMapped(char drive) const;
  // Host directory of a mapped drive (made absolute).
  std::optional<std::filesystem::path> DriveRoot(char drive) const;
  // Mapped drive letters in order.
  std::vector<char> Drives() const;

  // The current drive letter, "A".."Z".
  char CurrentDrive() const { return current_; }
  // Makes the drive named by the text's first character current (low five
  // bits minus one, so "c" and "C" are alike); an unmapped drive changes nothing.
  void SelectDrive(std::string_view drive);
  // Changes the current directory of the drive named in path (or the current
  // one): 0 on success, 1 on failure. ".." at a root stays at the root. For
  // the current drive the process's working directory follows.
  int ChangeDir(std::string_view path);
  // The current directory of a drive, "\" or "\DOS\UTIL" (8.3 names, upper case).
  std::string CurrentDir(char drive) const;
  // True when path names an existing directory that can be entered. Leaves
  // the current drive and directories as they were.
  bool IsDirectory(std::string_view path) const;
  // True when path names a regular file that can be opened for reading.
  bool FileExists(std::string_view path) const;

  // Host path of the existing entry a DOS path names (absolute, drive-relative
  // or relative to the current directory).
  std::optional<std::filesystem::path> Resolve(std::string_view dos_path) const;
  // The 8.3 name under which the entry a DOS path names is listed (the
  // path's last name may be a host name); nothing for a root or a path that
  // names nothing.
  std::optional<std::string> ListedName(std::string_view dos_path) const;
  // Identity of the host directory a DOS path names.
  std::optional<HostDirId> DirectoryId(std::string_view dos_path) const;
  // The canonical host path of a drive's root (no links left in it), "" for
  // an unmapped drive or a root that does not resolve.
  std::string CanonicalRoot(char drive) const;

  // File operations by DOS path. Create makes the file under the name given
  // when no entry resolves to it, and truncates the entry that does (refusing
  // directories and read-only files, as DOS does).
  Result<InputFile> OpenRead(std::string_view path) const;
  Result<OutputFile> Create(std::string_view path);
  // The host path an external program that opens files by path (following
  // links) may write the file a DOS path names at: the existing regular
  // file, or the target of a link to one inside the drive; else a new name
  // in the path's directory (the DOS name as given). Every entry is looked at
  // with lstat, never through a link: a link that dangles, loops or leads out
  // of the drive is refused (too_many_symbolic_link_levels, as O_NOFOLLOW
  // says it), and so is anything but a regular file (is_a_directory for a
  // directory, else NotRegularFile). Nothing is written here.
  Result<std::filesystem::path> WritePath(std::string_view path) const;
  // Deletes a regular file; refuses directories (is_a_directory) and
  // read-only files (permission_denied); no_such_file_or_directory when the
  // name no longer stands for a file. The name is resolved afresh, from a
  // fresh listing, at the moment of the call. Aliases are numbered over a
  // directory's current names, so deleting LONGFI~1.TXT turns LONGFI~2.TXT
  // into LONGFI~1.TXT: pass the entry's listed identity and the file shown is
  // deleted under whatever alias it has now; when its host name is gone or
  // now stands for another file (a new inode), nothing is deleted
  // (no_such_file_or_directory), and a directory under its name is refused.
  Result<void> RemoveFile(std::string_view path, const std::optional<HostIdentity>& listed = std::nullopt);
  // A drive's own file in its root (the tree file), by its DOS name, or by
  // default_name when the root lists none; never through a link. OpenRootFile
  // opens it only as a regular file (no_such_file_or_directory when there is
  // none, NotRegularFile() for a link, FIFO, device or directory).
  // ReplaceRootFile refuses the same kinds (and a read-only file) and gives a
  // new version that replaces it on Commit.
  Result<InputFile> OpenRootFile(char drive, std::string_view dos_name, std::string_view default_name) const;
  Result<ReplacementFile> ReplaceRootFile(char drive, std::string_view dos_name, std::string_view default_name);
  // Makes a directory under the name given; refuses a name already present.
  Result<void> MakeDir(std::string_view path);
  // Removes an empty directory; refuses a drive's root and any drive's current directory.
  Result<void> RemoveDir(std::string_view path);

 private:
  friend class DosSearch;
  friend class DosDirectory;
  struct Impl;
  std::map<char, std::filesystem::path> drives_;
  std::array<std::vector<std::string>, 26> cwd_;  // per drive: the 8.3 names below the root
  char current_ = 'C';
  std::shared_ptr<Impl> impl_;  // the user's ids, the alias table cache, the canonical roots
};

}  // namespace kivo
