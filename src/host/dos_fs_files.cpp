// File operations by DOS path. Every one resolves its path through the walk,
// so nothing is read, created or deleted outside the drive; the last name is
// opened relative to its directory and never through a link that was not
// checked.
#include <cerrno>

#include "host/dos_fs_impl.h"
#include "pure/dos_path.h"

namespace kivo {

namespace fs = std::filesystem;
using dosfs::DirTable;
using dosfs::Errc;
using dosfs::Errno;
using dosfs::Fd;
using dosfs::OpenDir;

namespace {

Failure Fail(std::errc e) { return Failure(Errc(e)); }

}  // namespace

Result<InputFile> DosFileSystem::OpenRead(std::string_view path) const {
  const auto at = Impl::Locate(*this, path);
  if (!at) return Fail(std::errc::no_such_file_or_directory);
  // The walk resolved any link: what is opened now must not be one.
  const Fd dir = OpenDir(at->host.parent_path());
  if (!dir.ok()) return Failure(Errno(errno));
  return InputFile::OpenAt(dir.get(), at->host.filename().c_str());
}

Result<OutputFile> DosFileSystem::Create(std::string_view path) {
  const auto where = Impl::LocateParent(*this, path);
  if (!where) return Fail(std::errc::no_such_file_or_directory);
  const auto table = impl_->cache.Table(where->parent.host, where->parent.st, true);
  if (!table) return Fail(std::errc::permission_denied);
  fs::path host = where->parent.host;
  if (const size_t entry = table->Find(where->name); entry != DirTable::npos) {
    host /= table->Host(entry);
    struct stat st{};
    if (::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // A link is written through only to a file inside the drive.
      auto target = impl_->LinkTarget(Impl::Aim(*this, path)->drive, host.native());
      if (!target || ::stat(target->c_str(), &st) != 0) return Failure(NotRegularFile());
      host = std::move(*target);
    }
    if (S_ISDIR(st.st_mode)) return Fail(std::errc::is_a_directory);
    if (impl_->user.ReadOnly(st)) return Fail(std::errc::permission_denied);
  } else {
    host /= where->name;
  }
  impl_->cache.Forget(where->parent.st);
  const Fd dir = OpenDir(host.parent_path());
  if (!dir.ok()) return Failure(Errno(errno));
  return OutputFile::CreateAt(dir.get(), host.filename().c_str());
}

Result<fs::path> DosFileSystem::WritePath(std::string_view path) const {
  const auto where = Impl::LocateParent(*this, path);
  if (!where) return Fail(std::errc::no_such_file_or_directory);
  const Fd dir = OpenDir(where->parent.host);
  const auto table = dir.ok() ? dosfs::ReadTable(dir.get()) : nullptr;
  if (!table) return Fail(std::errc::permission_denied);
  const size_t entry = table->Find(where->name);
  // A new name: whatever the host holds under it (a dot name the table
  // leaves out, a FIFO) is looked at all the same.
  const std::string name = entry != DirTable::npos ? std::string(table->Host(entry)) : where->name;
  fs::path host = where->parent.host / name;
  struct stat st{};
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT && entry == DirTable::npos) return host;
    return Failure(Errno(errno));
  }
  if (S_ISLNK(st.st_mode)) {
    // Written through only to a regular file inside the drive.
    auto target = impl_->LinkTarget(Impl::Aim(*this, path)->drive, host.native());
    if (!target || ::stat(target->c_str(), &st) != 0)
      return Fail(std::errc::too_many_symbolic_link_levels);
    host = std::move(*target);
  }
  if (S_ISDIR(st.st_mode)) return Fail(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return Failure(NotRegularFile());
  return host;
}

Result<void> DosFileSystem::RemoveFile(std::string_view path, const std::optional<HostIdentity>& listed) {
  const auto where = Impl::LocateParent(*this, path, false);
  if (!where) return Fail(std::errc::no_such_file_or_directory);
  const Fd dir = OpenDir(where->parent.host);
  if (!dir.ok()) return Fail(std::errc::no_such_file_or_directory);
  std::string name;
  if (listed) {
    // The entry listed is found by its host name, whatever alias it has now;
    // that needs no listing of the directory, which may hold a million
    // names. It must be a name in this directory and nothing else.
    name = listed->name;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      return Fail(std::errc::no_such_file_or_directory);
    }
  } else {
    const auto table = dosfs::ReadTable(dir.get());
    const size_t entry = table ? table->Find(where->name) : DirTable::npos;
    if (entry == DirTable::npos) return Fail(std::errc::no_such_file_or_directory);
    name = table->Host(entry);
  }
  struct statx own{};
  if (!dosfs::StatEntry(dir.get(), name.c_str(), own)) return Fail(std::errc::no_such_file_or_directory);
  struct stat st{};
  if (S_ISLNK(own.stx_mode)) {
    // A link goes itself, never its target; one leading out of the drive is not there at all.
    const std::string link = where->parent.host.native() + "/" + name;
    const auto target = impl_->LinkTarget(Impl::Aim(*this, path)->drive, link);
    if (!target || ::stat(target->c_str(), &st) != 0) return Fail(std::errc::no_such_file_or_directory);
  } else if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return Fail(std::errc::no_such_file_or_directory);
  }
  if (S_ISDIR(st.st_mode)) return Fail(std::errc::is_a_directory);
  if (!S_ISREG(st.st_mode)) return Fail(std::errc::no_such_file_or_directory);
  // Another file under the listed name (the listed one was replaced, even
  // when the new one got the same inode) is not the file shown.
  if (listed && (own.stx_ino != listed->inode || dosfs::IdentityTime(own) != listed->time)) {
    return Fail(std::errc::no_such_file_or_directory);
  }
  if (impl_->user.ReadOnly(st)) return Fail(std::errc::permission_denied);
  impl_->cache.Forget(where->parent.st);
  if (::unlinkat(dir.get(), name.c_str(), 0) != 0) return Failure(Errno(errno));
  return {};
}

