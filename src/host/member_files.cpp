/*
 * Writes files and directories below one directory held open as root_, walking down from it one
 * path part at a time. BeginFile creates a file and remembers its descriptor and its directory's,
 * Write appends to it, and EndFile closes it and keeps or unlinks it, so a single file is in
 * progress at a time. made_ holds the paths created here and decides whether a file already there
 * may be replaced or removed.
 */
#include "host/member_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kivo {
namespace {

// The default argument reads errno at the call, so code that closes something first saves the
// value and passes it in.
std::error_code Errno(int e = errno) { return std::error_code(e, std::generic_category()); }

std::string Joined(std::span<const std::string> parts) {
  std::string path;
  for (const auto& part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

// One plain name: not empty, no "/", not "." or "..".
bool PlainName(const std::string& part) { return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos; }

}  // namespace

Result<MemberFiles> MemberFiles::Open(int dir_fd) {
  const int root = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (root < 0) return Failure(Errno());
  return MemberFiles(root);
}

Result<MemberFiles> MemberFiles::OpenDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Failure(Errno());
  return MemberFiles(fd);
}

// The source is left with -1 descriptors, so its destructor neither closes them nor unlinks the
// file now in progress here.
MemberFiles::MemberFiles(MemberFiles&& other) noexcept
    : root_(std::exchange(other.root_, -1)),
      file_(std::exchange(other.file_, -1)),
      file_dir_(std::exchange(other.file_dir_, -1)),
      file_name_(std::move(other.file_name_)),
      file_path_(std::move(other.file_path_)),
      made_(std::move(other.made_)) {}

MemberFiles::~MemberFiles() {
  if (file_ >= 0) (void)EndFile(false, std::nullopt);
  if (root_ >= 0) ::close(root_);
}

// Starts from a duplicate of root_, so each directory can be closed once the next is open; even
// with no parts the caller gets a descriptor it must close.
Result<int> MemberFiles::OpenDirectories(std::span<const std::string> parts) const {
  int dir = ::fcntl(root_, F_DUPFD_CLOEXEC, 0);
  if (dir < 0) return Failure(Errno());
  for (const auto& part : parts) {
    if (!PlainName(part)) {
      ::close(dir);
      return Failure(std::make_error_code(std::errc::invalid_argument));
    }
    if (::mkdirat(dir, part.c_str(), 0777) != 0 && errno != EEXIST) {
      const int e = errno;
      ::close(dir);
      return Failure(Errno(e));
    }
    // Whatever stands there must be a directory itself, not a link to one.
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int e = errno;
    ::close(dir);
    // A link refused with ELOOP is reported like a plain file standing in the way.
    if (next < 0) return Failure(e == ELOOP ? std::make_error_code(std::errc::not_a_directory) : Errno(e));
    dir = next;
  }
  return dir;
}

Result<void> MemberFiles::MakeDirectory(const std::vector<std::string>& parts) {
  const Result<int> dir = OpenDirectories(parts);
  if (!dir) return dir.failure();
  ::close(*dir);
  return {};
}

Result<void> MemberFiles::BeginFile(const std::vector<std::string>& parts, bool executable) {
  if (file_ >= 0 || parts.empty() || !PlainName(parts.back()))
    return Failure(std::make_error_code(std::errc::invalid_argument));
  const Result<int> opened = OpenDirectories(std::span(parts).first(parts.size() - 1));
  if (!opened) return opened.failure();
  const int dir = *opened;
  const std::string path = Joined(parts);
  const mode_t mode = executable ? 0777 : 0666;
  // O_EXCL refuses whatever already has the name, so existing contents are never opened for
  // writing.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int fd = ::openat(dir, parts.back().c_str(), flags, mode);
  if (fd < 0 && errno == EEXIST && made_.count(path) != 0) {
    // A later member of the same name replaces the one this sink wrote.
    if (::unlinkat(dir, parts.back().c_str(), 0) == 0) fd = ::openat(dir, parts.back().c_str(), flags, mode);
  }
  if (fd < 0) {
    const int e = errno;
    ::close(dir);
    return Failure(Errno(e));
  }
  // The directory stays open with the file, so EndFile can unlink by name without walking the path
  // again.
  file_ = fd;
  file_dir_ = dir;
  file_name_ = parts.back();
  file_path_ = path;
  made_.insert(path);
  return {};
}

Result<void> MemberFiles::Write(std::string_view bytes) {
  if (file_ < 0) return Failure(std::make_error_code(std::errc::bad_file_descriptor));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a full disk; retrying it could loop forever. A short
    // one goes on: 6 of 10 bytes taken leaves 4 from offset 6.
    if (n <= 0) return Failure(n < 0 ? Errno() : Errno(ENOSPC));
    done += static_cast<size_t>(n);
  }
  return {};
}

Result<void> MemberFiles::EndFile(bool keep, std::optional<FileTime> modified) {
  if (file_ < 0) return Failure(std::make_error_code(std::errc::bad_file_descriptor));
  std::error_code error;
  if (keep && modified) {
    // UTIME_OMIT leaves the access time alone; only the modification time is set.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(modified->seconds), modified->nanoseconds}};
    (void)::futimens(file_, times);  // a time the host refuses leaves the file's own
  }
  // A failed close can report a delayed write error, so the file is then removed even when keep is
  // true.
  if (::close(std::exchange(file_, -1)) != 0) error = Errno();
  if (!keep || error) {
    (void)::unlinkat(file_dir_, file_name_.c_str(), 0);
    // Once forgotten, the path no longer entitles BeginFile to replace what stands there.
    made_.erase(file_path_);
  }
  ::close(std::exchange(file_dir_, -1));
  if (error) return Failure(error);
  return {};
}

}  // namespace kivo

namespace kivo {

void MemberFiles::RemoveFile(const std::vector<std::string>& parts) {
  const std::string path = Joined(parts);
  // The file in progress is left for EndFile to settle.
  if (parts.empty() || made_.count(path) == 0 || (file_ >= 0 && path == file_path_)) return;
  const Result<int> dir = OpenDirectories(std::span(parts).first(parts.size() - 1));
  if (!dir) return;
  if (::unlinkat(*dir, parts.back().c_str(), 0) == 0 || errno == ENOENT) made_.erase(path);
  ::close(*dir);
}

}  // namespace kivo
