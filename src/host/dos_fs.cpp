#include "host/dos_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <utility>

#include "pure/dos_name.h"
#include "pure/dos_path.h"

namespace kivo {

namespace fs = std::filesystem;

namespace {

// A directory's entries in listing order, with a lookup by DOS name. Host
// names sit one after another in a single buffer, each ending in a NUL;
// DOS names are held in the entries themselves.
class DirTable {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  struct Entry {
    uint64_t inode = 0;
    uint32_t host = 0;  // offset of the host name in names_
    uint16_t host_size = 0;
    unsigned char type = DT_UNKNOWN;  // from the listing; DT_UNKNOWN and DT_LNK need a stat
    dosname::ShortName dos;
  };

  size_t size() const { return entries_.size(); }
  std::string_view Host(size_t i) const { return {names_.data() + entries_[i].host, entries_[i].host_size}; }
  const char* HostCString(size_t i) const { return names_.data() + entries_[i].host; }
  std::string_view Dos(size_t i) const { return entries_[i].dos.view(); }
  uint64_t Inode(size_t i) const { return entries_[i].inode; }
  unsigned char Type(size_t i) const { return entries_[i].type; }

  // The entry whose DOS name is dos_name, compared without regard to case.
  size_t Find(std::string_view dos_name) const {
    const dosname::ShortName upper = dosname::UpperShortName(dos_name);
    if (upper.empty() || index_.empty()) return npos;
    const size_t mask = index_.size() - 1;
    for (size_t slot = dosname::HashShortName(upper.view()) & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
      const size_t i = index_[slot] - 1;
      if (Dos(i) == upper.view()) return i;
    }
    return npos;
  }
  // The entry whose host name is host.
  size_t FindHost(std::string_view host) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (Host(i) == host) return i;
    }
    return npos;
  }

  // Adds a listed entry; false when the names no longer fit 32-bit offsets.
  bool Add(std::string_view host, uint64_t inode, unsigned char type) {
    if (names_.size() + host.size() + 1 > UINT32_MAX) return false;
    entries_.push_back(Entry{inode, static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(host.size()), type, {}});
    names_.append(host);
    names_.push_back('\0');
    return true;
  }

  // Gives every entry its DOS name, drops those without one, and builds the lookup.
  void Finish() {
    std::vector<std::string_view> hosts;
    hosts.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) hosts.push_back(Host(i));
    const std::vector<dosname::ShortName> dos = dosname::AssignShortNames(hosts);
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (dos[i].empty()) continue;
      entries_[kept] = entries_[i];
      entries_[kept].dos = dos[i];
      ++kept;
    }
    entries_.resize(kept);
    entries_.shrink_to_fit();
    names_.shrink_to_fit();
    if (kept == 0) return;
    size_t capacity = 8;
    while (capacity < kept * 2) capacity <<= 1;
    index_.assign(capacity, 0);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < kept; ++i) {
      size_t slot = dosname::HashShortName(Dos(i)) & mask;
      while (index_[slot] != 0) slot = (slot + 1) & mask;
      index_[slot] = static_cast<uint32_t>(i + 1);
    }
  }

 private:
  std::string names_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> index_;  // open addressing: entry number + 1, 0 for a free slot
};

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

Fd OpenDir(const fs::path& path) { return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// Reads a directory in one pass. Sockets, pipes and devices are left out when
// the listing says what they are; everything else takes part in the aliases.
std::shared_ptr<DirTable> ReadTable(int dir_fd) {
  const int fd = ::dup(dir_fd);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return nullptr;
  }
  ::rewinddir(dir);
  auto table = std::make_shared<DirTable>();
  bool fits = true;
  while (const dirent* d = ::readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    if (d->d_type == DT_SOCK || d->d_type == DT_FIFO || d->d_type == DT_CHR || d->d_type == DT_BLK) continue;
    if (!table->Add(name, d->d_ino, d->d_type)) {
      fits = false;
      break;
    }
  }
  ::closedir(dir);
  if (!fits) return nullptr;
  table->Finish();
  return table;
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t NowNanoseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return Nanoseconds(t);
}

