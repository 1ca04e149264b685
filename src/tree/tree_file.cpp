/*
 * Parses a tree file as a stream of bytes and appends its paths to the table. Feed gathers an
 * entry across block borders, EndEntry checks and completes it, and Add stores it. Finish must
 * follow the last Feed, or a last line without a line end would be lost.
 */
#include "tree/tree_file.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kivo {

std::string TreeFileName(std::string_view drive) { return std::string(drive) + "\\kivotree.lst"; }

std::string TreeFileLine(std::string_view path) {
  std::string line(path);
  line += '\0';
  line += "\r\n";
  return line;
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void TreeFileReader::Add(std::string_view entry) {
  if (left_out_) return;
  if (!tree_.Append(entry)) {
    left_out_ = true;
    return;
  }
  ++added_;
}

void TreeFileReader::EndEntry() {
  std::string& e = entry_;
  if (line_bytes_ <= kMaxLineBytes && e.size() >= 3 && IsLetter(e[0]) && e[1] == ':' && e[2] == '\\') {
    // The entry stands for the same place on the drive the file is read for.
    e.replace(0, 2, drive_);
    // Added before the length check, so a path of 4096 bytes without its backslash becomes 4097
    // and is dropped.
    if (e.back() != '\\') e += '\\';
    const bool root = e.size() == 3;
    if (e.size() <= kMaxTreePathBytes && !(root && root_done_)) {
      // The first valid entry brings the root in, listed or not: a file holding only "C:\DOS" adds
      // two entries.
      if (!root_done_) {
        Add(drive_ + "\\");
        root_done_ = true;
      }
      if (!root) Add(e);
    }
  }
  e.clear();
  line_bytes_ = 0;
  leading_ = true;
}

bool TreeFileReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (left_out_) return false;
    // For CR LF the LF ends a second, empty entry, which EndEntry drops as too short.
    if (c == '\r' || c == '\n' || c == ',') {
      EndEntry();
      continue;
    }
    // A line past the limit is no entry: its further bytes are only counted.
    if (++line_bytes_ > kMaxLineBytes) {
      // The count stays above the limit until the line ends, which is how EndEntry knows to reject
      // it.
      entry_.clear();
      continue;
    }
    if (c == '\0' || (c == ' ' && leading_)) continue;
    entry_ += c;
    leading_ = false;
  }
  return !left_out_;
}

int TreeFileReader::Finish() {
  if (!left_out_) EndEntry();
  return added_;
}

TreeFileResult ReadTreeFile(std::string_view bytes, DirTree& tree, std::string_view drive) {
  TreeFileReader reader(tree, drive);
  reader.Feed(bytes);
  const int added = reader.Finish();
  return {added, reader.left_out()};
}

uint64_t MaxTreeFileBytes(size_t capacity) {
  constexpr uint64_t kLine = TreeFileReader::kMaxLineBytes + 2;  // with its CR LF
  const uint64_t lines = capacity;
  // Dividing first avoids overflow with kUnlimited; 256 directories give 256 * 4099 = 1049344
  // bytes.
  return lines > std::numeric_limits<uint64_t>::max() / kLine ? std::numeric_limits<uint64_t>::max() : lines * kLine;
}

TreeFileResult ReadTreeFile(const InputFile& file, DirTree& tree, std::string_view drive,
                            const std::function<bool()>& should_stop) {
  TreeFileReader reader(tree, drive);
  const uint64_t limit = MaxTreeFileBytes(tree.capacity());
  std::array<uint8_t, 65536> block{};
  for (uint64_t offset = 0; offset < limit;) {
    // Finish still runs after a stop, so the result looks like a normal end; LoadDriveTrees asks
    // should_stop again to tell them apart.
    if (should_stop && should_stop()) break;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), limit - offset));
    const size_t n = file.ReadAt(offset, std::span(block.data(), want));
    if (n == 0) break;
    offset += n;
    if (!reader.Feed(std::string_view(reinterpret_cast<const char*>(block.data()), n))) break;
  }
  const int added = reader.Finish();
  return {added, reader.left_out()};
}

}  // namespace kivo
