// From a DOS path to its host entry, never leaving the drive.
#include <cerrno>
#include <cstdlib>

#include "host/dos_fs_impl.h"
#include "host/host_path.h"
#include "pure/dos_path.h"

namespace kivo {

namespace dosfs {

// Gives one count of nanoseconds: tv_sec 2 with tv_nsec 5 becomes 2000000005. The birth time
// counts only when stx_mask says the file system filled it in; otherwise the inode change time
// stands in, which also moves when the file is written, renamed or has its mode changed.
int64_t IdentityTime(const struct statx& st) {
  const statx_timestamp& t = (st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_ctime;
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Describes the entry itself, a symbolic link included, and mounts nothing on the way. The birth
// time is asked for but may not come, which is why IdentityTime looks at the mask.
bool StatEntry(int dir_fd, const char* name, struct statx& st) {
  return ::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
}

}  // namespace dosfs

// realpath resolves the whole chain of links, so the test against the drive's root sees the final
// place and not the link's own text. A dangling or circular link has no such place and gives
// nullopt.
std::optional<std::string> DosFileSystem::Impl::LinkTarget(int drive, const std::string& link_path) const {
  if (drive < 0 || drive >= 26) return std::nullopt;
  char* real = ::realpath(link_path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out(real);
  std::free(real);
  if (!PathInside(std::string_view(roots[static_cast<size_t>(drive)]), std::string_view(out))) return std::nullopt;
  return out;
}

// Takes one part at a time, starting at the drive's root; with no parts the result is the root
// itself and dos_names stays empty. On each pass at.host and at.st are renewed together, so the
// table is asked for with the state of the directory it lists.
std::optional<DosFileSystem::Impl::Located> DosFileSystem::Impl::Walk(const DosFileSystem& dfs, int drive,
                                                                      const std::vector<std::string>& parts,
                                                                      bool use_cache) {
  const auto root = dfs.drives_.find(dospath::DriveLetter(drive));
  if (root == dfs.drives_.end()) return std::nullopt;
  const Impl& impl = *dfs.impl_;
  Located at;
  at.host = root->second;
  if (::stat(at.host.c_str(), &at.st) != 0 || !S_ISDIR(at.st.st_mode)) return std::nullopt;
  for (const std::string& part : parts) {
    if (!S_ISDIR(at.st.st_mode)) return std::nullopt;
    const auto table = dfs.impl_->cache.Table(at.host, at.st, use_cache);
    const size_t entry = table ? table->Find(part) : dosfs::DirTable::npos;
    if (entry == dosfs::DirTable::npos) return std::nullopt;
    at.host /= table->Host(entry);
    at.dos_names.emplace_back(table->Dos(entry).view());
    // lstat shows a link as a link; stat would follow it before LinkTarget could check that it
    // stays in the drive.
    if (::lstat(at.host.c_str(), &at.st) != 0) return std::nullopt;
    // Set anew for each part, so in the result it tells of the last part only.
    at.link = S_ISLNK(at.st.st_mode);
    if (at.link) {
      // A link is followed as its target, and only into the drive.
      auto target = impl.LinkTarget(drive, at.host.native());
      if (!target || ::stat(target->c_str(), &at.st) != 0) return std::nullopt;
      // The host path is now the target's, while dos_names keeps the link's own name, so the two
      // may differ in depth.
      at.host = std::move(*target);
    }
    if (!S_ISDIR(at.st.st_mode) && !S_ISREG(at.st.st_mode)) return std::nullopt;
  }
  return at;
}

// The drive index is checked before it is used to index cwd_. A path without a drive letter takes
// the current drive, and the path is applied to the current directory of its own drive, which need
// not be the current one.
std::optional<DosFileSystem::Impl::Target> DosFileSystem::Impl::Aim(const DosFileSystem& dfs, std::string_view text) {
  if (text.empty()) return std::nullopt;
  const dospath::DosPath path = dospath::Parse(text);
  const int drive = dospath::DriveIndex(path.drive ? path.drive : dfs.current_);
  if (drive < 0 || !dfs.IsMapped(dospath::DriveLetter(drive))) return std::nullopt;
  return Target{drive, dospath::Apply(dfs.cwd_[static_cast<size_t>(drive)], path)};
}

std::optional<DosFileSystem::Impl::Located> DosFileSystem::Impl::Locate(const DosFileSystem& dfs,
                                                                        std::string_view text, bool use_cache) {
  const auto target = Aim(dfs, text);
  return target ? Walk(dfs, target->drive, target->parts, use_cache) : std::nullopt;
}

// The last part is split off and not looked up, so it may name something that does not exist yet:
// parts {A, B} walk to A and return B as the name. A path to the root has no last part and gives
// nullopt.
std::optional<DosFileSystem::Impl::ParentAndName> DosFileSystem::Impl::LocateParent(const DosFileSystem& dfs,
                                                                                    std::string_view text,
                                                                                    bool use_cache) {
  auto target = Aim(dfs, text);
  if (!target || target->parts.empty()) return std::nullopt;
  std::string name = std::move(target->parts.back());
  target->parts.pop_back();
  auto parent = Walk(dfs, target->drive, target->parts, use_cache);
  if (!parent || !S_ISDIR(parent->st.st_mode)) return std::nullopt;
  return ParentAndName{std::move(*parent), std::move(name)};
}

void DosFileSystem::Impl::FollowCurrentDir(DosFileSystem& dfs) {
  const int drive = dospath::DriveIndex(dfs.current_);
  if (drive < 0) return;
  auto& cwd = dfs.cwd_[static_cast<size_t>(drive)];
  if (auto at = Walk(dfs, drive, cwd, true); at && S_ISDIR(at->st.st_mode) && ::chdir(at->host.c_str()) == 0) {
    return;
  }
  // cwd refers to the entry in dfs.cwd_, so this resets the drive's DOS directory too, and the
  // walk below, given no parts, ends at the root.
  cwd.clear();
  // The root is the last place to be: when even that fails there is none.
  if (auto root = Walk(dfs, drive, cwd, true); root && ::chdir(root->host.c_str()) != 0) return;
}

}  // namespace kivo