std::error_code Errno(int e) { return std::error_code(e, std::generic_category()); }
std::error_code Errc(std::errc e) { return std::make_error_code(e); }

int DriveIndex(char letter) {
  const char c = static_cast<char>(letter & ~0x20);
  return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

}  // namespace

// The process's identity (for the read-only rule) and the cache of alias tables.
struct DosFileSystem::Impl {
  uid_t euid = ::geteuid();
  gid_t egid = ::getegid();
  std::vector<gid_t> groups;

  // A cached table is used while its directory keeps the same inode and
  // modification time. Host timestamps are coarse (a clock tick, or a second
  // on some file systems), so a change right after a listing could keep the
  // time the listing saw; a table is therefore kept only when the directory's
  // time lies safely before the moment the listing began.
  struct Slot {
    uint64_t device = 0, inode = 0;
    int64_t mtime = 0;
    std::shared_ptr<const DirTable> table;
    uint64_t last_use = 0;
  };
  static constexpr size_t kMaxSlots = 64;
  static constexpr size_t kMaxCachedEntries = 300'000;
  std::vector<Slot> slots;
  uint64_t uses = 0;

  Impl() {
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
      groups.resize(static_cast<size_t>(n));
      groups.resize(static_cast<size_t>(std::max(0, ::getgroups(n, groups.data()))));
    }
  }

  // Read-only: no write permission for the user's class (owner bits for the
  // owner and for root, else group, else other), so mode 444 is read-only even for root.
  bool ReadOnly(mode_t mode, uid_t uid, gid_t gid) const {
    if (euid == 0 || uid == euid) return (mode & S_IWUSR) == 0;
    if (gid == egid || std::find(groups.begin(), groups.end(), gid) != groups.end()) return (mode & S_IWGRP) == 0;
    return (mode & S_IWOTH) == 0;
  }
  bool ReadOnly(const struct stat& st) const { return ReadOnly(st.st_mode, st.st_uid, st.st_gid); }

  // The alias table of the directory open as dir_fd, whose stat is st.
  std::shared_ptr<const DirTable> Table(int dir_fd, const struct stat& st, bool use_cache) {
    const auto device = static_cast<uint64_t>(st.st_dev), inode = static_cast<uint64_t>(st.st_ino);
    const int64_t mtime = Nanoseconds(st.st_mtim);
    if (use_cache) {
      for (Slot& slot : slots) {
        if (slot.device == device && slot.inode == inode && slot.mtime == mtime) {
          slot.last_use = ++uses;
          return slot.table;
        }
      }
    }
    const int64_t started = NowNanoseconds();
    std::shared_ptr<const DirTable> table = ReadTable(dir_fd);
    if (!table) return nullptr;
    // A time with nanoseconds comes from a fine-grained file system whose
    // stamps trail the clock by at most a tick; a whole second suggests a
    // file system that keeps seconds only (or two, for FAT).
    const int64_t margin = st.st_mtim.tv_nsec != 0 ? 50'000'000 : 2'000'000'000;
    if (use_cache && mtime + margin < started) Store(Slot{device, inode, mtime, table, ++uses});
    return table;
  }

  std::shared_ptr<const DirTable> Table(const fs::path& dir, const struct stat& st, bool use_cache) {
    if (use_cache) {
      for (Slot& slot : slots) {
        if (slot.device == static_cast<uint64_t>(st.st_dev) && slot.inode == static_cast<uint64_t>(st.st_ino) &&
            slot.mtime == Nanoseconds(st.st_mtim)) {
          slot.last_use = ++uses;
          return slot.table;
        }
      }
    }
    const Fd fd = OpenDir(dir);
    return fd.ok() ? Table(fd.get(), st, use_cache) : nullptr;
  }

  void Store(Slot slot) {
    Forget(slot.device, slot.inode);
    slots.push_back(std::move(slot));
    const auto cached = [&] {
      size_t n = 0;
      for (const Slot& s : slots) n += s.table->size();
      return n;
    };
    while (slots.size() > 1 && (slots.size() > kMaxSlots || cached() > kMaxCachedEntries)) {
      slots.erase(std::min_element(slots.begin(), slots.end(),
                                   [](const Slot& a, const Slot& b) { return a.last_use < b.last_use; }));
    }
  }

  void Forget(uint64_t device, uint64_t inode) {
    std::erase_if(slots, [&](const Slot& s) { return s.device == device && s.inode == inode; });
  }
  void Forget(const struct stat& st) { Forget(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)); }

  // A host entry reached from a DOS path.
  struct Located {
    fs::path host;
    struct stat st {};
    std::vector<std::string> dos_names;  // the 8.3 names of the path below the root
  };

  // Walks the names below a drive's root to their host entry, one stat per
  // name; every name but the last must be a directory. Nothing when a name is
  // not there or the entry is neither a directory nor a regular file.
  static std::optional<Located> Walk(const DosFileSystem& dfs, int drive, const std::vector<std::string>& parts,
                                     bool use_cache) {
    const auto root = dfs.drives_.find(static_cast<char>('A' + drive));
    if (root == dfs.drives_.end()) return std::nullopt;
    Located at;
    at.host = root->second;
    if (::stat(at.host.c_str(), &at.st) != 0 || !S_ISDIR(at.st.st_mode)) return std::nullopt;
    for (const std::string& part : parts) {
      if (!S_ISDIR(at.st.st_mode)) return std::nullopt;
      const auto table = dfs.impl_->Table(at.host, at.st, use_cache);
      const size_t entry = table ? table->Find(part) : DirTable::npos;
      if (entry == DirTable::npos) return std::nullopt;
      at.host /= table->Host(entry);
      at.dos_names.emplace_back(table->Dos(entry));
      if (::stat(at.host.c_str(), &at.st) != 0) return std::nullopt;
      if (!S_ISDIR(at.st.st_mode) && !S_ISREG(at.st.st_mode)) return std::nullopt;
    }
    return at;
  }

  // The drive index and the names below its root that a DOS path stands for.
  struct Target {
    int drive = -1;
    std::vector<std::string> parts;
  };
  static std::optional<Target> Aim(const DosFileSystem& dfs, std::string_view text) {
    if (text.empty()) return std::nullopt;
    const dospath::DosPath path = dospath::Parse(text);
    const int drive = DriveIndex(path.drive ? path.drive : dfs.current_);
    if (drive < 0 || !dfs.IsMapped(static_cast<char>('A' + drive))) return std::nullopt;
    return Target{drive, dospath::Apply(dfs.cwd_[static_cast<size_t>(drive)], path)};
  }

  static std::optional<Located> Locate(const DosFileSystem& dfs, std::string_view text, bool use_cache = true) {
    const auto target = Aim(dfs, text);
    return target ? Walk(dfs, target->drive, target->parts, use_cache) : std::nullopt;
  }

  // The parent directory of a path's last name, and that name; nothing when
  // the path names a root or the parent is not a directory.
  struct ParentAndName {
    Located parent;
    std::string name;
  };
  static std::optional<ParentAndName> LocateParent(const DosFileSystem& dfs, std::string_view text,
                                                   bool use_cache = true) {
    auto target = Aim(dfs, text);
    if (!target || target->parts.empty()) return std::nullopt;
    std::string name = std::move(target->parts.back());
    target->parts.pop_back();
    auto parent = Walk(dfs, target->drive, target->parts, use_cache);
    if (!parent || !S_ISDIR(parent->st.st_mode)) return std::nullopt;
    return ParentAndName{std::move(*parent), std::move(name)};
  }

  // Makes the process's working directory the current directory of the
  // current drive, falling back to the drive's root.
  static void FollowCurrentDir(DosFileSystem& dfs) {
    const int drive = DriveIndex(dfs.current_);
    if (drive < 0) return;
    auto& cwd = dfs.cwd_[static_cast<size_t>(drive)];
    if (auto at = Walk(dfs, drive, cwd, true); at && S_ISDIR(at->st.st_mode) && ::chdir(at->host.c_str()) == 0) {
      return;
    }
    cwd.clear();
    if (auto root = Walk(dfs, drive, cwd, true)) (void)::chdir(root->host.c_str());
  }
};

