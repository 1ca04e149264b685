#include "tree/tree_loader.h"

#include <algorithm>

#include "tree/drive_scan.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

bool UsableDrive(const DosFileSystem& fs, const std::string& drive) {
  const char letter = drive[0];
  if (letter < 'A' || letter > 'Z' || !fs.IsMapped(letter)) return false;
  return fs.IsDirectory(drive + "\\");
}

// Scans a drive into the DirTree, writing its tree file when it can be:
// a new file renamed into place once complete. Returns the problem met, if any.
std::optional<TreeProblem::Kind> ScanIntoTreeFile(MainScreen& main, DosFileSystem& fs, RefreshPace& pace,
                                                  DirTree& tree, const std::string& drive, const TreeLoad& how,
                                                  bool& stopped) {
  std::error_code error;
  std::optional<ReplacementFile> file = fs.ReplaceRootFile(drive[0], kTreeFileDosName, kTreeFileHostName, &error);
  DriveScan scan(fs, pace, main, tree, file ? &file->file() : nullptr, how.should_stop);
  scan.ScanDrive(drive);
  stopped = scan.stopped();
  if (stopped) return std::nullopt;  // the new file goes with `file`; the old one stays
  if (!file) return error == NotRegularFile() ? TreeProblem::kTreeFileNotRegular : TreeProblem::kTreeFileUnsaved;
  if (scan.write_failed() || file->Commit()) return TreeProblem::kTreeFileUnsaved;
  return std::nullopt;
}

}  // namespace

std::array<std::string, 2> TreeProblemText(const TreeProblem& problem) {
  const std::string& d = problem.drive;
  switch (problem.kind) {
    case TreeProblem::kNoDrive:
      return {"Drive " + d + " cannot be used; it is left out.", "Press any key"};
    case TreeProblem::kTreeFileUnread:
      return {"The tree file of " + d + " cannot be read.", "Press any key"};
    case TreeProblem::kTreeFileUnsaved:
      return {"The tree of " + d + " could not be written to disk.", "Press any key"};
    case TreeProblem::kTreeFileNotRegular:
      return {d + "\\kivotree.lst is not a regular file; left alone.", "Press any key"};
    case TreeProblem::kSameDirectory:
      return {"Drive " + d + " is the same directory as " + problem.other + "; it is left out.", "Press any key"};
    case TreeProblem::kTreeFull:
      return {"The tree is full; drive " + d + " is left out.", "Press any key"};
  }
  return {"", ""};
}

std::vector<TreeProblem> LoadDriveTrees(MainScreen& main, DosFileSystem& fs, RefreshPace& pace, TreeState& state,
                                        std::string_view tail, const TreeLoad& how) {
  DriveList named = DriveList::NamedInTail(tail);
  if (!named.empty()) {
    state.drives = std::move(named);
  } else if (!how.trees_only || state.drives.empty()) {
    state.drives = DriveList::FromTail(tail, fs.CurrentDrive());
  }

  std::vector<TreeProblem> problems;
  auto report = [&problems](const std::string& drive, TreeProblem::Kind kind, std::string other = {}) {
    TreeProblem p{drive, kind, std::move(other)};
    if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
  };

  state.dirs.Clear();
  std::vector<std::pair<HostDirId, std::string>> loaded;  // the host directory of each drive taken
  for (const std::string& drive : state.drives.entries()) {
    if (!UsableDrive(fs, drive)) {
      report(drive, TreeProblem::kNoDrive);
      continue;
    }
    const std::optional<HostDirId> id = fs.DirectoryId(drive + "\\");
    // Another letter on a directory already taken would show its tree twice (and share its tree file).
    const auto same = std::find_if(loaded.begin(), loaded.end(),
                                   [&](const auto& l) { return id && l.first == *id && l.second != drive; });
    if (same != loaded.end()) {
      report(drive, TreeProblem::kSameDirectory, same->second);
      continue;
    }
    if (id) loaded.emplace_back(*id, drive);
    if (state.dirs.full()) {
      report(drive, TreeProblem::kTreeFull);
      continue;
    }
    std::error_code error;
    std::optional<InputFile> file;
    if (drive != how.rescan) file = fs.OpenRootFile(drive[0], kTreeFileDosName, kTreeFileHostName, &error);
    if (file) {
      ReadTreeFile(*file, state.dirs);
    } else if (drive != how.rescan && error != std::errc::no_such_file_or_directory && error != NotRegularFile() &&
               error != std::errc::is_a_directory) {
      report(drive, TreeProblem::kTreeFileUnread);
    } else {
      bool stopped = false;
      if (const auto problem = ScanIntoTreeFile(main, fs, pace, state.dirs, drive, how, stopped)) {
        report(drive, *problem);
      }
      if (stopped) return problems;
    }
  }
  return problems;
}

}  // namespace kivo
