#include "tree/drive_scan.h"

#include "screen/text.h"
#include "tree/tree_file.h"

namespace kivo {

void DriveScan::ScanDrive(std::string_view drive) {
  visited_.clear();
  const std::string root = std::string(drive) + "\\";
  if (auto id = fs_.DirectoryId(root)) visited_.insert(*id);
  ScanDirectory(root);
  RefreshIfDue(true);
}

void DriveScan::ScanDirectory(const std::string& path) {
  AddTreeEntry(path);
  main_.screen().PrintAt("Scanning Drive", 5, 7, main_.scheme().normal_text);
  if (tree_.full()) return;
  // One search per level: it keeps its place while the levels below run.
  DosSearch search(fs_);
  for (int rc = search.First(path + "*.", dosattr::kDirectory); rc == 0; rc = search.Next()) {
    const DosEntry& found = search.found();
    if (found.name == "." || found.name == ".." || (found.attr & dosattr::kDirectory) == 0) continue;
    const std::string dir = path + found.name;
    if (!fs_.IsDirectory(dir)) continue;
    const auto id = fs_.DirectoryId(dir);
    if (!id || !visited_.insert(*id).second) continue;
    ScanDirectory(dir + "\\");
    if (tree_.full()) return;
  }
}

void DriveScan::AddTreeEntry(const std::string& path) {
  if (!tree_.Append(path)) return;
  if (file_ && !write_failed_ && !file_->Write(TreeFileLine(path))) write_failed_ = true;
  main_.screen().PrintAt(PadRight(path, 55), main_.rows() - 7, 3, main_.scheme().selection_bar);
  RefreshIfDue(false);
}

void DriveScan::RefreshIfDue(bool force) {
  const long long now = clock_.MonotonicMs();
  if (force || !refreshed_ || now - last_refresh_ms_ >= kRefreshIntervalMs) {
    main_.screen().Refresh();
    refreshed_ = true;
    last_refresh_ms_ = now;
  }
}

}  // namespace kivo