// ---- DosSearch ----

// What a search needs of an entry's stat.
struct EntryStat {
  bool ok = false;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  uint64_t size = 0;
};

struct DosSearch::State {
  Fd dir;
  std::shared_ptr<const DirTable> table;
  dosname::DosPattern pattern;
  uint8_t attributes = 0;
  std::vector<const char*> dots{};  // "." and ".." still to hand out, in order
  size_t next = 0;                // next entry of table
  const DosFileSystem::Impl* impl = nullptr;
  std::vector<EntryStat> stats{};  // per entry, valid below stats_end
  std::vector<bool> wanted{};      // per entry: passes the name, hidden and type tests
  size_t stats_end = 0;
  size_t batch = 512;

  bool Wanted(size_t i) const {
    if ((table->Host(i).front() == '.' && (attributes & dosattr::kHidden) == 0) ||
        (table->Type(i) == DT_DIR && (attributes & dosattr::kDirectory) == 0)) {
      return false;
    }
    return pattern.Matches(table->Dos(i));
  }

  // Stats the wanted entries of the next batch. A stat costs far more than
  // reading the entry's name, so a large batch is spread over a few threads,
  // all joined before returning; batches grow, so a caller that stops early
  // (the first thousand of a huge directory) pays for little more than it used.
  void StatAhead() {
    const size_t n = table->size();
    const size_t begin = stats_end, end = std::min(n, begin + batch);
    // 512, 512, 2048, 8192 ...: the file list's first 1,024 entries cost 1,024 stats.
    if (begin > 0) batch = std::min<size_t>(batch * 4, 32768);
    if (stats.size() < n) {
      stats.resize(n);
      wanted.resize(n);
    }
    for (size_t i = begin; i < end; ++i) wanted[i] = Wanted(i);
    const auto work = [this](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        if (!wanted[i]) continue;
        struct stat st{};
        if (::fstatat(dir.get(), table->HostCString(i), &st, 0) != 0) continue;
        stats[i] = EntryStat{true, st.st_mode, st.st_uid, st.st_gid, static_cast<uint64_t>(st.st_size)};
      }
    };
    const size_t threads = end - begin >= 4096 ? std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8) : 1;
    std::vector<std::thread> helpers;
    const size_t share = (end - begin + threads - 1) / threads;
    for (size_t t = 1; t < threads; ++t) {
      const size_t from = begin + t * share;
      if (from < end) helpers.emplace_back(work, from, std::min(end, from + share));
    }
    work(begin, std::min(end, begin + share));
    for (std::thread& helper : helpers) helper.join();
    stats_end = end;
  }
};

