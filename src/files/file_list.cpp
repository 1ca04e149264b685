#include "files/file_list.h"

#include <unordered_map>

#include "files/sort_strings.h"
#include "screen/text.h"

namespace kivo {

std::string NameEntry(std::string_view dos_name) {
  std::string entry(14, ' ');
  entry.replace(1, 12, PadRight(dos_name, 12));
  return entry;
}

void FileList::Clear() {
  Names.assign(1, "");
  TagMark.assign(1, "");
  Host.assign(1, HostIdentity{});
  FileCount = 0;
}

void FileList::Add(std::string_view dos_name, HostIdentity host) {
  Names.push_back(NameEntry(dos_name));
  TagMark.emplace_back(" ");
  Host.push_back(std::move(host));
  ++FileCount;
}

void FileList::Sort() {
  // The names of one directory are unique, so each finds its identity again after the sort.
  std::unordered_map<std::string, HostIdentity> id_of;
  id_of.reserve(static_cast<size_t>(FileCount));
  for (int i = 1; i <= FileCount; ++i) {
    id_of.emplace(Names[static_cast<size_t>(i)], std::move(Host[static_cast<size_t>(i)]));
  }
  SortStrings(Names, 1, static_cast<size_t>(FileCount));
  for (int i = 1; i <= FileCount; ++i) Host[static_cast<size_t>(i)] = std::move(id_of[Names[static_cast<size_t>(i)]]);
}

void FileList::SetPlaceholder() {
  Clear();
  Names.emplace_back(kPlaceholder);
  TagMark.emplace_back("");
  Host.emplace_back();
  FileCount = 1;
}

std::string FileList::Line(int i) const {
  const auto k = static_cast<size_t>(i);
  return Names[k] + " " + TagMark[k];
}

std::string_view FileList::Name(int i) const { return TrimBlanks(Names[static_cast<size_t>(i)]); }

}  // namespace kivo
