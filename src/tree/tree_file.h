// The tree cache file X:\kivotree.lst in each drive's root: one line per
// directory in scan order, each line the full path, a zero byte, CR LF.
// No header, no count, no end line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_file.h"
#include "tree/dir_tree.h"

namespace kivo {

// The tree file's DOS name in a drive's root, and the host name it gets when
// the root has none.
inline constexpr std::string_view kTreeFileDosName = "KIVOTREE.LST";
inline constexpr std::string_view kTreeFileHostName = "kivotree.lst";

// Returns the tree file of a drive: "C:" gives "C:\kivotree.lst".
std::string TreeFileName(std::string_view drive);

// Returns the bytes of one tree file line for a path.
std::string TreeFileLine(std::string_view path);

// Reads tree file bytes fed in blocks, appending entries to the table. Each
// line loses its leading blanks and every zero byte; a comma also ends an
// entry; lines may end in CR LF, LF or CR; empty entries are skipped; a line
// of more than kMaxLineBytes bytes (zero bytes and blanks counted) is no
// entry. Holds at most one line, whatever the blocks hold.
class TreeFileReader {
 public:
  static constexpr size_t kMaxLineBytes = 260;

  explicit TreeFileReader(DirTree& tree) : tree_(tree) {}
  // Takes the next bytes; false once the table is full (nothing more is used).
  bool Feed(std::string_view bytes);
  // Ends the last line; returns the number of entries appended.
  int Finish();

 private:
  void EndEntry();
  DirTree& tree_;
  std::string entry_;
  size_t line_bytes_ = 0;  // bytes of the current entry so far, the skipped ones too
  bool leading_ = true;    // still skipping the blanks before an entry
  int added_ = 0;
};

// Appends the entries of a tree file's bytes to the table, stopping when it
// is full. Returns the number of entries appended.
int ReadTreeFile(std::string_view bytes, DirTree& tree);

// Reads an open tree file in blocks of a few KiB: up to the entry that fills
// the table, and no further than kMaxTreeFileBytes (256 full lines fit many
// times over), so neither memory nor time grows with what the file holds.
inline constexpr uint64_t kMaxTreeFileBytes = 1 << 20;
int ReadTreeFile(const InputFile& file, DirTree& tree);

}  // namespace kivo
