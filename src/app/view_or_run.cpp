// ENTER in the Files window: archives open in their viewers, programs run,
// every other file is shown with the text viewer.
#include "app/view_or_run.h"

#include <optional>
#include <string>

#include "app/kivo.h"
#include "pure/dos_name.h"
#include "archive/archive_window.h"
#include "archive/libarchive_viewer.h"
#include "screen/window.h"
#include "pure/fixed_text.h"
#include "screen/text.h"
#include "tree/output_path.h"

namespace kivo {
namespace {

enum class Action { kZipViewer, kArcViewer, kLibarchiveViewer, kProgramCom, kProgramExe, kList };

// Extensions of the archives libarchive reads, as 8.3 names have them (the
// alias of x.tar.gz ends in .GZ, of x.cpio in .CPI, of x.tar.lzma in .LZM);
// the content decides.
constexpr std::string_view kLibarchiveExtensions[] = {
    ".TAR", ".TGZ", ".TBZ", ".TXZ", ".TZS", ".GZ",  ".BZ2", ".XZ",  ".ZST", ".7Z",  ".RAR",
    ".LZH", ".LHA", ".ISO", ".CPI", ".CAB", ".Z",   ".TAZ", ".LZM", ".TLZ", ".XAR"};

constexpr std::string_view kPressAnyKey = "Press any key to continue ";
constexpr uint8_t kPlainText = 0x07;  // a cleared screen's attribute

// The extension of the file name alone, upper case, trailing blanks gone: ".TXT", "" without a point.
std::string Extension(std::string_view name) {
  name = TrimTrailingBlanks(name);
  const size_t dot = name.rfind('.');
  return dosname::ToUpper(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
}

Action ActionFor(std::string_view name) {
  const std::string ext = Extension(name);
  if (ext == ".ZIP" || ext == ".QWK" || ext == ".REP") return Action::kZipViewer;
  if (ext == ".ARC") return Action::kArcViewer;
  for (std::string_view archive : kLibarchiveExtensions)
    if (ext == archive) return Action::kLibarchiveViewer;
  if (ext == ".COM") return Action::kProgramCom;
  if (ext == ".EXE") return Action::kProgramExe;
  return Action::kList;
}

// Makes a DirTree entry the current drive and directory (a root as it is,
// any other without its closing backslash).
void MakeCurrent(DosFileSystem& fs, const std::string& entry) {
  fs.SelectDrive(entry.substr(0, 2));
  std::string dir = entry;
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  (void)fs.ChangeDir(dir);
}

}  // namespace

void ViewOrRun(Kivo& k, const Key&) {
  TreeState& tree = k.tree();
  FilesWindow& files = k.files();
  DosFileSystem& fs = k.host().fs;
  MainScreen& main = k.main_screen();
  Screen& screen = k.screen();
  const OutputPathState& out = tree.output;
  if (!tree.HasSelection()) return;
  if (!out.output_path_locked) MakeSelectedDirCurrent(main, tree, fs);
  if (files.list.IsPlaceholder() || files.list.file_count() == 0) return;

  // The full path keeps the blanks of the name field: the viewers' command lines rely on them.
  const std::string name_field = files.list.NameField(files.selected()).substr(1);
  const std::string path = std::string(TrimTrailingBlanks(tree.Selected())) + name_field;
  Action action = ActionFor(files.list.Name(files.selected()));

  if (action == Action::kZipViewer || action == Action::kArcViewer || action == Action::kLibarchiveViewer) {
    ArchiveContext context = k.archive_context();
    bool changed = false;
    if (action == Action::kLibarchiveViewer) {
      const std::optional<bool> shown = LibarchiveViewer(context, path);
      changed = shown.value_or(false);
      if (!shown) action = Action::kList;  // not an archive libarchive reads: the pager shows it
    } else {
      changed = action == Action::kZipViewer ? ZipViewer(context, path) : ArcViewer(context, path);
    }
    if (changed && (!out.output_path_locked || out.output_path == tree.selection())) {
      k.LoadFiles(ListArea::kBlankFirst);
      files.Reset();
    }
    if (action != Action::kList) return;
  }

  main.SaveMainScreen();
  if (action == Action::kList) {
    const CommandResult result = k.RunCommand(Command{Program::kList, {path}});
    main.RestoreMainScreen();
    // A pager that could not start, or that failed, is told: the user saw nothing.
    if (!result.ok()) {
      ShowMessageAndWait(k.screen(), k.scheme(), k.loop(),
                         {"Cannot view:", std::string(files.list.Name(files.selected())), result.error});
      main.RestoreMainScreen();
    }
    return;
  }

  screen.Clear();
  screen.SetCursor(ScreenLayout::kProgramStart);
  // On the terminal the prompt stands under the program's own output and the
  // runner waits for the key there, so the output can be read first.
  Command run{Program::kRun, {path}};
  run.prompt_after = kPressAnyKey;
  CommandResult result;
  if (out.output_path_locked) {
    // Started from its own directory; then the output path is current again.
    MakeCurrent(fs, tree.Selected());
    run.operands = {path.substr(path.rfind('\\') + 1)};
    result = k.RunCommand(run);
    MakeCurrent(fs, tree.dirs[out.output_path]);
  } else {
    result = k.RunCommand(run);
  }
  if (!result.started) {
    // Nothing ran: the reason, then the prompt, on kivo's own screen.
    screen.PrintAt(std::string_view(result.error).substr(0, kScreenColumns), 1, 1, kPlainText);
    screen.HideCursor();
    screen.PrintAt(kPressAnyKey, action == Action::kProgramCom ? 25 : screen.rows(), 1, kPlainText);
    k.loop().WaitKey(ModalOptions{.clock_runs = false});
  }
  screen.ParkCursor(main.layout().park());
  main.RestoreMainScreen();
  return;
}

}  // namespace kivo
