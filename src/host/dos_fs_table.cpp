#include "host/dos_fs_table.h"

#include <unistd.h>

namespace kivo::dosfs {

size_t DirTable::Find(std::string_view dos_name) const {
  const dosname::ShortName upper = dosname::UpperShortName(dos_name);
  if (upper.empty() || index_.empty()) return npos;
  const size_t mask = index_.size() - 1;
  for (size_t slot = dosname::HashShortName(upper.view()) & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
    const size_t i = index_[slot] - 1;
    if (Dos(i) == upper.view()) return i;
  }
  return npos;
}

size_t DirTable::FindHost(std::string_view host) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (Host(i) == host) return i;
  }
  return npos;
}

bool DirTable::Add(std::string_view host, uint64_t inode, unsigned char type) {
  if (names_.size() + host.size() + 1 > UINT32_MAX) return false;
  entries_.push_back(Entry{inode, static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(host.size()), type, {}});
  names_.append(host);
  names_.push_back('\0');
  return true;
}

void DirTable::Finish() {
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

}  // namespace kivo::dosfs
