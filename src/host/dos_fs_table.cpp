#include "host/dos_fs_table.h"

#include <unistd.h>

#include <cassert>

namespace kivo::dosfs {

namespace {

// The number of an alias as AliasOf made it: the digits after the last "~"
// before the extension.
uint32_t AliasNumber(std::string_view alias) {
  const std::string_view base = alias.substr(0, alias.find('.'));
  uint32_t number = 0;
  for (const char c : base.substr(base.rfind('~') + 1)) number = number * 10 + static_cast<uint32_t>(c - '0');
  return number;
}

}  // namespace

dosname::ShortName DirTable::Dos(size_t i) const {
  const Entry& e = entries_[i];
  return e.alias == 0 ? dosname::UpperShortName(Host(i)) : dosname::AliasOf(Host(i), e.alias);
}

size_t DirTable::Find(std::string_view dos_name) const {
  const dosname::ShortName upper = dosname::UpperShortName(dos_name);
  if (upper.empty() || index_.empty()) return npos;
  const size_t mask = index_.size() - 1;
  for (size_t slot = dosname::HashShortName(upper.view()) & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
    const size_t i = index_[slot] - 1;
    if (Dos(i).view() == upper.view()) return i;
  }
  return npos;
}

size_t DirTable::FindHost(std::string_view host) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (Host(i) == host) return i;
  }
  return npos;
}

bool DirTable::Add(std::string_view host, unsigned char type) {
  if (names_.size() + host.size() + 1 > UINT32_MAX) return false;
  Entry entry;
  entry.host = static_cast<uint32_t>(names_.size());
  entry.type = type;
  entries_.push_back(entry);
  names_.append(host);
  names_.push_back('\0');
  return true;
}

void DirTable::Finish() {
  std::vector<dosname::ShortName> dos;
  {
    std::vector<std::string_view> hosts;
    hosts.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) hosts.push_back(Host(i));
    dos = dosname::AssignShortNames(hosts);
  }
  // The lookup's hashes, taken while the DOS names are at hand.
  std::vector<uint32_t> hashes;
  hashes.reserve(entries_.size());
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (dos[i].empty()) continue;
    Entry entry = entries_[i];
    const std::string_view host = Host(i);
    entry.alias = (dos[i].view() == dosname::UpperShortName(host).view() ? 0 : AliasNumber(dos[i].view())) & 0xFFFFFF;
    entries_[kept] = entry;
    assert(Dos(kept).view() == dos[i].view());
    hashes.push_back(dosname::HashShortName(dos[i].view()));
    ++kept;
  }
  dos = {};
  entries_.resize(kept);
  entries_.shrink_to_fit();
  names_.shrink_to_fit();
  if (kept == 0) return;
  // At most four entries to five slots.
  size_t capacity = 8;
  while (capacity * 4 < kept * 5) capacity <<= 1;
  index_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < kept; ++i) {
    size_t slot = hashes[i] & mask;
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
    if (!table->Add(name, d->d_type)) {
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
