// A directory's entries as the DOS layer sees them: host names in listing
// order with their 8.3 names. Internal to the host library.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pure/dos_name.h"

namespace kivo::dosfs {

// A directory's entries in listing order, with a lookup by DOS name. Host
// names sit one after another in a single buffer, each ending in a NUL. A
// DOS name is not stored: it is the host name upper-cased, or the host name's
// alias with the number kept in the entry, so an entry costs 8 bytes and its
// slot in the lookup about 5 beyond its host name.
class DirTable {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  size_t size() const { return entries_.size(); }
  // Entry i's host name; it ends where the next one begins (the names lie in
  // entry order, each with its NUL), so its length costs no search.
  std::string_view Host(size_t i) const {
    const size_t end = i + 1 < entries_.size() ? entries_[i + 1].host : names_.size();
    return {names_.data() + entries_[i].host, end - entries_[i].host - 1};
  }
  const char* HostCString(size_t i) const { return names_.data() + entries_[i].host; }
  dosname::ShortName Dos(size_t i) const;
  // The number of the alias that is entry i's DOS name; 0 for the host name upper-cased.
  uint32_t AliasNumber(size_t i) const { return entries_[i].alias; }
  // From the listing; DT_UNKNOWN and DT_LNK need a stat.
  unsigned char Type(size_t i) const { return static_cast<unsigned char>(entries_[i].type); }

  // The entry whose DOS name is name, compared without regard to case; else
  // the entry whose host name it is, exactly, else but for the case of
  // ASCII letters (the first such in byte order), so a long name is found as
  // it stands on the host as well as by its alias.
  size_t Find(std::string_view name) const;
  // The entry whose host name is host.
  size_t FindHost(std::string_view host) const;

  // Adds a listed entry; false when the names no longer fit 32-bit offsets.
  bool Add(std::string_view host, unsigned char type);
  // Gives every entry its DOS name, drops those without one, and builds the
  // lookup: the same names dosname::AssignShortNames gives, in one pass over
  // the entries with the lookup itself as the table of names taken.
  void Finish();

 private:
  struct Entry {
    uint32_t host = 0;       // offset of the host name in names_
    uint32_t alias : 24 = 0;  // the alias number; 0 when the DOS name is the host name upper-cased
    uint32_t type : 8 = DT_UNKNOWN;
  };
  static_assert(sizeof(Entry) == 8);

  static constexpr uint32_t kNoName = 0xFFFFFF;  // alias of an entry that got no DOS name

  // The lookup's slot for a DOS name with hash h: the slot holding the
  // entry of that name, or the free slot where it would go.
  size_t Probe(std::string_view dos, uint32_t h) const;
  // Puts entry i, whose DOS name has hash h, into the free slot.
  void Place(size_t slot, size_t i, uint32_t h) { index_[slot] = static_cast<uint32_t>(i + 1) | (h & ~entry_mask_); }
  void MakeIndex(size_t entries);

  std::string names_;
  std::vector<Entry> entries_;
  // Open addressing by DOS name: in each slot the entry number + 1 in the low
  // bits (entry_mask_), the high bits of the name's hash above them; 0 for a
  // free slot. The hash bits spare most probes the forming of a DOS name.
  std::vector<uint32_t> index_;
  uint32_t entry_mask_ = 0;
};

// Reads the directory open as dir_fd in one pass (from its start, whatever
// the descriptor's position; it is left at the end). Sockets, pipes and devices are left out when
// the listing says what they are; everything else takes part in the aliases.
// stop, when given, is asked between blocks of entries; once it returns
// true the reading ends with no table.
std::shared_ptr<DirTable> ReadTable(int dir_fd, const std::function<bool()>& stop = {});

}  // namespace kivo::dosfs
