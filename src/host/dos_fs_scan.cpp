// Directories held open for a one-pass walk of a drive's tree.
#include "host/dos_fs_impl.h"
#include "pure/dos_name.h"
#include "pure/dos_path.h"

namespace kivo {

using dosfs::Fd;

struct DosDirectory::State {
  Fd fd;
  std::string host;  // canonical host path: links below are resolved from it
  int drive = -1;
  std::shared_ptr<const DosFileSystem::Impl> impl;
  HostDirId id;
  bool read = false;
  std::vector<std::string> names;  // 8.3 names of the subdirectories
  struct Child {
    std::string host;    // the entry's host name
    std::string target;  // a link's canonical target, "" for a directory proper
  };
  std::vector<Child> children;

  static std::unique_ptr<State> Opened(Fd fd, std::string host, int drive,
                                       std::shared_ptr<const DosFileSystem::Impl> impl) {
    struct stat st{};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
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
  return DosDirectory(std::move(state));
}

HostDirId DosDirectory::id() const { return s_->id; }

const std::vector<std::string>& DosDirectory::Subdirectories() {
  State& s = *s_;
  if (s.read) return s.names;
  s.read = true;
  const auto table = dosfs::ReadTable(s.fd.get());
  if (!table) return s.names;
  static const dosname::DosPattern kNoExtension("*.");
  for (size_t i = 0; i < table->size(); ++i) {
    const char* name = table->HostCString(i);
    if (name[0] == '.' || !kNoExtension.Matches(table->Dos(i).view())) continue;
    unsigned char type = table->Type(i);
    if (type == DT_UNKNOWN) {
      struct statx st{};
      if (!dosfs::StatEntry(s.fd.get(), name, st)) continue;
      type = S_ISDIR(st.stx_mode) ? DT_DIR : S_ISLNK(st.stx_mode) ? DT_LNK : DT_REG;
    }
    State::Child child{name, {}};
    if (type == DT_DIR) {
      if (::faccessat(s.fd.get(), name, X_OK, 0) != 0) continue;
    } else if (type == DT_LNK) {
      auto target = s.impl->LinkTarget(s.drive, s.host + "/" + name);
      struct stat st{};
      if (!target || ::stat(target->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(target->c_str(), X_OK) != 0)
        continue;
      child.target = std::move(*target);
    } else {
      continue;
    }
    s.children.push_back(std::move(child));
    s.names.emplace_back(table->Dos(i).view());
  }
  return s.names;
}

std::optional<DosDirectory> DosDirectory::Open(size_t i) const {
  const State& s = *s_;
  if (i >= s.children.size()) return std::nullopt;
  const State::Child& child = s.children[i];
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  std::unique_ptr<State> state =
      child.target.empty()
          ? State::Opened(Fd(::openat(s.fd.get(), child.host.c_str(), kFlags)),
                          s.host == "/" ? "/" + child.host : s.host + "/" + child.host, s.drive, s.impl)
          : State::Opened(Fd(::open(child.target.c_str(), kFlags)), child.target, s.drive, s.impl);
  if (!state) return std::nullopt;
  return DosDirectory(std::move(state));
}

}  // namespace kivo
