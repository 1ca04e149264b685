/*
 * Maps host paths to flat file names and opens, replaces and removes files of those names in one
 * cache directory. FromEnvironment settles that directory; without one, Open and Replace fail with
 * "no such file" and Remove does nothing. The three operations open the directory anew through
 * DirFd and work relative to its descriptor, and Replace alone makes missing directories first.
 */
#include "host/user_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Names past this many bytes end in a hash instead (the temporary name of a
// replacement adds a dot, a process id and ".new" to it).
constexpr size_t kMaxName = 200;

std::error_code Errno(int e) { return std::error_code(e, std::generic_category()); }

class DirFd {
 public:
  explicit DirFd(const fs::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~DirFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool Plain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : text) {
    // The cast keeps bytes from 0x80 up from being sign-extended, so the hash, and the file name
    // built from it, is the same whether char is signed or not.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Makes dir and every missing directory above it, mode 700.
Result<void> MakeDirs(const fs::path& dir) {
  struct stat st{};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Failure(Errno(ENOTDIR));
  }
  // The second test ends the climb at the root, whose parent_path is the root itself.
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (Result<void> above = MakeDirs(dir.parent_path()); !above) return above;
  }
  // Another process may have made the directory since the stat above, so EEXIST counts as success.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Failure(Errno(errno));
  return {};
}

}  // namespace

UserCache UserCache::FromEnvironment(const HostEnv& env) {
  const std::optional<std::string> xdg = env.Get("XDG_CACHE_HOME");
  if (xdg && !xdg->empty() && xdg->front() == '/') return UserCache(fs::path(*xdg) / "kivo");
  const std::optional<std::string> home = env.Get("HOME");
  if (home && !home->empty() && home->front() == '/') return UserCache(fs::path(*home) / ".cache" / "kivo");
  return UserCache();
}

std::string UserCache::FileNameFor(std::string_view host_path, std::string_view suffix) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : host_path) {
    const auto u = static_cast<unsigned char>(c);
    if (Plain(u)) {
      name += c;
    } else {
      name += '%';
      name += kHex[u >> 4];
      name += kHex[u & 15];
    }
  }
  // The 17 bytes set aside are "~" and 16 hex digits: a 5-byte suffix gives keep = 178, and 178 +
  // 17 + 5 is 200. A "%" in the path is itself written %25, so one near the cut starts an escape;
  // a cut just after "%2" moves back two bytes.
  if (name.size() + suffix.size() > kMaxName) {
    // Cut before a %XX so the kept part still reads as the path's start.
    size_t keep = kMaxName - suffix.size() - 17;
    while (keep > 0 && name.size() > keep && (name[keep - 1] == '%' || (keep >= 2 && name[keep - 2] == '%'))) --keep;
    name.resize(keep);
    char hash[18];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(host_path)));
    name += hash;
  }
  name += suffix;
  return name;
}

Result<InputFile> UserCache::Open(const std::string& name) const {
  if (!dir_) return Failure(std::make_error_code(std::errc::no_such_file_or_directory));
  const DirFd dir(*dir_);
  if (!dir.ok()) return Failure(Errno(errno));
  return InputFile::OpenAt(dir.get(), name.c_str());
}

Result<ReplacementFile> UserCache::Replace(const std::string& name) const {
  if (!dir_) return Failure(std::make_error_code(std::errc::no_such_file_or_directory));
  if (Result<void> made = MakeDirs(*dir_); !made) return made.failure();
  const DirFd dir(*dir_);
  if (!dir.ok()) return Failure(Errno(errno));
  // The new file is renamed over whatever stands under the name: a link
  // there is replaced, never written through.
  return ReplacementFile::Create(dir.get(), name);
}

void UserCache::Remove(const std::string& name) const {
  if (!dir_) return;
  const DirFd dir(*dir_);
  struct stat st{};
  // A directory under that name is left alone, and errors go unreported.
  if (dir.ok() && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
    ::unlinkat(dir.get(), name.c_str(), 0);
}

}  // namespace kivo
