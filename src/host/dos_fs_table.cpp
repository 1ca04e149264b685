#include "host/dos_fs_table.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <bit>

namespace kivo::dosfs {

dosname::ShortName DirTable::Dos(size_t i) const {
  const Entry& e = entries_[i];
  return e.alias == 0 ? dosname::UpperShortName(Host(i)) : dosname::AliasOf(Host(i), e.alias);
}

size_t DirTable::Probe(std::string_view dos, uint32_t h) const {
  const size_t mask = index_.size() - 1;
  const uint32_t tag = h & ~entry_mask_;
  for (size_t slot = h & mask;; slot = (slot + 1) & mask) {
    const uint32_t v = index_[slot];
    if (v == 0) return slot;
    if ((v & ~entry_mask_) == tag && Dos((v & entry_mask_) - 1).view() == dos) return slot;
  }
}

size_t DirTable::Find(std::string_view name) const {
  const dosname::ShortName upper = dosname::UpperShortName(name);
  if (!upper.empty() && !index_.empty()) {
    const uint32_t v = index_[Probe(upper.view(), dosname::HashShortName(upper.view()))];
    if (v != 0) return (v & entry_mask_) - 1;
  }
  // A valid 8.3 name that is no DOS name here is no host name either: a
  // host name of that form has its upper-cased self among the DOS names.
  if (name.empty() || dosname::IsValid83(name)) return npos;
  // The host name as given, else the first in byte order equal to it but for the case of ASCII letters.
  const auto same_but_case = [name](std::string_view host) {
    return host.size() == name.size() &&
           std::equal(host.begin(), host.end(), name.begin(),
                      [](char a, char b) { return dosname::Upper(a) == dosname::Upper(b); });
  };
  size_t folded = npos;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view host = Host(i);
    if (host == name) return i;
    if (same_but_case(host) && (folded == npos || host < Host(folded))) folded = i;
  }
  return folded;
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

void DirTable::MakeIndex(size_t entries) {
  // At most four entries to five slots.
  size_t capacity = 8;
  while (capacity * 4 < entries * 5) capacity <<= 1;
  index_.assign(capacity, 0);
  index_.shrink_to_fit();
  const auto bits = std::bit_width(entries);
  entry_mask_ = bits >= 32 ? UINT32_MAX : (uint32_t{1} << bits) - 1;
}

void DirTable::Finish() {
  const size_t n = entries_.size();
  entries_.shrink_to_fit();
  names_.shrink_to_fit();
  if (n == 0) return;
  MakeIndex(n);

  // Valid 8.3 names claim their upper-cased form; on a clash the name first
  // in byte order keeps it and the others join the names needing an alias.
  std::vector<uint32_t> need_alias;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view host = Host(i);
    if (!dosname::IsValid83(host)) {
      need_alias.push_back(static_cast<uint32_t>(i));
      continue;
    }
    entries_[i].alias = 0;
    const dosname::ShortName upper = dosname::UpperShortName(host);
    const uint32_t h = dosname::HashShortName(upper.view());
    const size_t slot = Probe(upper.view(), h);
    if (index_[slot] == 0) {
      Place(slot, i, h);
      continue;
    }
    const size_t owner = (index_[slot] & entry_mask_) - 1;
    if (host < Host(owner)) {
      index_[slot] = 0;
      Place(slot, i, h);
      need_alias.push_back(static_cast<uint32_t>(owner));
    } else {
      need_alias.push_back(static_cast<uint32_t>(i));
    }
  }
  if (need_alias.empty()) return;

  // Every other name gets the first free alias of its group, in byte order of the host names.
  dosname::SortIndicesByName(need_alias, [this](uint32_t i) { return Host(i); });
  // The next alias number to try per alias group (keyed by the group's alias
  // numbered 1), so a run of similar names costs one probe each.
  dosname::ShortNameMap next(need_alias.size());
  bool dropped = false;
  for (const uint32_t i : need_alias) {
    const dosname::AliasMaker aliases(Host(i));
    uint32_t& number = *next.Insert(aliases.Numbered(1).view(), 1).first;
    entries_[i].alias = kNoName;
    for (; number <= 9'999'999; ++number) {
      const dosname::ShortName alias = aliases.Numbered(number);
      const uint32_t h = dosname::HashShortName(alias.view());
      const size_t slot = Probe(alias.view(), h);
      if (index_[slot] != 0) continue;
      entries_[i].alias = number & 0xFFFFFF;
      Place(slot, i, h);
      ++number;  // taken now: the next name of the group starts past it
      break;
    }
    dropped = dropped || entries_[i].alias == kNoName;
  }
  if (!dropped) return;

  // Names no alias could be formed for are not shown: the rest are
  // renumbered, their names kept one after another, and the lookup made again.
  std::string names;
  std::vector<Entry> kept;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].alias == kNoName) continue;
    Entry e = entries_[i];
    e.host = static_cast<uint32_t>(names.size());
    names.append(Host(i));
    names.push_back('\0');
    kept.push_back(e);
  }
  names_ = std::move(names);
  entries_ = std::move(kept);
  entries_.shrink_to_fit();
  MakeIndex(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const dosname::ShortName dos = Dos(i);
    const uint32_t h = dosname::HashShortName(dos.view());
    Place(Probe(dos.view(), h), i, h);
  }
}

std::shared_ptr<DirTable> ReadTable(int dir_fd, const std::function<bool()>& stop) {
  // The entries straight from the kernel, a buffer at a time: no stream of
  // our own to set up and tear down around each directory.
  if (::lseek(dir_fd, 0, SEEK_SET) != 0) return nullptr;
  auto table = std::make_shared<DirTable>();
  alignas(dirent64) char buffer[65536];
  for (;;) {
    const ssize_t n = ::getdents64(dir_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return nullptr;
    if (n == 0) break;
    if (stop && stop()) return nullptr;
    for (ssize_t at = 0; at < n;) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer + at);
      at += d->d_reclen;
      const std::string_view name = d->d_name;
      if (name == "." || name == "..") continue;
      if (d->d_type == DT_SOCK || d->d_type == DT_FIFO || d->d_type == DT_CHR || d->d_type == DT_BLK) continue;
      if (!table->Add(name, d->d_type)) return nullptr;
    }
  }
  table->Finish();
  return table;
}

}  // namespace kivo::dosfs
