#include "tree/drive_scan.h"

#include "screen/text.h"
#include "tree/tree_file.h"

namespace kivo {

void DriveScan::ScanDrive(std::string_view drive) {
  visited_.clear();
  stopped_ = false;
  if (drive.empty()) return;
  std::optional<DosDirectory> root = DosDirectory::OpenRoot(fs_, drive.front());
  if (root && !ShouldStop()) {
    visited_.insert(root->id());
    ScanDirectory(*root, std::string(drive) + "\\");
  }
  pace_.Refresh();
}

bool DriveScan::ShouldStop() {
  if (!stopped_ && should_stop_ && should_stop_()) stopped_ = true;
  return stopped_;
}

void DriveScan::ScanDirectory(DosDirectory& dir, const std::string& path) {
  AddTreeEntry(path);
  main_.screen().PrintAt("Scanning Drive", 5, 7, main_.scheme().normal_text);
  if (tree_.full() || ShouldStop()) return;
  const std::vector<std::string>& subdirectories = dir.Subdirectories();
  for (size_t i = 0; i < subdirectories.size(); ++i) {
    if (ShouldStop()) return;
    std::optional<DosDirectory> sub = dir.Open(i);
    if (!sub || !visited_.insert(sub->id()).second) continue;
    ScanDirectory(*sub, path + subdirectories[i] + "\\");
    if (tree_.full() || stopped_) return;
  }
}

void DriveScan::AddTreeEntry(const std::string& path) {
  if (!tree_.Append(path)) return;
  if (file_ && !write_failed_ && !file_->Write(TreeFileLine(path))) write_failed_ = true;
  main_.screen().PrintAt(PadRight(path, ScreenLayout::kPaneTextWidth), main_.layout().path_row(),
                         ScreenLayout::kTreeTextColumn, main_.scheme().selection_bar);
  pace_.RefreshIfDue();
}

}  // namespace kivo
