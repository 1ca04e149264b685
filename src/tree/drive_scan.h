// The walk of one drive's directories into the DirTree and its tree file.
//
// Order: depth first, pre-order; siblings in the host's listing order. Only
// what a "*." search with the directory attribute finds is entered: names
// with an extension, hidden and system directories stay out with everything
// below them, and so does a link leading out of the drive. A host directory
// reached a second time (a link) is left out. Once the DirTree is full the
// walk ends. Each directory is read once, opened relative to its parent, so
// the walk costs the same per entry at any depth.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "host/dos_fs.h"
#include "host/host_file.h"
#include "screen/main_screen.h"
#include "screen/refresh_pace.h"
#include "tree/dir_tree.h"

namespace kivo {

class DriveScan {
 public:
  // file: the open tree file, or nullptr to scan into memory only. The
  // terminal is refreshed at the program's pace while the scan runs.
  // should_stop is asked before each directory is read and between its
  // entries; once it returns true the walk ends (stopped() from then on).
  DriveScan(const DosFileSystem& fs, RefreshPace& pace, MainScreen& main, DirTree& tree, OutputFile* file,
            std::function<bool()> should_stop = {})
      : fs_(fs), pace_(pace), main_(main), tree_(tree), file_(file), should_stop_(std::move(should_stop)) {}

  // Appends the directories of a drive ("C:") to the DirTree and the tree
  // file, showing each on the output path line; the last one is on the
  // terminal when it returns.
  void ScanDrive(std::string_view drive);
  // Records one directory: a DirTree entry, a tree file line and the output
  // path line. Nothing at all once the DirTree is full.
  void AddTreeEntry(const std::string& path);

  // True when a line could not be written to the tree file.
  bool write_failed() const { return write_failed_; }
  // True when should_stop ended the walk before it was done.
  bool stopped() const { return stopped_; }

 private:
  // Records a directory (path ends in a backslash) and walks below it.
  void ScanDirectory(DosDirectory& dir, const std::string& path);
  bool ShouldStop();

  const DosFileSystem& fs_;
  RefreshPace& pace_;
  MainScreen& main_;
  DirTree& tree_;
  OutputFile* file_;
  std::function<bool()> should_stop_;
  std::set<HostDirId> visited_;
  bool write_failed_ = false;
  bool stopped_ = false;
};

}  // namespace kivo
