// Directories held open for a one-pass walk of a drive's tree.
#include <algorithm>
#include <climits>

#include "host/dos_fs_impl.h"
#include "pure/dos_path.h"

namespace kivo {

using dosfs::Fd;

struct DosDirectory::State {
  Fd fd;
  std::string host;  // canonical host path: links below are resolved from it
  // The length of the host path the DOS layer's walk forms for this
  // directory (from the drive's mapped path, links replaced by their
  // targets), and whether that path ends in a slash (a root of "/").
  size_t walk_length = 0;
  bool walk_slash = false;
  int drive = -1;
  std::shared_ptr<const DosFileSystem::Impl> impl;
  HostDirId id;
  bool read = false;
  std::vector<std::string> names;  // 8.3 names of the subdirectories, in byte order
  struct Child {
    std::string host;    // the entry's host name
    std::string target;  // a link's canonical target, "" for a directory proper
  };
  std::vector<Child> children;  // parallel to names

  static std::unique_ptr<State> Opened(Fd fd, std::string host, int drive,
                                       std::shared_ptr<const DosFileSystem::Impl> impl) {
    struct stat st{};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || !impl->user.CanEnter(st)) return nullptr;
    auto s = std::make_unique<State>();
    s->fd = std::move(fd);
    s->host = std::move(host);
    s->drive = drive;
    s->impl = std::move(impl);
    s->id = HostDirId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return s;
  }
};

DosDirectory::DosDirectory(std::unique_ptr<State> state) : s_(std::move(state)) {}
DosDirectory::~DosDirectory() = default;
DosDirectory::DosDirectory(DosDirectory&&) noexcept = default;
DosDirectory& DosDirectory::operator=(DosDirectory&&) noexcept = default;

std::optional<DosDirectory> DosDirectory::OpenRoot(const DosFileSystem& fs, char drive) {
  const int index = dospath::DriveIndex(drive);
  if (index < 0 || !fs.IsMapped(drive)) return std::nullopt;
  const std::string& root = fs.impl_->roots[static_cast<size_t>(index)];
  if (root.empty()) return std::nullopt;
  auto state = State::Opened(Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), root, index, fs.impl_);
  if (!state) return std::nullopt;
  const std::string& mapped = fs.drives_.at(dospath::DriveLetter(index)).native();
  state->walk_length = mapped.size();
  state->walk_slash = !mapped.empty() && mapped.back() == '/';
  return DosDirectory(std::move(state));
}

HostDirId DosDirectory::id() const { return s_->id; }

bool DosDirectory::FilesReachable() const {
  // Room for a slash and the longest name below it, and the final zero byte.
  return s_->walk_length + 1 + NAME_MAX < PATH_MAX;
}

const std::vector<std::string>& DosDirectory::Subdirectories(const std::function<bool()>& stop) {
  State& s = *s_;
  if (s.read) return s.names;
  s.read = true;
  const auto table = dosfs::ReadTable(s.fd.get(), stop);
  if (!table) return s.names;
  struct Found {
    dosname::ShortName dos;
    State::Child child;
  };
  std::vector<Found> found;
  for (size_t i = 0; i < table->size(); ++i) {
    const char* name = table->HostCString(i);
    if (name[0] == '.') continue;
    unsigned char type = table->Type(i);
    if (type == DT_UNKNOWN) {
      struct statx st{};
      if (!dosfs::StatEntry(s.fd.get(), name, st)) continue;
      type = S_ISDIR(st.stx_mode) ? DT_DIR : S_ISLNK(st.stx_mode) ? DT_LNK : DT_REG;
    }
    if (type != DT_DIR && type != DT_LNK) continue;
    // What "*." finds: names without an extension.
    const dosname::ShortName dos = table->Dos(i);
    if (dos.view().find('.') != std::string_view::npos) continue;
    State::Child child{name, {}};
    if (type == DT_LNK) {
      auto target = s.impl->LinkTarget(s.drive, s.host + "/" + name);
      struct stat st{};
      if (!target || ::stat(target->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(target->c_str(), X_OK) != 0)
        continue;
      child.target = std::move(*target);
    }
    found.push_back(Found{dos, std::move(child)});
  }
  // The tree reads alphabetically at every level, whatever order the host lists in.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.dos.view() < b.dos.view(); });
  s.names.reserve(found.size());
  s.children.reserve(found.size());
  for (Found& f : found) {
    s.names.emplace_back(f.dos.view());
    s.children.push_back(std::move(f.child));
  }
  return s.names;
}

Result<DosDirectory> DosDirectory::Open(size_t i) const {
  const State& s = *s_;
  if (i >= s.children.size()) return Failure(dosfs::Errc(std::errc::no_such_file_or_directory));
  const State::Child& child = s.children[i];
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const bool proper = child.target.empty();
  std::unique_ptr<State> state =
      proper ? State::Opened(Fd(::openat(s.fd.get(), child.host.c_str(), kFlags)),
                             s.host == "/" ? "/" + child.host : s.host + "/" + child.host, s.drive, s.impl)
             : State::Opened(Fd(::open(child.target.c_str(), kFlags)), child.target, s.drive, s.impl);
  if (!state) return Failure(dosfs::Errno(errno));
  if (proper) {
    state->walk_length = s.walk_length + (s.walk_slash ? 0 : 1) + child.host.size();
  } else {
    state->walk_length = child.target.size();
    state->walk_slash = child.target == "/";
  }
  return DosDirectory(std::move(state));
}

}  // namespace kivo
