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

// Errors that say the root itself may not be written.
bool Unwritable(const std::error_code& error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

// What a drive's scan met.
struct ScanOutcome {
  std::vector<TreeProblem::Kind> problems;
  bool stopped = false;
};

// Scans a drive into the DirTree, writing its tree file when it can be: a
// new file renamed into place once complete, in the root, else (or with
// cache_trees) in the cache under cache_name.
ScanOutcome ScanIntoTreeFile(MainScreen& main, DosFileSystem& fs, RefreshPace& pace, DirTree& tree,
                             const std::string& drive, const TreeLoad& how, const std::string& cache_name) {
  const bool cached = how.cache && !cache_name.empty();
  std::error_code error;
  std::optional<ReplacementFile> file;
  bool in_cache = false;
  if (!how.cache_trees) {
    if (auto root = fs.ReplaceRootFile(drive[0], kTreeFileDosName, kTreeFileHostName)) file.emplace(std::move(*root));
    else error = root.failure().code();
  }
  if (!file && (how.cache_trees || (cached && Unwritable(error)))) {
    // With cache_trees and no cache to write to, the root is not written either.
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (cached) {
      if (auto in = how.cache->Replace(cache_name)) file.emplace(std::move(*in));
      else error = in.failure().code();
    }
    in_cache = file.has_value();
  }
  DriveScan scan(fs, pace, main, tree, file ? &file->file() : nullptr, how.should_stop);
  scan.ScanDrive(drive);
  ScanOutcome out;
  out.stopped = scan.stopped();
  if (out.stopped) return out;  // the new file goes with `file`; the old one stays
  if (scan.left_out()) out.problems.push_back(TreeProblem::kTreeCut);
  if (scan.too_deep()) out.problems.push_back(TreeProblem::kTooDeep);
  if (!file) {
    out.problems.push_back(error == NotRegularFile() ? TreeProblem::kTreeFileNotRegular
                                                     : TreeProblem::kTreeFileUnsaved);
  } else if (scan.write_failed() || !file->Commit()) {
    out.problems.push_back(TreeProblem::kTreeFileUnsaved);
  } else if (!in_cache && cached) {
    // The root holds the tree now: an older copy in the cache would only go stale.
    how.cache->Remove(cache_name);
  }
  return out;
}

}  // namespace

std::string CachedTreeFileName(std::string_view canonical_root) {
  return UserCache::FileNameFor(canonical_root, ".lst");
}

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
      return {"The tree is full; drive " + d + " is left out.", "--dirs=N or --dirs=all shows all"};
    case TreeProblem::kTreeCut:
      return {"The tree is full; directories of " + d + " are left out.", "--dirs=N or --dirs=all shows all"};
    case TreeProblem::kTooDeep:
      return {"Directories of " + d + " too deep for the host are left out.", "Press any key"};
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
    const std::string root = fs.CanonicalRoot(drive[0]);
    const std::string cache_name = how.cache && how.cache->dir() && !root.empty() ? CachedTreeFileName(root) : "";
    std::error_code error;
    std::optional<InputFile> file;
    if (drive != how.rescan) {
      // The cache holds a drive's tree only while its root could not take the
      // last one (or with cache_trees): then it is the newer of the two.
      if (!cache_name.empty()) {
        if (auto cached = how.cache->Open(cache_name)) file.emplace(std::move(*cached));
      }
      if (!file) {
        if (auto in_root = fs.OpenRootFile(drive[0], kTreeFileDosName, kTreeFileHostName)) file.emplace(std::move(*in_root));
        else error = in_root.failure().code();
      }
    }
    if (file) {
      const TreeFileResult read = ReadTreeFile(*file, state.dirs, drive, how.should_stop);
      if (how.should_stop && how.should_stop()) return problems;
      if (read.left_out) report(drive, TreeProblem::kTreeCut);
    } else if (drive != how.rescan && error != std::errc::no_such_file_or_directory && error != NotRegularFile() &&
               error != std::errc::is_a_directory) {
      report(drive, TreeProblem::kTreeFileUnread);
    } else {
      const ScanOutcome scan = ScanIntoTreeFile(main, fs, pace, state.dirs, drive, how, cache_name);
      for (const TreeProblem::Kind kind : scan.problems) report(drive, kind);
      if (scan.stopped) return problems;
    }
  }
  state.dirs.Compact();

  return problems;
}

}  // namespace kivo