Result<void> DosFileSystem::MakeDir(std::string_view path) {
  const auto where = Impl::LocateParent(*this, path);
  if (!where) return Fail(std::errc::no_such_file_or_directory);
  const auto table = impl_->cache.Table(where->parent.host, where->parent.st, true);
  if (table && table->Find(where->name) != DirTable::npos) return Fail(std::errc::file_exists);
  impl_->cache.Forget(where->parent.st);
  const Fd dir = OpenDir(where->parent.host);
  if (!dir.ok() || ::mkdirat(dir.get(), where->name.c_str(), 0777) != 0) return Failure(Errno(errno));
  return {};
}

Result<void> DosFileSystem::RemoveDir(std::string_view path) {
  const auto target = Impl::Aim(*this, path);
  if (!target) return Fail(std::errc::no_such_file_or_directory);
  if (target->parts.empty()) return Fail(std::errc::device_or_resource_busy);
  const auto at = Impl::Walk(*this, target->drive, target->parts, false);
  if (!at) return Fail(std::errc::no_such_file_or_directory);
  // A link to a directory is not the directory: removing its target would leave the link dangling.
  if (!S_ISDIR(at->st.st_mode) || at->link) return Fail(std::errc::not_a_directory);
  for (const auto& [letter, root] : drives_) {
    const int drive = dospath::DriveIndex(letter);
    const auto current = Impl::Walk(*this, drive, cwd_[static_cast<size_t>(drive)], true);
    if (current && current->st.st_dev == at->st.st_dev && current->st.st_ino == at->st.st_ino) {
      return Fail(std::errc::device_or_resource_busy);
    }
  }
  struct stat parent{};
  if (::stat(at->host.parent_path().c_str(), &parent) == 0) impl_->cache.Forget(parent);
  if (::rmdir(at->host.c_str()) != 0) return Failure(Errno(errno));
  return {};
}

// ---- A drive's own file in its root ----

namespace {

// The root of a drive open, and the host name of the root entry whose DOS
// name is dos_name (default_name when the root has none). Entries the alias
// table leaves out (FIFOs, devices) are found under default_name too.
struct RootEntry {
  Fd dir;
  std::string host;
};

std::optional<RootEntry> FindRootEntry(dosfs::AliasCache& cache, const std::string& root, std::string_view dos_name,
                                       std::string_view default_name) {
  RootEntry out{Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), std::string(default_name)};
  if (root.empty() || !out.dir.ok()) return std::nullopt;
  // Through the alias cache: the root's table read here is the one the Files
  // window lists next, not read a second time.
  struct stat st{};
  if (::fstat(out.dir.get(), &st) != 0) return std::nullopt;
  if (const auto table = cache.Table(out.dir.get(), st, true)) {
    if (const size_t entry = table->Find(dos_name); entry != DirTable::npos) out.host.assign(table->Host(entry));
  }
  return out;
}

}  // namespace

Result<InputFile> DosFileSystem::OpenRootFile(char drive, std::string_view dos_name,
                                                     std::string_view default_name) const {
  const int index = dospath::DriveIndex(drive);
  if (index < 0 || !IsMapped(drive)) return Fail(std::errc::no_such_file_or_directory);
  const auto entry = FindRootEntry(impl_->cache, impl_->roots[static_cast<size_t>(index)], dos_name, default_name);
  if (!entry) return Fail(std::errc::no_such_file_or_directory);
  return InputFile::OpenAt(entry->dir.get(), entry->host.c_str());
}

Result<ReplacementFile> DosFileSystem::ReplaceRootFile(char drive, std::string_view dos_name,
                                                              std::string_view default_name) {
  const int index = dospath::DriveIndex(drive);
  if (index < 0 || !IsMapped(drive)) return Fail(std::errc::no_such_file_or_directory);
  const auto entry = FindRootEntry(impl_->cache, impl_->roots[static_cast<size_t>(index)], dos_name, default_name);
  if (!entry) return Fail(std::errc::no_such_file_or_directory);
  struct stat st{};
  if (::fstatat(entry->dir.get(), entry->host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) return Failure(NotRegularFile());
    if (impl_->user.ReadOnly(st)) return Fail(std::errc::permission_denied);
  } else if (errno != ENOENT) {
    return Failure(Errno(errno));
  }
  struct stat root{};
  if (::fstat(entry->dir.get(), &root) == 0) impl_->cache.Forget(root);
  return ReplacementFile::Create(entry->dir.get(), entry->host);
}

}  // namespace kivo
