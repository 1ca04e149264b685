/*
 * Moves files that an extractor wrote into a private directory to their places in a target
 * directory. A member's name is first split and checked by ParseLandingPath; Landing::Make creates
 * the private directory inside the target, so that landing is a rename and not a copy. Land then
 * finds the written file, enters or makes the member's directories and renames the file into the
 * last one. What already stands at a place is classified by TargetDirectory::Look, and MayLand
 * turns that into leave or a reason. Paths are walked one part at a time from open descriptors,
 * and Remove clears the private directory at the end.
 */
#include "host/landing.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "host/dos_fs_impl.h"

namespace kivo {
namespace {

constexpr size_t kMaxPart = 255;    // NAME_MAX
constexpr size_t kMaxPath = 4095;   // PATH_MAX less its terminating zero
constexpr int kMakeTries = 100;     // private directory names tried before giving up

// What failed, with the host's reason: "cannot open the directory: Permission denied".
Failure Why(const std::string& what, int error) {
  return Failure(dosfs::Errno(error), what + ": " + std::strerror(error));
}
// The same with errno, read before anything else can change it.
Failure WhyErrno(const char* what) {
  const int error = errno;
  return Why(what, error);
}
// Why the extractor's file is not there: it wrote none.
Failure NoFileWritten() {
  return Failure(dosfs::Errc(std::errc::no_such_file_or_directory), "the extractor wrote no file for it");
}

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  // A negative number stands for no descriptor, so the result of a failed open can be stored here
  // and tested with get().
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int get() const { return fd_; }
  // Hands the descriptor to the caller, who must close it; the destructor then has nothing to do.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A directory reached from a base descriptor: the base itself (borrowed,
// so no descriptor is made for it) or a directory opened below it (owned).
class DirAt {
 public:
  // The base is never closed here, so its owner must keep it open for as long as this object is
  // used.
  explicit DirAt(int base) : fd_(base) {}
  int get() const { return fd_; }
  // Closes the directory owned before. The next one must therefore be open already, as it is when
  // it was opened relative to get().
  void Enter(Fd next) {
    owned_ = std::move(next);
    fd_ = owned_.get();
  }