DosSearch::DosSearch(const DosFileSystem& fs) : fs_(&fs) {}
DosSearch::~DosSearch() = default;
DosSearch::DosSearch(DosSearch&&) noexcept = default;
DosSearch& DosSearch::operator=(DosSearch&&) noexcept = default;

int DosSearch::First(std::string_view spec, uint8_t attributes) {
  state_.reset();
  found_ = {};
  if (spec.empty()) return -1;
  auto target = DosFileSystem::Impl::Aim(*fs_, spec);
  if (!target) return doserr::kPathNotFound;
  // The last name is the pattern; a spec ending in a separator has none.
  const dospath::DosPath path = dospath::Parse(spec);
  const bool has_pattern = !path.parts.empty() && spec.back() != '\\' && spec.back() != '/';
  std::string pattern = has_pattern ? path.parts.back() : std::string();
  dospath::DosPath dir_path = path;
  if (has_pattern) dir_path.parts.pop_back();
  const auto& cwd = fs_->cwd_[static_cast<size_t>(target->drive)];
  const std::vector<std::string> dir_parts = dospath::Apply(cwd, dir_path);

  const auto dir = DosFileSystem::Impl::Walk(*fs_, target->drive, dir_parts, true);
  if (!dir || !S_ISDIR(dir->st.st_mode)) return doserr::kPathNotFound;
  if (!has_pattern) return doserr::kFileNotFound;
  Fd fd = OpenDir(dir->host);
  struct stat st{};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) return doserr::kPathNotFound;
  auto table = fs_->impl_->Table(fd.get(), st, true);
  if (!table) return doserr::kPathNotFound;

  state_ = std::make_unique<State>(State{.dir = std::move(fd),
                                         .table = std::move(table),
                                         .pattern = dosname::DosPattern(pattern),
                                         .attributes = attributes,
                                         .impl = fs_->impl_.get()});
  if (!dir_parts.empty() && (attributes & dosattr::kDirectory) != 0) {
    // Below a root "." and ".." come first, when the pattern takes them.
    for (const char* dots : {"..", "."}) {
      if (state_->pattern.Matches(dots)) state_->dots.push_back(dots);
    }
  }
  return Next() == doserr::kOk ? doserr::kOk : doserr::kFileNotFound;
}

