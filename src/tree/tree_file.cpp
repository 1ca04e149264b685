#include "tree/tree_file.h"

#include <algorithm>
#include <array>

namespace kivo {

std::string TreeFileName(std::string_view drive) { return std::string(drive) + "\\kivotree.lst"; }

std::string TreeFileLine(std::string_view path) {
  std::string line(path);
  line += '\0';
  line += "\r\n";
  return line;
}

void TreeFileReader::EndEntry() {
  if (!entry_.empty() && line_bytes_ <= kMaxLineBytes && tree_.Append(entry_)) ++added_;
  entry_.clear();
  line_bytes_ = 0;
  leading_ = true;
}

bool TreeFileReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (tree_.full()) return false;
    if (c == '\r' || c == '\n' || c == ',') {
      EndEntry();
      continue;
    }
    // A line past the limit is no entry: its further bytes are only counted.
    if (++line_bytes_ > kMaxLineBytes) {
      entry_.clear();
      continue;
    }
    if (c == '\0' || (c == ' ' && leading_)) continue;
    entry_ += c;
    leading_ = false;
  }
  return !tree_.full();
}

int TreeFileReader::Finish() {
  if (!tree_.full()) EndEntry();
  return added_;
}

int ReadTreeFile(std::string_view bytes, DirTree& tree) {
  TreeFileReader reader(tree);
  reader.Feed(bytes);
  return reader.Finish();
}

int ReadTreeFile(const InputFile& file, DirTree& tree) {
  TreeFileReader reader(tree);
  std::array<uint8_t, 8192> block{};
  for (uint64_t offset = 0; offset < kMaxTreeFileBytes;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), kMaxTreeFileBytes - offset));
    const size_t n = file.ReadAt(offset, std::span(block.data(), want));
    if (n == 0) break;
    offset += n;
    if (!reader.Feed(std::string_view(reinterpret_cast<const char*>(block.data()), n))) break;
  }
  return reader.Finish();
}

}  // namespace kivo
