#include "files/file_list.h"

#include "screen/text.h"

namespace kivo {

std::string NameEntry(std::string_view dos_name) { return " " + PadRight(dos_name, 12) + " "; }

void FileList::Clear() {
  Names.assign(1, "");
  TagMark.assign(1, "");
  FileCount = 0;
}

void FileList::Add(std::string_view dos_name) {
  Names.push_back(NameEntry(dos_name));
  TagMark.emplace_back(" ");
  ++FileCount;
}

void FileList::SetPlaceholder() {
  Clear();
  Names.emplace_back(kPlaceholder);
  TagMark.emplace_back("");
  FileCount = 1;
}

std::string FileList::Line(int i) const {
  const auto k = static_cast<size_t>(i);
  return Names[k] + " " + TagMark[k];
}

std::string_view FileList::Name(int i) const { return TrimBlanks(Names[static_cast<size_t>(i)]); }

}  // namespace kivo