int DosSearch::Next() {
  if (!state_) return doserr::kNoMoreFiles;
  State& s = *state_;
  if (!s.dots.empty()) {
    found_ = DosEntry{s.dots.back(), 0, dosattr::kDirectory, {}};
    s.dots.pop_back();
    return doserr::kOk;
  }
  const bool want_dirs = (s.attributes & dosattr::kDirectory) != 0;
  while (s.next < s.table->size()) {
    if (s.next >= s.stats_end) s.StatAhead();
    const size_t i = s.next++;
    const EntryStat& st = s.stats[i];
    if (!s.wanted[i] || !st.ok) continue;  // not asked for, vanished, or a broken link
    uint8_t attr = 0;
    uint32_t size = 0;
    if (S_ISDIR(st.mode)) {
      if (!want_dirs) continue;
      attr |= dosattr::kDirectory;
    } else if (S_ISREG(st.mode)) {
      size = static_cast<uint32_t>(std::min<uint64_t>(st.size, 0xFFFFFFFFu));
    } else {
      continue;
    }
    const DirTable& t = *s.table;
    if (t.Host(i).front() == '.') attr |= dosattr::kHidden;
    if (s.impl->ReadOnly(st.mode, st.uid, st.gid)) attr |= dosattr::kReadOnly;
    // Assigned in place, so the strings keep their storage from one entry to the next.
    found_.name.assign(t.Dos(i));
    found_.size = size;
    found_.attr = attr;
    found_.host.name.assign(t.Host(i));
    found_.host.inode = t.Inode(i);
    return doserr::kOk;
  }
  state_.reset();  // done: let the directory go
  return doserr::kNoMoreFiles;
}

// ---- DosFileSystem ----

DosFileSystem::DosFileSystem(std::map<char, fs::path> drives, char current) : impl_(std::make_shared<Impl>()) {
  for (auto& [letter, dir] : drives) {
    if (DriveIndex(letter) < 0) continue;
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    drives_[static_cast<char>(letter & ~0x20)] = (ec ? dir : absolute).lexically_normal();
  }
  current_ = static_cast<char>(current & ~0x20);
  if (!IsMapped(current_) && !drives_.empty()) current_ = drives_.begin()->first;
}

DosFileSystem DosFileSystem::FromEnvironment(const HostEnv& env, const fs::path& start_dir) {
  std::map<char, fs::path> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto dir = env.Get(std::string("KIVO_DRIVE_") + letter);
    if (dir && !dir->empty()) drives[letter] = *dir;
  }
  if (drives.empty()) drives['C'] = start_dir;
  DosFileSystem dfs(std::move(drives), 'C');

  // The current drive is the innermost one holding the start directory.
  std::error_code ec;
  const fs::path start = fs::canonical(start_dir, ec);
  std::optional<char> best;
  fs::path best_root;
  size_t best_depth = 0;
  for (const auto& [letter, dir] : dfs.drives_) {
    if (ec) break;
    std::error_code root_ec;
    const fs::path root = fs::canonical(dir, root_ec);
    if (root_ec) continue;
    const auto [root_end, start_it] = std::mismatch(root.begin(), root.end(), start.begin(), start.end());
    const size_t depth = static_cast<size_t>(std::distance(root.begin(), root.end()));
    if (root_end == root.end() && (!best || depth > best_depth)) {
      best = letter;
      best_root = root;
      best_depth = depth;
    }
  }
  dfs.current_ = best ? *best : (dfs.drives_.empty() ? 'C' : dfs.drives_.begin()->first);
  if (best) {
    // The current directory: the 8.3 names of the start directory's path below the root.
    std::vector<std::string> names;
    fs::path host = best_root;
    for (const fs::path& part : start.lexically_relative(best_root)) {
      if (part == ".") continue;
      struct stat st{};
      const auto table = ::stat(host.c_str(), &st) == 0 ? dfs.impl_->Table(host, st, true) : nullptr;
      const size_t found = table ? table->FindHost(part.native()) : DirTable::npos;
      if (found == DirTable::npos) {
        names.clear();
        break;
      }
      names.emplace_back(table->Dos(found));
      host /= part;
    }
    dfs.cwd_[static_cast<size_t>(DriveIndex(dfs.current_))] = std::move(names);
  }
  Impl::FollowCurrentDir(dfs);
  return dfs;
}

