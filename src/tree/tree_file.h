// The tree cache file X:\kivotree.lst in each drive's root: one line per
// directory in scan order, each line the full path, a zero byte, CR LF.
// No header, no count, no end line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/host_file.h"
#include "tree/dir_tree.h"

namespace kivo {

// The tree file's DOS name in a drive's root, and the host name it gets when
// the root has none.
inline constexpr std::string_view kTreeFileDosName = "KIVOTREE.LST";
inline constexpr std::string_view kTreeFileHostName = "kivotree.lst";

// The longest directory path a tree holds, in bytes: the scan records no
// longer one and the reader takes none, so a tree read back is the tree
// scanned.
inline constexpr size_t kMaxTreePathBytes = 4096;

// Returns the tree file of a drive: "C:" gives "C:\kivotree.lst".
std::string TreeFileName(std::string_view drive);

// Returns the bytes of one tree file line for a path.
std::string TreeFileLine(std::string_view path);

// Reads the tree file of one drive, fed in blocks, appending entries to the
// table. A tree file describes its own drive's directory, whatever letter it
// was written under: every entry is taken as a path on the drive it is read
// for (C:\DOS\ read for D: is D:\DOS\), and the drive's root comes first and
// once. Each line loses its leading blanks and every zero byte; a comma also
// ends an entry; lines may end in CR LF, LF or CR; an entry gets its final
// backslash when it lacks one. No entry is made of an empty line, of one that
// is no absolute path (a letter, a colon and a backslash first), or of a line
// of more than kMaxLineBytes bytes (zero bytes and blanks counted). Holds at
// most one line, whatever the blocks hold.
class TreeFileReader {
 public:
  // The longest path and its zero byte.
  static constexpr size_t kMaxLineBytes = kMaxTreePathBytes + 1;

  // drive: the drive the file belongs to, such as "D:".
  TreeFileReader(DirTree& tree, std::string_view drive) : tree_(tree), drive_(drive.substr(0, 2)) {}
  // Takes the next bytes; false once an entry found no room in the table
  // (nothing more is used).
  bool Feed(std::string_view bytes);
  // Ends the last line; returns the number of entries appended.
  int Finish();
  // True when an entry found no room: the file holds more than the table took.
  bool left_out() const { return left_out_; }

 private:
  void EndEntry();
  void Add(std::string_view entry);
  DirTree& tree_;
  std::string drive_;
  std::string entry_;
  size_t line_bytes_ = 0;  // bytes of the current entry so far, the skipped ones too
  bool leading_ = true;    // still skipping the blanks before an entry
  bool root_done_ = false;  // the drive's root is in the table
  bool left_out_ = false;
  int added_ = 0;
};

struct TreeFileResult {
  int added = 0;          // entries appended
  bool left_out = false;  // the table was full before the file's end
};

// Appends the entries of a tree file's bytes for a drive to the table,
// stopping when it is full.
TreeFileResult ReadTreeFile(std::string_view bytes, DirTree& tree, std::string_view drive);

// How far an open tree file is read for a table of the given capacity: room
// for that many of the longest lines, so neither memory nor time grows with
// what the file holds beyond what the table can take.
uint64_t MaxTreeFileBytes(size_t capacity);

// Reads an open tree file in blocks of a few KiB: up to the entry that finds
// no room, and no further than MaxTreeFileBytes of the table's capacity.
// should_stop is asked between blocks; once it returns true reading ends.
TreeFileResult ReadTreeFile(const InputFile& file, DirTree& tree, std::string_view drive,
                            const std::function<bool()>& should_stop = {});

}  // namespace kivo
