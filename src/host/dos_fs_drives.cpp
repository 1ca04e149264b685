// Drive letters over host directories, and the current directory of each.
#include <algorithm>

#include "host/dos_fs_impl.h"
#include "pure/dos_path.h"

namespace kivo {

namespace fs = std::filesystem;
using dospath::DriveIndex;
using dospath::DriveLetter;
using dosfs::Fd;

DosFileSystem::DosFileSystem(std::map<char, fs::path> drives, char current) : impl_(std::make_shared<Impl>()) {
  for (auto& [letter, dir] : drives) {
    const int index = DriveIndex(letter);
    if (index < 0) continue;
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    drives_[DriveLetter(index)] = (ec ? dir : absolute).lexically_normal();
    const fs::path canonical = fs::canonical(dir, ec);
    if (!ec) impl_->roots[static_cast<size_t>(index)] = canonical.native();
  }
  current_ = DriveIndex(current) >= 0 ? DriveLetter(DriveIndex(current)) : 'C';
  // The map is ordered, so the fallback is the lowest mapped letter. With no drives at all the
  // letter stays, though unmapped.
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
    // When the start directory does not resolve, no drive can hold it and the first mapped one is
    // used.
    if (ec) break;
    std::error_code root_ec;
    const fs::path root = fs::canonical(dir, root_ec);
    if (root_ec) continue;
    // Compares whole path components, so /home/al does not hold /home/alice. For a start of
    // /home/al/dos, the roots /home (depth 2) and /home/al (depth 3) both match and the deeper
    // wins; at equal depth the earlier letter stays.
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
      // The relative path is "." when the start directory is the root itself, which leaves the
      // list empty.
      if (part == ".") continue;
      struct stat st{};
      const auto table = ::stat(host.c_str(), &st) == 0 ? dfs.impl_->cache.Table(host, st, true) : nullptr;
      const size_t found = table ? table->FindHost(part.native()) : dosfs::DirTable::npos;
      // One part without a listed name, or one directory that cannot be read, drops the whole
      // path: the drive then starts at its root, not halfway down.
      if (found == dosfs::DirTable::npos) {
        names.clear();
        break;
      }
      names.emplace_back(table->Dos(found).view());
      host /= part;
    }
    dfs.cwd_[static_cast<size_t>(DriveIndex(dfs.current_))] = std::move(names);
  }
  Impl::FollowCurrentDir(dfs);
  return dfs;
}

bool DosFileSystem::IsMapped(char drive) const {
  return DriveIndex(drive) >= 0 && drives_.count(DriveLetter(DriveIndex(drive))) != 0;
}

std::optional<fs::path> DosFileSystem::DriveRoot(char drive) const {
  if (!IsMapped(drive)) return std::nullopt;
  return drives_.at(DriveLetter(DriveIndex(drive)));
}

std::string DosFileSystem::CanonicalRoot(char drive) const {
  const int index = DriveIndex(drive);
  if (index < 0 || !IsMapped(drive)) return {};
  return impl_->roots[static_cast<size_t>(index)];
}

std::vector<char> DosFileSystem::Drives() const {
  std::vector<char> out;
  for (const auto& entry : drives_) out.push_back(entry.first);
  return out;
}

void DosFileSystem::SelectDrive(std::string_view drive) {
  if (drive.empty()) return;
  // 'c' is 0x63; its low five bits are 3, minus one gives index 2, drive C. '@' gives -1 and is
  // refused.
  const int index = (static_cast<unsigned char>(drive.front()) & 0x1F) - 1;
  if (index < 0 || index >= 26 || !IsMapped(DriveLetter(index))) return;
  current_ = DriveLetter(index);
  Impl::FollowCurrentDir(*this);
}

int DosFileSystem::ChangeDir(std::string_view path) {
  const auto target = Impl::Aim(*this, path);
  if (!target) return 1;
  auto at = Impl::Walk(*this, target->drive, target->parts, true);
  if (!at || !S_ISDIR(at->st.st_mode) || ::access(at->host.c_str(), X_OK) != 0) return 1;
  // This comes before cwd_ is set, so a failed chdir leaves the recorded directory unchanged. For
  // another drive only the record changes.
  if (target->drive == DriveIndex(current_) && ::chdir(at->host.c_str()) != 0) return 1;
  // Stores the names the walk found, not those typed, so a host name in the path is kept in its
  // 8.3 form.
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
  // Opening is the test for readability. Should the file be swapped after the walk, O_NOFOLLOW
  // refuses a link and O_NONBLOCK keeps a FIFO from blocking the call.
  const Fd fd(::open(at->host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  return fd.ok();
}

std::optional<fs::path> DosFileSystem::Resolve(std::string_view dos_path) const {
  auto at = Impl::Locate(*this, dos_path);
  if (!at) return std::nullopt;
  return std::move(at->host);
}

std::optional<std::string> DosFileSystem::ListedName(std::string_view dos_path) const {
  auto at = Impl::Locate(*this, dos_path);
  // An empty name list means the path led to a drive's root, and back() needs at least one name.
  if (!at || at->dos_names.empty()) return std::nullopt;
  return std::move(at->dos_names.back());
}

std::optional<HostDirId> DosFileSystem::DirectoryId(std::string_view dos_path) const {
  const auto at = Impl::Locate(*this, dos_path);
  if (!at || !S_ISDIR(at->st.st_mode)) return std::nullopt;
  return HostDirId{static_cast<uint64_t>(at->st.st_dev), static_cast<uint64_t>(at->st.st_ino)};
}

}  // namespace kivo