bool DosFileSystem::IsMapped(char drive) const {
  return DriveIndex(drive) >= 0 && drives_.count(static_cast<char>(drive & ~0x20)) != 0;
}

std::optional<fs::path> DosFileSystem::DriveRoot(char drive) const {
  if (!IsMapped(drive)) return std::nullopt;
  return drives_.at(static_cast<char>(drive & ~0x20));
}

std::vector<char> DosFileSystem::Drives() const {
  std::vector<char> out;
  for (const auto& entry : drives_) out.push_back(entry.first);
  return out;
}

void DosFileSystem::SelectDrive(std::string_view drive) {
  if (drive.empty()) return;
  const int index = (static_cast<unsigned char>(drive.front()) & 0x1F) - 1;
  if (index < 0 || index >= 26 || !IsMapped(static_cast<char>('A' + index))) return;
  current_ = static_cast<char>('A' + index);
  Impl::FollowCurrentDir(*this);
}

int DosFileSystem::ChangeDir(std::string_view path) {
  const auto target = Impl::Aim(*this, path);
  if (!target) return 1;
  auto at = Impl::Walk(*this, target->drive, target->parts, true);
  if (!at || !S_ISDIR(at->st.st_mode) || ::access(at->host.c_str(), X_OK) != 0) return 1;
  if (target->drive == DriveIndex(current_) && ::chdir(at->host.c_str()) != 0) return 1;
  cwd_[static_cast<size_t>(target->drive)] = std::move(at->dos_names);
  return 0;
}

std::string DosFileSystem::CurrentDir(char drive) const {
  const int index = DriveIndex(drive);
  return index < 0 ? std::string("\\") : dospath::Format(cwd_[static_cast<size_t>(index)]);
}

bool DosFileSystem::IsDirectory(std::string_view path) const {
  const auto at = Impl::Locate(*this, path);
  return at && S_ISDIR(at->st.st_mode) && ::access(at->host.c_str(), X_OK) == 0;
}

