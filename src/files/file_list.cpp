/*
 * Packs each listed file into a small record plus bytes in one shared name buffer, and rebuilds
 * the 8.3 name on request. Both forms of Add end in Append, which writes the name bytes, the
 * record and a sort key together; Sort then reorders only the records, because their offsets into
 * the buffer stay valid. Tag and Untag keep a running count that lets a search for tagged entries
 * stop at once when there are none. An empty directory is a single placeholder record without name
 * bytes, so readers test for it before they touch the buffer.
 */
#include "files/file_list.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "pure/dos_name.h"
#include "pure/field_sort.h"
#include "screen/text.h"

namespace kivo {
namespace {

// The alias number an 8.3 name carries after its "~", 0 when it has none.
uint32_t AliasNumber(std::string_view dos_name) {
  const size_t tilde = dos_name.find('~');
  if (tilde == std::string_view::npos) return 0;
  // For README~12.TXT the tilde is at 6 and the dot at 9, so 9 - 6 - 1 = 2 digits are taken;
  // without a dot the count is huge and substr cuts it at the end of the name.
  const std::string_view digits = dos_name.substr(tilde + 1, dos_name.find('.', tilde) - tilde - 1);
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digits must fill the whole part: "~1A" or a bare "~" gives 0.
  return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

}  // namespace

std::string NameField(std::string_view dos_name) {
  std::string field(14, ' ');
  field.replace(1, 12, PadRight(dos_name, 12));
  return field;
}

namespace {

// Empties a container and gives its memory back (assigning {} would keep it).
template <typename T>
void Release(T& container) {
  T().swap(container);
}

}  // namespace

void FileList::Clear() {
  Release(entries_);
  Release(names_);
  Release(keys_);
  tagged_count_ = 0;
  left_out_ = 0;
  placeholder_ = false;
}

// A number is kept only if it rebuilds exactly dos_name; otherwise kOwnName makes Append store the
// 8.3 name itself.
bool FileList::Add(std::string_view dos_name, const HostIdentity& host) {
  uint32_t alias = kOwnName;
  if (!host.name.empty() && host.name.size() <= 255) {
    if (dosname::UpperShortName(host.name).view() == dos_name) {
      alias = 0;
    } else if (const uint32_t n = AliasNumber(dos_name); n > 0 && n < kOwnName &&
                                                         dosname::AliasOf(host.name, n).view() == dos_name) {
      alias = n;
    }
  }
  return Append(dos_name, host, alias);
}

bool FileList::Add(const DosEntry& found) {
  // The search formed the name from the host name itself: no need to form it again to check.
  return Append(found.name, found.host, found.alias < kOwnName ? found.alias : kOwnName);
}

bool FileList::Append(std::string_view dos_name, const HostIdentity& host, uint32_t alias) {
  std::string_view host_name = host.name;
  if (host_name.size() > 255) {
    host_name = {};  // longer than any host allows: only the 8.3 name is kept
    alias = kOwnName;
  }
  if (host_name.empty()) alias = kOwnName;
  const size_t own = alias == kOwnName ? 1 + std::min<size_t>(dos_name.size(), 255) : 0;
  // name_at has 32 bits, so the buffer must not outgrow it. Testing before anything is changed
  // leaves the list as it was on false.
  if (names_.size() + host_name.size() + own > std::numeric_limits<uint32_t>::max()) return false;

  Stored e;
  e.inode = host.inode;
  e.time = host.time;
  e.name_at = static_cast<uint32_t>(names_.size());
  e.name_size = static_cast<uint8_t>(host_name.size()) & 0xFFu;
  e.alias = alias & kOwnName;
  names_.append(host_name);
  if (own > 0) {
    names_.push_back(static_cast<char>(own - 1));
    names_.append(dos_name.substr(0, own - 1));
  }
  entries_.push_back(e);
  const FieldKey key = FieldKeyOf(dos_name, 0);
  keys_.push_back({key.high, key.low});
  placeholder_ = false;
  return true;
}

std::string FileList::DosName(const Stored& e) const {
  const std::string_view host = HostName(e);
  if (e.alias == 0) return std::string(dosname::UpperShortName(host).view());
  if (e.alias != kOwnName) return std::string(dosname::AliasOf(host, e.alias).view());
  // The length byte lies right after the host name: with name_at 100 and name_size 5 it is at 105,
  // and the 8.3 name starts at 106.
  const size_t at = e.name_at + e.name_size;
  return names_.substr(at + 1, static_cast<unsigned char>(names_[at]));
}

void FileList::Sort() {
  // By the name fields' keys; entries of equal fields keep their order.
  std::vector<FieldKey> order(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i < keys_.size()) {
      order[i] = FieldKey{keys_[i].high, keys_[i].low, static_cast<uint32_t>(i)};
    } else {
      // An earlier Sort has released the keys, so sorting again forms them from the names.
      order[i] = FieldKeyOf(DosName(entries_[i]), static_cast<uint32_t>(i));
    }
  }
  // The keys are copied into order by now; freeing them first lowers the peak memory of the sort.
  Release(keys_);
  SortFieldKeys(order);
  std::vector<Stored> sorted;
  sorted.reserve(entries_.size());
  for (const FieldKey& k : order) sorted.push_back(entries_[k.index]);
  entries_ = std::move(sorted);
  names_.shrink_to_fit();
}

void FileList::SetPlaceholder() {
  Clear();
  entries_.assign(1, Stored{});
  entries_.front().alias = kOwnName;
  placeholder_ = true;
  placeholder_mark_shown_ = false;
}

FileEntry FileList::Entry(int n) const {
  const Stored& e = entries_[Index(n)];
  // The placeholder has no length byte in names_, so DosName must not be called for it: its substr
  // would start past the end and throw.
  if (placeholder_) return FileEntry{std::string(kPlaceholder), e.tagged != 0, {}};
  return FileEntry{DosName(e), e.tagged != 0, Host(n)};
}

void FileList::ToggleTag(int n) {
  const Stored& e = entries_[Index(n)];
  if (e.tagged) {
    Untag(n);
  } else if (placeholder_ && !placeholder_mark_shown_) {
    // The first SPACE only turns the empty mark into a blank; the next one sets the tag.
    placeholder_mark_shown_ = true;
  } else {
    Tag(n);
  }
}

void FileList::Tag(int n) {
  Stored& e = entries_[Index(n)];
  // Counting only a real change keeps tagged_count_ right when an entry is tagged twice.
  if (!e.tagged) ++tagged_count_;
  e.tagged = 1;
  if (placeholder_) placeholder_mark_shown_ = true;
}

void FileList::Untag(int n) {
  Stored& e = entries_[Index(n)];
  if (e.tagged) --tagged_count_;
  e.tagged = 0;
  if (placeholder_) placeholder_mark_shown_ = true;
}

int FileList::NextTagged(int after) const {
  if (tagged_count_ == 0) return 0;
  for (int n = std::max(after, 0) + 1; n <= file_count(); ++n)
    if (Tagged(n)) return n;
  return 0;
}

std::string FileList::NameField(int n) const {
  return placeholder_ ? std::string(kPlaceholder) : kivo::NameField(Name(n));
}

std::string FileList::Line(int n) const {
  // Answered before Index, which would wrap 0 to the largest size_t.
  if (n == 0) return " ";
  const Stored& e = entries_[Index(n)];
  std::string line = NameField(n) + " ";
  if (!placeholder_ || placeholder_mark_shown_) line += e.tagged ? kCheckMark : ' ';
  return line;
}

std::string FileList::Name(int n) const {
  return placeholder_ ? std::string(kPlaceholder) : DosName(entries_[Index(n)]);
}

HostIdentity FileList::Host(int n) const {
  if (placeholder_) return {};
  const Stored& e = entries_[Index(n)];
  // The name is copied out of names_, so an identity taken before the list is read again stays
  // usable, as CreateArchive needs.
  return HostIdentity{std::string(HostName(e)), e.inode, e.time};
}

}  // namespace kivo
