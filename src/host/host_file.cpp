/*
 * Opens host files and judges them by fstat on the open descriptor, so a name that changes in
 * between cannot mislead the check. Both ways to open an InputFile share one check, and an
 * OutputFile is emptied only after its own. Each object owns its descriptor; -1 means none and is
 * what a move or a close leaves behind. A ReplacementFile wraps an OutputFile under a temporary
 * name: callers write through file() and then call Commit, or the destructor discards it all.
 */
#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kivo {
namespace {

// A category of its own keeps this error distinct from every errno value.
class NotRegularCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "kivo.host_file"; }
  std::string message(int) const override { return "not a regular file"; }
};

std::error_code Errno(int e) { return std::error_code(e, std::generic_category()); }

// Checks an open descriptor for a regular file; closes it otherwise.
Result<InputFile> CheckedInput(int fd, auto make) {
  if (fd < 0) {
    // O_NOFOLLOW meeting a link.
    return Failure(errno == ELOOP ? NotRegularFile() : Errno(errno));
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = errno;
    ::close(fd);
    return Failure(S_ISREG(st.st_mode) ? Errno(e) : S_ISDIR(st.st_mode) ? Errno(EISDIR) : NotRegularFile());
  }
  // Non-blocking matters only for the open itself; reads of a regular file never wait on anyone.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return make(fd, static_cast<uint64_t>(st.st_size));
}

}  // namespace

int AtCurrentDir() { return AT_FDCWD; }

std::error_code NotRegularFile() {
  // An error_code points to its category and categories compare by address, so one instance has to
  // outlive them all.
  static const NotRegularCategory category;
  // The value must not be 0, which an error_code takes for success.
  return std::error_code(1, category);
}

Result<InputFile> InputFile::Open(const std::filesystem::path& path) {
  // O_NONBLOCK lets a FIFO without a writer open at once, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return CheckedInput(fd, [](int f, uint64_t size) { return InputFile(f, size); });
}

Result<InputFile> InputFile::OpenAt(int dir_fd, const char* name) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  return CheckedInput(fd, [](int f, uint64_t size) { return InputFile(f, size); });
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Repeats short reads until out is full; the end of the file and a read error both stop it with
// the bytes read so far.
size_t InputFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::string InputFile::ReadAll() const {
  std::string out;
  uint8_t buf[65536];
  uint64_t offset = 0;
  // Goes by what the reads return, not by size_: 70000 bytes come as 65536, then 4464, then 0.
  for (;;) {
    const size_t n = ReadAt(offset, buf);
    if (n == 0) break;
    out.append(reinterpret_cast<const char*>(buf), n);
    offset += n;
  }
  return out;
}

Result<OutputFile> OutputFile::CreateAt(int dir_fd, const char* name) {
  // No O_TRUNC yet: a FIFO or device must not be touched before it is known to be a file.
  const int fd = ::openat(dir_fd, name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666);
  // ENXIO is what a FIFO without a reader gives to a non-blocking open for writing.
  if (fd < 0) return Failure(errno == ELOOP || errno == ENXIO ? NotRegularFile() : Errno(errno));
  struct stat st{};
  // The order counts: ftruncate runs only after fstat has shown a regular file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    const int e = errno;
    ::close(fd);
    return Failure(S_ISREG(st.st_mode) ? Errno(e) : NotRegularFile());
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return OutputFile(fd);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0 || error_) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno; counting it as a full disk ends the loop.
      error_ = n < 0 ? Errno(errno) : Errno(ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

Result<void> OutputFile::Close() {
  // fd_ is -1 before the result is known, so the destructor cannot close it again. An earlier
  // write error wins over that of the close.
  if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0 && !error_) error_ = Errno(errno);
  if (error_) return Failure(error_);
  return {};
}

// ---- ReplacementFile ----

Result<ReplacementFile> ReplacementFile::Create(int dir_fd, std::string name) {
  const int dir = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (dir < 0) return Failure(Errno(errno));
  // A dot name: hidden from every listing while it is written.
  std::string temp = "." + name + "." + std::to_string(::getpid()) + ".new";
  int fd = -1;
  // The second try is for a name freed by the unlink below; O_EXCL ensures that the file is new.
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // A leftover of an earlier run that died: removed (a link goes itself, never its target).
    if (fd < 0 && errno == EEXIST) ::unlinkat(dir, temp.c_str(), 0);
  }
  if (fd < 0) {
    const int e = errno;
    ::close(dir);
    return Failure(Errno(e));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return ReplacementFile(dir, std::move(name), std::move(temp), OutputFile(fd));
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : dir_fd_(std::exchange(other.dir_fd_, -1)),
      name_(std::move(other.name_)),
      temp_(std::move(other.temp_)),
      file_(std::move(other.file_)),
      crash_removes_(std::move(other.crash_removes_)) {}

ReplacementFile::~ReplacementFile() { Discard(); }

void ReplacementFile::Discard() {
  // -1 marks an object moved from, committed or discarded: nothing is left to remove.
  if (dir_fd_ < 0) return;
  crash_removes_.Release();
  (void)file_.Close();
  ::unlinkat(dir_fd_, temp_.c_str(), 0);
  ::close(std::exchange(dir_fd_, -1));
}

Result<void> ReplacementFile::Commit() {
  if (dir_fd_ < 0) return Failure(Errno(EBADF));
  std::error_code e = file_.error();
  // The data must reach the disk before the rename, or a power cut could leave the real name on
  // unfinished contents.
  if (!e && file_.fd_ >= 0 && ::fsync(file_.fd_) != 0) e = Errno(errno);
  if (!file_.Close() && !e) e = file_.error();
  if (!e) {
    crash_removes_.Release();  // from here on the name is the real file's
    if (::renameat(dir_fd_, temp_.c_str(), dir_fd_, name_.c_str()) != 0) e = Errno(errno);
  }
  if (e) {
    Discard();
    return Failure(e);
  }
  ::close(std::exchange(dir_fd_, -1));
  return {};
}

}  // namespace kivo