bool DosFileSystem::FileExists(std::string_view path) const {
  const auto at = Impl::Locate(*this, path);
  if (!at || !S_ISREG(at->st.st_mode)) return false;
  const Fd fd(::open(at->host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  return fd.ok();
}

std::optional<fs::path> DosFileSystem::Resolve(std::string_view dos_path) const {
  auto at = Impl::Locate(*this, dos_path);
  if (!at) return std::nullopt;
  return std::move(at->host);
}

std::optional<HostDirId> DosFileSystem::DirectoryId(std::string_view dos_path) const {
  const auto at = Impl::Locate(*this, dos_path);
  if (!at || !S_ISDIR(at->st.st_mode)) return std::nullopt;
  return HostDirId{static_cast<uint64_t>(at->st.st_dev), static_cast<uint64_t>(at->st.st_ino)};
}

std::optional<InputFile> DosFileSystem::OpenRead(std::string_view path, std::error_code* error) const {
  const auto at = Impl::Locate(*this, path);
  if (!at) {
    if (error) *error = Errc(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  return InputFile::Open(at->host, error);
}

std::optional<OutputFile> DosFileSystem::Create(std::string_view path, std::error_code* error) {
  const auto fail = [&](std::error_code e) -> std::optional<OutputFile> {
    if (error) *error = e;
    return std::nullopt;
  };
  const auto where = Impl::LocateParent(*this, path);
  if (!where) return fail(Errc(std::errc::no_such_file_or_directory));
  const auto table = impl_->Table(where->parent.host, where->parent.st, true);
  if (!table) return fail(Errc(std::errc::permission_denied));
  fs::path host = where->parent.host;
  if (const size_t entry = table->Find(where->name); entry != DirTable::npos) {
    host /= table->Host(entry);
    struct stat st{};
    if (::stat(host.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return fail(Errc(std::errc::is_a_directory));
      if (impl_->ReadOnly(st)) return fail(Errc(std::errc::permission_denied));
    }
  } else {
    host /= where->name;
  }
  impl_->Forget(where->parent.st);
  return OutputFile::Create(host, error);
}

std::error_code DosFileSystem::RemoveFile(std::string_view path, const std::optional<HostIdentity>& listed) {
  const auto where = Impl::LocateParent(*this, path, false);
  if (!where) return Errc(std::errc::no_such_file_or_directory);
  const Fd dir = OpenDir(where->parent.host);
  const auto table = dir.ok() ? ReadTable(dir.get()) : nullptr;
  if (!table) return Errc(std::errc::no_such_file_or_directory);
  // The entry listed is found by its host name, whatever alias it has now.
  const size_t entry = listed ? table->FindHost(listed->name) : table->Find(where->name);
  if (entry == DirTable::npos) return Errc(std::errc::no_such_file_or_directory);
  struct stat st{};
  if (::fstatat(dir.get(), table->HostCString(entry), &st, 0) != 0) return Errc(std::errc::no_such_file_or_directory);
  if (S_ISDIR(st.st_mode)) return Errc(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return Errc(std::errc::no_such_file_or_directory);
  // Another file under the listed name (the listed one was replaced) is not the file shown.
  if (listed && table->Inode(entry) != listed->inode) return Errc(std::errc::no_such_file_or_directory);
  if (impl_->ReadOnly(st)) return Errc(std::errc::permission_denied);
  impl_->Forget(where->parent.st);
  if (::unlinkat(dir.get(), table->HostCString(entry), 0) != 0) return Errno(errno);
  return {};
}

std::error_code DosFileSystem::MakeDir(std::string_view path) {
  const auto where = Impl::LocateParent(*this, path);
  if (!where) return Errc(std::errc::no_such_file_or_directory);
  const auto table = impl_->Table(where->parent.host, where->parent.st, true);
  if (table && table->Find(where->name) != DirTable::npos) return Errc(std::errc::file_exists);
  impl_->Forget(where->parent.st);
  if (::mkdir((where->parent.host / where->name).c_str(), 0777) != 0) return Errno(errno);
  return {};
}

std::error_code DosFileSystem::RemoveDir(std::string_view path) {
  const auto target = Impl::Aim(*this, path);
  if (!target) return Errc(std::errc::no_such_file_or_directory);
  if (target->parts.empty()) return Errc(std::errc::device_or_resource_busy);
  const auto at = Impl::Walk(*this, target->drive, target->parts, false);
  if (!at) return Errc(std::errc::no_such_file_or_directory);
  if (!S_ISDIR(at->st.st_mode)) return Errc(std::errc::not_a_directory);
  for (const auto& [letter, root] : drives_) {
    const auto current = Impl::Walk(*this, DriveIndex(letter), cwd_[static_cast<size_t>(DriveIndex(letter))], true);
    if (current && current->st.st_dev == at->st.st_dev && current->st.st_ino == at->st.st_ino) {
      return Errc(std::errc::device_or_resource_busy);
    }
  }
  struct stat parent{};
  if (::stat(at->host.parent_path().c_str(), &parent) == 0) impl_->Forget(parent);
  if (::rmdir(at->host.c_str()) != 0) return Errno(errno);
  return {};
}

}  // namespace kivo
