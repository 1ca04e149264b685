/*
 * Walks a drive recursively; Record puts each accepted directory in the table and queues its line
 * for the tree file. All levels share path_: a level appends a name before going down and cuts it
 * back afterwards. Lines gather in pending_ and are written in blocks. stopped_ and left_out_
 * unwind the whole recursion, while too_deep_ only notes that a branch was skipped.
 */
#include "tree/drive_scan.h"

#include <cerrno>

#include "screen/text.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

// Tree file lines are written in blocks of about this many bytes.
constexpr size_t kWriteBlock = 64 * 1024;

constexpr int kScanRow = 5, kScanColumn = 7;
constexpr std::string_view kScanning = "Scanning Drive";

}  // namespace

void DriveScan::ScanDrive(std::string_view drive) {
  visited_.clear();
  // These flags describe one drive; write_failed_ is not reset, as the file already lacks lines.
  stopped_ = left_out_ = too_deep_ = false;
  found_ = 0;
  last_.clear();
  if (drive.empty()) return;
  main_.screen().PrintAt(kScanning, kScanRow, kScanColumn, main_.scheme().normal_text);
  std::optional<DosDirectory> root = DosDirectory::OpenRoot(fs_, drive.front());
  if (root && !ShouldStop()) {
    // The root's id goes in first, so a link back to it is not walked again.
    visited_.insert(root->id());
    path_.assign(drive);
    path_ += '\\';
    if (Record()) ScanDirectory(*root);
  }
  WritePending();
  ShowProgress(true);
  visited_ = {};
}

bool DriveScan::ShouldStop() {
  // The answer is kept: after one true, should_stop_ is not asked again and every level sees the
  // stop.
  if (!stopped_ && should_stop_ && should_stop_()) stopped_ = true;
  return stopped_;
}

void DriveScan::ScanDirectory(DosDirectory& dir) {
  if (ShouldStop()) return;
  // A directory of a million entries takes a while to read: a quit is heard meanwhile.
  const std::vector<std::string>& subdirectories = dir.Subdirectories([this] { return ShouldStop(); });
  for (size_t i = 0; i < subdirectories.size(); ++i) {
    if (ShouldStop()) return;
    Result<DosDirectory> sub = dir.Open(i);
    if (!sub) {
      // Out of descriptors: one is held per level, so the chain is too deep to walk.
      const std::error_code error = sub.failure().code();
      if (error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system)
        too_deep_ = true;
      continue;
    }
    if (!visited_.insert(sub->id()).second) continue;
    const size_t parent = path_.size();
    path_ += subdirectories[i];
    path_ += '\\';
    if (path_.size() > kMaxTreePathBytes || !sub->FilesReachable()) {
      // Everything below is deeper still.
      too_deep_ = true;
    } else if (!Record()) {
      path_.resize(parent);
      return;
    } else {
      ScanDirectory(*sub);
    }
    path_.resize(parent);
    if (stopped_ || left_out_) return;
  }
}

bool DriveScan::Record() {
  // The table comes first, so a directory that finds it full gets no line in the file either.
  if (!tree_.Append(path_)) {
    left_out_ = true;
    return false;
  }
  ++found_;
  last_ = path_;
  if (file_ && !write_failed_) {
    pending_ += path_;
    // The length is given because the text starts with a zero byte and would otherwise read as
    // empty.
    pending_ += std::string_view("\0\r\n", 3);
    if (pending_.size() >= kWriteBlock) WritePending();
  }
  ShowProgress(false);
  return true;
}

void DriveScan::WritePending() {
  if (file_ && !write_failed_ && !pending_.empty() && !file_->Write(pending_)) write_failed_ = true;
  // Cleared even after a failed write, so the buffer does not keep growing.
  pending_.clear();
}

void DriveScan::ShowProgress(bool force) {
  // Drawn only when the terminal is to show it.
  if (!force && !pace_.Due()) return;
  Screen& screen = main_.screen();
  const ColourScheme& scheme = main_.scheme();
  const std::string count = std::to_string(found_) + (found_ == 1 ? " directory" : " directories");
  screen.PrintAt(kScanning, kScanRow, kScanColumn, scheme.normal_text);
  // Padding to 20 columns wipes what a longer count left behind.
  screen.PrintAt(PadRight(count, 20), kScanRow, kScanColumn + static_cast<int>(kScanning.size()) + 2,
                 scheme.normal_text);
  screen.PrintAt(PadRight(std::string_view(last_).substr(0, ScreenLayout::kPaneTextWidth), ScreenLayout::kPaneTextWidth),
                 main_.layout().path_row(), ScreenLayout::kTreeTextColumn, scheme.selection_bar);
  pace_.Refresh();
}

}  // namespace kivo
