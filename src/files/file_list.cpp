#include "files/file_list.h"

#include <algorithm>

#include "screen/text.h"

namespace kivo {
namespace {

// Byte order of the names as blank-padded to 12 characters, which is the
// order of the name fields the window shows.
bool PaddedLess(const FileEntry& a, const FileEntry& b) {
  const size_t n = std::max(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(i < a.name.size() ? a.name[i] : ' ');
    const auto cb = static_cast<unsigned char>(i < b.name.size() ? b.name[i] : ' ');
    if (ca != cb) return ca < cb;
  }
  return false;
}

}  // namespace

std::string NameField(std::string_view dos_name) {
  std::string field(14, ' ');
  field.replace(1, 12, PadRight(dos_name, 12));
  return field;
}

void FileList::Clear() {
  entries_.clear();
  placeholder_ = false;
}

void FileList::Add(std::string_view dos_name, HostIdentity host) {
  entries_.push_back(FileEntry{std::string(dos_name), false, std::move(host)});
  placeholder_ = false;
}

void FileList::Sort() { std::sort(entries_.begin(), entries_.end(), PaddedLess); }

void FileList::SetPlaceholder() {
  entries_.assign(1, FileEntry{std::string(kPlaceholder), false, {}});
  placeholder_ = true;
  placeholder_mark_shown_ = false;
}

void FileList::ToggleTag(int n) {
  FileEntry& e = entries_[static_cast<size_t>(n - 1)];
  if (e.tagged) {
    e.tagged = false;
  } else if (placeholder_ && !placeholder_mark_shown_) {
    placeholder_mark_shown_ = true;
  } else {
    e.tagged = true;
  }
}

void FileList::Tag(int n) {
  entries_[static_cast<size_t>(n - 1)].tagged = true;
  if (placeholder_) placeholder_mark_shown_ = true;
}

void FileList::Untag(int n) {
  entries_[static_cast<size_t>(n - 1)].tagged = false;
  if (placeholder_) placeholder_mark_shown_ = true;
}

int FileList::FirstTagged() const {
  for (int n = 1; n <= file_count(); ++n)
    if (Tagged(n)) return n;
  return 0;
}

int FileList::TaggedCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const FileEntry& e) { return e.tagged; }));
}

std::string FileList::NameField(int n) const {
  return placeholder_ ? std::string(kPlaceholder) : kivo::NameField(Entry(n).name);
}

std::string FileList::Line(int n) const {
  if (n == 0) return " ";
  const FileEntry& e = Entry(n);
  std::string line = NameField(n) + " ";
  if (!placeholder_ || placeholder_mark_shown_) line += e.tagged ? kCheckMark : ' ';
  return line;
}

}  // namespace kivo
