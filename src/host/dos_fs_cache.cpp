// The alias table cache and the user's identity.
#include <time.h>

#include <algorithm>

#include "host/dos_fs_impl.h"

namespace kivo::dosfs {
namespace {

// Keeps the name tables of recently read directories and answers permission questions from the
// process's user and group ids. A lookup needs the same device, inode and modification time; a
// miss reads the directory and stores its table only when the stamp is old enough to show any
// later change. Callers about to change a directory drop its slot with Forget. Tables are shared
// pointers, so one in use outlives its eviction.
int64_t NowNanoseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return Nanoseconds(t);
}

}  // namespace

UserIds::UserIds() : euid_(::geteuid()), egid_(::getegid()) {
  const int n = ::getgroups(0, nullptr);
  // The first call only asks for the count. If the second fails with -1, max turns that into 0 and
  // the list ends up empty.
  if (n > 0) {
    groups_.resize(static_cast<size_t>(n));
    groups_.resize(static_cast<size_t>(std::max(0, ::getgroups(n, groups_.data()))));
  }
}

// Only the first class that matches decides: the owner of a file with mode 0464 gets true,
// although the group may write. For root the owner's bit counts.
bool UserIds::ReadOnly(mode_t mode, uid_t uid, gid_t gid) const {
  if (euid_ == 0 || uid == euid_) return (mode & S_IWUSR) == 0;
  if (gid == egid_ || std::find(groups_.begin(), groups_.end(), gid) != groups_.end()) return (mode & S_IWGRP) == 0;
  return (mode & S_IWOTH) == 0;
}

bool UserIds::CanEnter(const struct stat& st) const {
  if (euid_ == 0) return true;
  if (st.st_uid == euid_) return (st.st_mode & S_IXUSR) != 0;
  if (st.st_gid == egid_ || std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end())
    return (st.st_mode & S_IXGRP) != 0;
  return (st.st_mode & S_IXOTH) != 0;
}

std::shared_ptr<const DirTable> AliasCache::Cached(const struct stat& st) {
  for (Slot& slot : slots_) {
    if (slot.device == static_cast<uint64_t>(st.st_dev) && slot.inode == static_cast<uint64_t>(st.st_ino) &&
        slot.mtime == Nanoseconds(st.st_mtim)) {
      slot.last_use = ++uses_;
      return slot.table;
    }
  }
  return nullptr;
}

std::shared_ptr<const DirTable> AliasCache::Table(int dir_fd, const struct stat& st, bool use_cache) {
  if (use_cache) {
    if (auto table = Cached(st)) return table;
  }
  const int64_t started = NowNanoseconds();
  std::shared_ptr<const DirTable> table = ReadTable(dir_fd);
  if (!table) return nullptr;
  // A time with nanoseconds comes from a fine-grained file system whose
  // stamps trail the clock by at most a tick; a whole second suggests a
  // file system that keeps seconds only (or two, for FAT).
  const int64_t mtime = Nanoseconds(st.st_mtim);
  // With a whole-second stamp of 10 s and a read started at 11.5 s, 10 + 2 < 11.5 fails and
  // nothing is stored: a change just after the read could leave the same stamp and make the table
  // stale unnoticed.
  const int64_t margin = st.st_mtim.tv_nsec != 0 ? 50'000'000 : 2'000'000'000;
  if (use_cache && mtime + margin < started) {
    Store(Slot{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), mtime, table, ++uses_});
  }
  return table;
}

std::shared_ptr<const DirTable> AliasCache::Table(const std::filesystem::path& dir, const struct stat& st,
                                                  bool use_cache) {
  if (use_cache) {
    if (auto table = Cached(st)) return table;
  }
  const Fd fd = OpenDir(dir);
  return fd.ok() ? Table(fd.get(), st, use_cache) : nullptr;
}

void AliasCache::Store(Slot slot) {
  Forget(slot.device, slot.inode);
  slots_.push_back(std::move(slot));
  const auto cached = [&] {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.table->size();
    return n;
  };
  // The newest slot has the highest last_use, so it goes last, and it stays even when it alone
  // exceeds the entry limit.
  while (slots_.size() > 1 && (slots_.size() > kMaxSlots || cached() > kMaxCachedEntries)) {
    slots_.erase(std::min_element(slots_.begin(), slots_.end(),
                                  [](const Slot& a, const Slot& b) { return a.last_use < b.last_use; }));
  }
}

void AliasCache::Forget(uint64_t device, uint64_t inode) {
  std::erase_if(slots_, [&](const Slot& s) { return s.device == device && s.inode == inode; });
}

}  // namespace kivo::dosfs
