// The walk of one drive's directories into the DirTree and its tree file.
//
// Order: depth first, pre-order; the subdirectories of each directory in
// byte order of their 8.3 names, so the tree reads alphabetically at every
// level. Only what a "*." search with the directory attribute finds is
// entered: names with an extension, hidden and system directories stay out
// with everything below them, and so does a link leading out of the drive. A
// host directory reached a second time (a link) is left out, and so is a
// directory the DOS layer could not list: one whose path is longer than a
// tree holds (kMaxTreePathBytes) or too long for the host. The walk ends at
// the first directory that finds the DirTree full. Each directory is read
// once, opened relative to its parent, so the walk costs the same per entry
// at any depth.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "host/dos_fs.h"
#include "host/host_file.h"
#include "screen/main_screen.h"
#include "screen/refresh_pace.h"
#include "tree/dir_tree.h"

namespace kivo {

class DriveScan {
 public:
  // file: the open tree file, or nullptr to scan into memory only. The
  // count of directories found, the path line and the terminal are brought
  // up to date at the program's pace while the scan runs.
  // should_stop is asked before each directory is read and between its
  // entries; once it returns true the walk ends (stopped() from then on).
  DriveScan(const DosFileSystem& fs, RefreshPace& pace, MainScreen& main, DirTree& tree, OutputFile* file,
            std::function<bool()> should_stop = {})
      : fs_(fs), pace_(pace), main_(main), tree_(tree), file_(file), should_stop_(std::move(should_stop)) {}

  // Appends the directories of a drive ("C:") to the DirTree and the tree
  // file, showing the count found and the directory last recorded as it
  // goes; the last one is on the terminal when it returns, and every line
  // is handed to the tree file.
  void ScanDrive(std::string_view drive);

  // True when a line could not be written to the tree file.
  bool write_failed() const { return write_failed_; }
  // True when should_stop ended the walk before it was done.
  bool stopped() const { return stopped_; }
  // True when a directory found the DirTree full: the drive has more than the tree shows.
  bool left_out() const { return left_out_; }
  // True when directories were left out for the length of their paths.
  bool too_deep() const { return too_deep_; }
  // The directories this scan recorded.
  int found() const { return found_; }

 private:
  struct IdHash {
    size_t operator()(const HostDirId& id) const { return std::hash<uint64_t>()(id.inode * 31 + id.device); }
  };
  // Walks below a directory already recorded, whose path is path_.
  void ScanDirectory(DosDirectory& dir);
  // Records path_: a DirTree entry and a tree file line. False, and nothing
  // recorded, when the DirTree is full.
  bool Record();
  bool ShouldStop();
  void WritePending();
  void ShowProgress(bool force);

  const DosFileSystem& fs_;
  RefreshPace& pace_;
  MainScreen& main_;
  DirTree& tree_;
  OutputFile* file_;
  std::function<bool()> should_stop_;
  std::unordered_set<HostDirId, IdHash> visited_;
  std::string path_;      // the DOS path of the directory being walked
  std::string last_;      // the directory recorded last
  std::string pending_;   // tree file lines not yet written
  bool write_failed_ = false;
  bool stopped_ = false;
  bool left_out_ = false;
  bool too_deep_ = false;
  int found_ = 0;
};

}  // namespace kivo
