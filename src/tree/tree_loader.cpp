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

bool TreeFileFound(const DosFileSystem& fs, const std::string& name) {
  DosSearch search(fs);
  return search.First(name, dosattr::kHidden | dosattr::kSystem | dosattr::kVolume | dosattr::kDirectory) == 0;
}

// Scans a drive into the DirTree, writing its tree file when it can be created.
bool ScanIntoTreeFile(MainScreen& main, DosFileSystem& fs, const Clock& clock, DirTree& tree,
                      const std::string& drive) {
  const std::string name = TreeFileName(drive);
  std::optional<OutputFile> file = fs.Create(name);
  DriveScan scan(fs, clock, main, tree, file ? &*file : nullptr);
  scan.ScanDrive(drive);
  if (!file) return false;
  const bool written = file->Close() && !scan.write_failed();
  // A cut-short file would load as a smaller tree next time.
  if (!written) fs.RemoveFile(name);
  return written;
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
  }
  return {"", ""};
}

std::vector<TreeProblem> LoadDriveTrees(MainScreen& main, DosFileSystem& fs, const Clock& clock, TreeState& state,
                                        std::string_view tail, const TreeLoad& how) {
  DriveList named = DriveList::NamedInTail(tail);
  if (!named.empty()) {
    state.drives = std::move(named);
  } else if (!how.trees_only || state.drives.empty()) {
    state.drives = DriveList::FromTail(tail, fs.CurrentDrive());
  }

  std::vector<TreeProblem> problems;
  auto report = [&problems](const std::string& drive, TreeProblem::Kind kind) {
    TreeProblem p{drive, kind};
    if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
  };

  state.tree.Clear();
  for (const std::string& drive : state.drives.entries()) {
    if (!UsableDrive(fs, drive)) {
      report(drive, TreeProblem::kNoDrive);
      continue;
    }
    const std::string name = TreeFileName(drive);
    if (drive != how.rescan && TreeFileFound(fs, name)) {
      std::optional<InputFile> file = fs.OpenRead(name);
      if (!file) {
        report(drive, TreeProblem::kTreeFileUnread);
        continue;
      }
      ReadTreeFile(file->ReadAll(), state.tree);
    } else if (!ScanIntoTreeFile(main, fs, clock, state.tree, drive)) {
      report(drive, TreeProblem::kTreeFileUnsaved);
    }
  }

  if (!how.trees_only) LoadHelpText(state.help, main.rows());
  return problems;
}

}  // namespace kivo