 private:
  Fd owned_;
  int fd_;
};

// O_NOFOLLOW guards only the last name of a path, so name has to be a single part; callers walk
// longer paths one call at a time.
int OpenDirAt(int dir_fd, const char* name) {
  return ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Bytes from 0x80 to 0x9F count only after 0xC2, because they are also ordinary continuation
// bytes: C2 9B is a control and is refused, while C3 80 (a capital A with grave) passes.
bool HasControl(std::string_view path) {
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<uint8_t>(path[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // The C1 controls in UTF-8 (U+0080 to U+009F): some terminals act on them.
    if (c == 0xC2 && i + 1 < path.size() && static_cast<uint8_t>(path[i + 1]) >= 0x80 &&
        static_cast<uint8_t>(path[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// The directory `part` in dir_fd, made when missing; or why there is none.
Result<Fd> EnterOrMake(int dir_fd, const std::string& part) {
  // The first pass may find nothing and make the directory; the second looks at what really stands
  // there, since another process may have made something else under the name. If it is gone again
  // by then, the loop ends and the member is refused.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st {};
    if (::fstatat(dir_fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return WhyErrno("cannot look at its directory");
      if (::mkdirat(dir_fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
        return WhyErrno("cannot make its directory");
      }
      continue;  // made (or made meanwhile): look again
    }
    // MayLand refuses these two standings whatever its second argument, so failure() is there to
    // take, and the wording is the same as after a Look.
    if (S_ISLNK(st.st_mode)) return MayLand(Standing::kLinkOnTheWay, false).failure();
    if (!S_ISDIR(st.st_mode)) return MayLand(Standing::kFileOnTheWay, false).failure();
    Fd fd(OpenDirAt(dir_fd, part.c_str()));
    if (fd.get() < 0) {
      const int error = errno;
      // The look above saw a directory, so either error means that the entry was exchanged before
      // the open.
      if (error == ELOOP || error == ENOTDIR) return MayLand(Standing::kLinkOnTheWay, false).failure();
      return Why("cannot open its directory", error);
    }
    return fd;
  }
  return Failure("its directory keeps changing");
}

// The path's directories (all of its parts for a directory member, all but
// the last otherwise), entered or made from dir_fd.
Result<DirAt> MakeDirs(int dir_fd, const LandingPath& path) {
  DirAt at(dir_fd);
  // "a/b/c.txt" gives 2, for a and b; the directory member "a/b/" also gives 2, being all of its
  // parts. There must be at least one part, or the subtraction would wrap around; ParseLandingPath
  // sees to that.
  const size_t dirs = path.directory ? path.parts.size() : path.parts.size() - 1;
  for (size_t i = 0; i < dirs; ++i) {
    Result<Fd> next = EnterOrMake(at.get(), path.parts[i]);
    if (!next) return next.failure();
    at.Enter(*std::move(next));
  }
  return at;
}

// Where the extractor's file stands: its directory and its name.
struct Found {
  DirAt dir;
  std::string name;
  std::string relative;  // from the private directory
};

// The file the extractor wrote at `written`, a regular file reached through
// real directories; or why there is none.
Result<Found> FindWritten(int private_fd, std::string_view written) {
  // Splits at each '/': "out/a.txt" becomes "out" and "a.txt". An empty part, as in "out//a.txt",
  // cannot be opened or looked up, and so ends as no file written.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= written.size()) {
    size_t end = written.find('/', start);
    if (end == std::string_view::npos) end = written.size();
    parts.emplace_back(written.substr(start, end - start));
    start = end + 1;
  }
  DirAt at(private_fd);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    Fd next(OpenDirAt(at.get(), parts[i].c_str()));
    if (next.get() < 0) return errno == ENOENT ? NoFileWritten() : Failure("the extractor wrote it below a link");
    at.Enter(std::move(next));
  }
  struct stat st {};
  if (::fstatat(at.get(), parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return NoFileWritten();
  if (S_ISLNK(st.st_mode)) return Failure("the extractor wrote a link, not a file");
  if (!S_ISREG(st.st_mode)) return Failure("the extractor wrote something that is not a file");
  return Found{std::move(at), parts.back(), std::string(written)};
}

// The one regular file anywhere below the private directory. Walks with two
// descriptors at any depth, as RemoveTree does, and stops at the second file.
Result<Found> FindOnly(int private_fd) {
  // A depth-first walk without recursion. pending always has one level more than names, because
  // the private directory itself has no name here; the two grow and shrink together, and `at` is
  // the directory of the last level.
  std::vector<std::vector<std::string>> pending;  // per level: the subdirectories not yet visited
  std::vector<std::string> names;                 // the path from the private directory to `at`
  std::optional<Found> found;
  bool link_seen = false, other_seen = false;
  Fd at(::fcntl(private_fd, F_DUPFD_CLOEXEC, 0));
  pending.emplace_back();
  bool read_level = true;
  while (true) {
    if (read_level) {
      // closedir closes the descriptor given to fdopendir, so the listing gets a duplicate and
      // `at` stays open for the lookups and the way down.
      const int copy = ::fcntl(at.get(), F_DUPFD_CLOEXEC, 0);
      DIR* d = copy >= 0 ? ::fdopendir(copy) : nullptr;
      if (!d) {
        if (copy >= 0) ::close(copy);
        return Failure("cannot read what the extractor wrote");
      }
      while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // An entry that cannot be looked at, for one because it has just vanished, is passed over.
        if (::fstatat(at.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
          pending.back().push_back(name);
        } else if (S_ISREG(st.st_mode)) {
          if (found) {
            ::closedir(d);
            return Failure("the extractor wrote more than one file for it");
          }
          std::string relative;
          for (const auto& n : names) relative += n + "/";
          // The result needs a descriptor of its own, because `at` moves on as the walk continues.
          DirAt here(-1);
          here.Enter(Fd(::fcntl(at.get(), F_DUPFD_CLOEXEC, 0)));
          // With names holding "a" and "b", the file "c.txt" gets the relative path "a/b/c.txt".
          found = Found{std::move(here), name, relative + name};
        } else if (S_ISLNK(st.st_mode)) {
          link_seen = true;
        } else {
          other_seen = true;
        }
      }
      ::closedir(d);
    }
    // Goes down into one remaining subdirectory, taken off the list first so that it is not
    // visited twice. Which one comes first makes no difference, as the walk goes on until none is
    // left or a second file turns up.
    if (!pending.back().empty()) {
      const std::string next_name = pending.back().back();
      pending.back().pop_back();
      Fd next(OpenDirAt(at.get(), next_name.c_str()));
      if (next.get() < 0) continue;  // not a directory any more, or not readable: nothing of ours there
      at = std::move(next);
      names.push_back(next_name);
      pending.emplace_back();
      read_level = true;
      continue;
    }
    pending.pop_back();
    if (pending.empty()) break;
    Fd up(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (up.get() < 0) return Failure("cannot read what the extractor wrote");
    at = std::move(up);
    names.pop_back();
    // The level above was listed on the way down. Listing it again would bring back its finished
    // subdirectories and count its file a second time.
    read_level = false;
  }
  // A single regular file is enough, even with links or other entries beside it; those only decide
  // the reason when there is no file.
  if (found) return std::move(*found);
  if (link_seen) return Failure("the extractor wrote a link, not a file");
  if (other_seen) return Failure("the extractor wrote something that is not a file");
  return NoFileWritten();
}

std::string RandomName() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded once for each thread, so threads share no generator state and need no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name = ".kivo-";
  // The divisor leaves out the terminating zero of kChars: 63 - 1 = 62 characters to choose from.
  for (int i = 0; i < 10; ++i) name += kChars[random() % (sizeof kChars - 1)];
  return name;
}

}  // namespace

// On success there is at least one part, and no part is empty, "." or "..". MakeDirs and Land rely
// on this when they take the last part as the member's own name.
Result<LandingPath> ParseLandingPath(std::string_view path) {
  if (path.empty()) return Failure("it has no name");
  if (path.front() == '/') return Failure("its name leaves the directory");
  if (HasControl(path)) return Failure("its name holds control characters");
  LandingPath parsed;
  // Only one slash is taken off: "a/" is the directory a, while "a//" leaves "a/" and is refused
  // for its empty part.
  if (path.back() == '/') {
    parsed.directory = true;
    path.remove_suffix(1);
  }
  // These two faults are noted and reported after the loop, so that a ".." further on takes
  // precedence: "a//../b" is refused for leaving the directory, not for its empty part.
  bool empty_part = false, too_long = path.size() > kMaxPath;
  size_t start = 0;
  while (true) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return Failure("its name leaves the directory");
    if (part.empty() || part == ".") empty_part = true;
    if (part.size() > kMaxPart) too_long = true;
    parsed.parts.emplace_back(part);
    // A slash at the very end does not stop the loop here; one more pass adds the empty part
    // behind it.
    if (end == path.size()) break;
    start = end + 1;
  }
  if (empty_part) return Failure("its name has an empty part");
  if (too_long) return Failure("its name is too long for the host");
  return parsed;
}

// Only three cases pass: a free place for either kind of member, a replaceable file for a file,
// and an existing directory for a directory. All others give the reason shown for the member.
Result<void> MayLand(Standing standing, bool directory_member) {
  switch (standing) {
    case Standing::kNothing: return {};
    case Standing::kFile:
      if (!directory_member) return {};
      return Failure("a file of that name is in the way");
    case Standing::kReadOnly:
      return Failure(directory_member ? "a file of that name is in the way" : "the file there is read-only");
    case Standing::kBeingRead:
      return Failure(directory_member ? "a file of that name is in the way" : "it is the archive being read");
    case Standing::kDirectory:
      if (directory_member) return {};
      return Failure("a directory of that name is in the way");
    case Standing::kLink: return Failure("a link of that name is in the way");
    case Standing::kOther: return Failure("something that is not a file is in the way");
    case Standing::kLinkOnTheWay: return Failure("a link stands on its way");
    case Standing::kFileOnTheWay: return Failure("a file stands where its directory goes");
    case Standing::kUnreadable: return Failure("its directory cannot be opened");
  }
  // Reached only with a value that no case names.
  return Failure("it cannot land");
}

// stat follows links, so a file named through a link yields the identity of the file itself, which
// is what Look compares with.
std::optional<FileId> IdentityOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

Result<TargetDirectory> TargetDirectory::Open(const std::filesystem::path& dir, std::optional<FileId> being_read) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    struct stat st {};
    // The open has failed already; this look only finds a better reason. Its errno was saved
    // first, because lstat may change it.
    if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return Failure(dosfs::Errno(why), "the directory is a link");
    return Why("cannot open the directory", why);
  }
  return TargetDirectory(dir, fd, being_read);
}

TargetDirectory::TargetDirectory(std::filesystem::path path, int fd, std::optional<FileId> being_read)
    : path_(std::move(path)), fd_(fd), being_read_(being_read), user_(std::make_unique<dosfs::UserIds>()) {}

TargetDirectory::~TargetDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

TargetDirectory::TargetDirectory(TargetDirectory&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), being_read_(other.being_read_), user_(std::move(other.user_)) {
  // Without this both objects would close the same descriptor.
  other.fd_ = -1;
}

TargetDirectory& TargetDirectory::operator=(TargetDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    being_read_ = other.being_read_;
    user_ = std::move(other.user_);
    other.fd_ = -1;
  }
  return *this;
}

// Tells what stands at the path at this moment and changes nothing. The answer can be out of date
// at once, so Land and MakeDirs still check while they act.
Standing TargetDirectory::Look(const LandingPath& path) const {
  DirAt at(fd_);
  for (size_t i = 0; i < path.parts.size(); ++i) {
    const bool last = i + 1 == path.parts.size();
    struct stat st {};
    if (::fstatat(at.get(), path.parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A part missing anywhere on the way leaves the place free: if "a" does not exist, neither
      // does "a/b.txt", and the directories can be made.
      return errno == ENOENT ? Standing::kNothing : Standing::kUnreadable;
    }
    if (last) {
      if (S_ISLNK(st.st_mode)) return Standing::kLink;
      if (S_ISDIR(st.st_mode)) return Standing::kDirectory;
      if (!S_ISREG(st.st_mode)) return Standing::kOther;
      // Compared by device and inode, so the archive is recognised under another name or hard link
      // too. This comes before the read-only test, so a read-only archive is still reported as the
      // one being read.
      if (being_read_ && *being_read_ == FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}) {
        return Standing::kBeingRead;
      }
      return user_->ReadOnly(st) ? Standing::kReadOnly : Standing::kFile;
    }
    if (S_ISLNK(st.st_mode)) return Standing::kLinkOnTheWay;
    if (!S_ISDIR(st.st_mode)) return Standing::kFileOnTheWay;
    Fd next(OpenDirAt(at.get(), path.parts[i].c_str()));
    if (next.get() < 0) return Standing::kUnreadable;
    at.Enter(std::move(next));
  }
  // Reached only for a path without parts.
  return Standing::kNothing;
}

LandingOutcome TargetDirectory::MakeDirectory(const LandingPath& path) const {
  LandingOutcome outcome;
  // Looking first means that a refused member leaves no new directories behind. MakeDirs checks
  // each part once more as it enters it.
  if (const Result<void> may = MayLand(Look(path), true); !may) {
    outcome.reason = may.failure().why();
    return outcome;
  }
  if (const Result<DirAt> made = MakeDirs(fd_, path); !made) {
    outcome.reason = made.failure().why();
    return outcome;
  }
  outcome.landed = true;
  return outcome;
}

Result<std::string> LocateWritten(int dir_fd, std::string_view written) {
  // An empty `written` means that the name is not known; then the private directory must hold
  // exactly one regular file. Land makes the same choice.
  Result<Found> found = written.empty() ? FindOnly(dir_fd) : FindWritten(dir_fd, written);
  if (!found) return found.failure();
  return found->relative;
}

// Takes over fd, which Remove closes. The later members are built from name_, not from the
// parameter, which has been moved from by then.
Landing::Landing(const TargetDirectory& target, std::string name, int fd)
    : target_(target), name_(std::move(name)), dir_(target.path() / name_), dir_fd_(fd),
      crash_removes_(target.fd(), name_) {}

Result<std::unique_ptr<Landing>> Landing::Make(const TargetDirectory& target) {
  for (int attempt = 0; attempt < kMakeTries; ++attempt) {
    const std::string name = RandomName();
    // mkdirat fails when anything, even a link, already has the name, so the directory is new
    // whenever this succeeds. Mode 0700 keeps other users out of half-written files.
    if (::mkdirat(target.fd(), name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return WhyErrno("cannot make a private directory");
    }
    const int fd = OpenDirAt(target.fd(), name.c_str());
    if (fd < 0) {
      // The reason is built before the unlinkat, which could change errno.
      Failure why = WhyErrno("cannot open the private directory");
      ::unlinkat(target.fd(), name.c_str(), AT_REMOVEDIR);
      return why;
    }
    return std::unique_ptr<Landing>(new Landing(target, name, fd));
  }
  return Failure("cannot find a free name for a private directory");
}

Landing::~Landing() {
  // A failure is dropped here; a caller who wants to know of it calls Remove first.
  if (dir_fd_ >= 0) (void)Remove();
}

LandingOutcome Landing::Land(std::string_view written, const LandingPath& path) {
  LandingOutcome outcome;
  if (path.directory) return target_.MakeDirectory(path);

  // The source is found before any directory is made in the target, so a member that the extractor
  // did not write leaves no empty directories.
  const Result<Found> source = written.empty() ? FindOnly(dir_fd_) : FindWritten(dir_fd_, written);
  if (!source) {
    outcome.reason = source.failure().why();
    return outcome;
  }
  const Found& from = *source;
  // Each directory on the way is checked as it is entered (made only where
  // missing, and so only where its member's place is free).
  const Result<DirAt> made = MakeDirs(target_.fd(), path);
  if (!made) {
    outcome.reason = made.failure().why();
    return outcome;
  }
  const DirAt& into = *made;
  const std::string& name = path.parts.back();

  // A free place takes the file only while it is free; whatever stands there
  // is looked at first, and only a replaceable file is replaced, by a rename,
  // which never writes into the file it replaces.
  bool noreplace = true;
  // Another pass is needed only when the rename met something (EEXIST) that was gone by the time
  // of the look. For an existing plain file, one pass does it all: EEXIST, then kFile, then the
  // replacing rename. Three vanishing entries in a row give up.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (noreplace) {
      if (::renameat2(from.dir.get(), from.name.c_str(), into.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
        outcome.landed = true;
        return outcome;
      }
      if (errno == EINVAL) {
        noreplace = false;  // a file system without it: the look below decides
      } else if (errno != EEXIST) {
        outcome.reason = WhyErrno("cannot move it into place").why();
        return outcome;
      }
    }
    const Standing now = target_.Look(path);
    if (const Result<void> may = MayLand(now, false); !may) {
      outcome.reason = may.failure().why();
      return outcome;
    }
    if (now == Standing::kNothing && noreplace) continue;  // gone meanwhile: the free place again
    if (::renameat(from.dir.get(), from.name.c_str(), into.get(), name.c_str()) != 0) {
      outcome.reason = WhyErrno("cannot move it into place").why();
      return outcome;
    }
    outcome.landed = true;
    // kNothing gets this far only on a file system without RENAME_NOREPLACE; nothing was replaced
    // then.
    outcome.replaced = now == Standing::kFile;
    return outcome;
  }
  outcome.reason = "its place keeps changing";
  return outcome;
}

// Can be called more than once: dir_fd_ is -1 after the first call, also when that one failed, and
// later calls, the destructor's among them, do nothing.
Result<void> Landing::Remove() {
  if (dir_fd_ < 0) return {};
  ::close(dir_fd_);
  dir_fd_ = -1;
  // Mostly everything has landed and the directory is empty.
  Result<void> removed;
  // AT_REMOVEDIR takes only an empty directory, so this fails harmlessly when files are left, and
  // the full walk follows.
  if (::unlinkat(target_.fd(), name_.c_str(), AT_REMOVEDIR) != 0) removed = RemoveTree(target_.fd(), name_);
  crash_removes_.Release();
  return removed;
}

// Works from the bottom up without recursion, holding open only the current directory. For d/x/y
// it enters d, x and y, removes y from x, lists x again, removes x from d, and at last removes d
// from parent_fd.
Result<void> RemoveTree(int parent_fd, const std::string& name) {
  struct Level {
    std::string name;  // in the directory above
    FileId id;
  };
  auto id_of = [](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FileId{};
    return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  };
  // Directories the extractor made without write or search permission are
  // ours: opened up before they are entered.
  auto enter = [](int dir_fd, const std::string& part) {
    int fd = OpenDirAt(dir_fd, part.c_str());
    if (fd < 0 && errno == EACCES) {
      ::fchmodat(dir_fd, part.c_str(), 0700, 0);
      fd = OpenDirAt(dir_fd, part.c_str());
    }
    struct stat st {};
    // Reading is enough to open a directory, but removing its entries takes write and search
    // permission too: one with mode 0500 opens, yet its files could not be unlinked until it is
    // 0700.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 0700) != 0700) ::fchmod(fd, 0700);
    return fd;
  };

  Fd at(enter(parent_fd, name));
  if (at.get() < 0) {
    const int error = errno;
    // A directory that is already gone counts as removed.
    if (error == ENOENT) return {};
    return Why("cannot open " + name, error);
  }
  // The way from the top to `at`, with each directory's identity noted on entry for the check on
  // the way back up.
  std::vector<Level> levels{{name, id_of(at.get())}};
  std::optional<Failure> problem;
  while (true) {
    std::string subdir;
    {
      // closedir closes this duplicate, not `at`. Coming back from a subdirectory, `at` was
      // freshly opened through "..", so the listing starts at the beginning again.
      const int copy = ::fcntl(at.get(), F_DUPFD_CLOEXEC, 0);
      DIR* d = copy >= 0 ? ::fdopendir(copy) : nullptr;
      if (!d) {
        const int error = errno;
        if (copy >= 0) ::close(copy);
        return Why("cannot read a directory to remove", error);
      }
      while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        struct stat st {};
        if (::fstatat(at.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // One subdirectory at a time: the listing stops here, and the directory is listed anew
        // once that one is gone.
        if (S_ISDIR(st.st_mode)) {
          subdir = entry;
          break;
        }
        // Only the first failure is kept, and the listing goes on, so the other files still go. A
        // link is removed itself, never its target.
        if (::unlinkat(at.get(), entry.c_str(), 0) != 0 && !problem) {
          const int error = errno;
          problem = Why("cannot remove " + entry, error);
        }
      }
      ::closedir(d);
    }
    // A directory with an entry left in it could not be removed, so the walk ends here.
    if (problem) return *problem;
    if (!subdir.empty()) {
      Fd next(enter(at.get(), subdir));
      if (next.get() < 0) {
        const int error = errno;
        return Why("cannot open " + subdir, error);
      }
      levels.push_back({subdir, id_of(next.get())});
      at = std::move(next);
      continue;
    }
    // This directory is empty now: remove it from the one above.
    const Level done = levels.back();
    // After this, levels.back() is the directory above, which the check below compares with.
    levels.pop_back();
    if (levels.empty()) {
      at.Reset();
      if (::unlinkat(parent_fd, done.name.c_str(), AT_REMOVEDIR) != 0) {
        const int error = errno;
        return Why("cannot remove " + done.name, error);
      }
      return {};
    }
    Fd up(::openat(at.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // If the directory was moved elsewhere meanwhile, ".." leads to a foreign directory, and going
    // on would delete its contents. Device and inode must match those noted on the way down.
    if (up.get() < 0 || !(id_of(up.get()) == levels.back().id)) return Failure("a directory to remove was moved");
    at = std::move(up);
    if (::unlinkat(at.get(), done.name.c_str(), AT_REMOVEDIR) != 0) {
      const int error = errno;
      return Why("cannot remove " + done.name, error);
    }
  }
}

}  // namespace kivo
