#include "app/file_commands.h"

#include "app/file_locator.h"
#include "app/kivo.h"
#include "files/create_archive.h"
#include "files/delete_files.h"
#include "screen/window.h"
#include "tree/output_path.h"

namespace kivo {

void TagFile(Kivo& k, const Key&) { k.files().TagSelectedFile(); }

void DeleteFilesCommand(Kivo& k, const Key&) { DeleteFiles(k.files(), k.host().fs, k.tree().Selected(), k.loop()); }

void FilesPageUp(Kivo& k, const Key&) { k.files().PageUp(); }

void FilesPageDown(Kivo& k, const Key&) { k.files().PageDown(); }

void FilesHome(Kivo& k, const Key&) { k.files().Home(); }

void FilesEnd(Kivo& k, const Key&) { k.files().End(); }

void FilesStep(Kivo& k, const Key& key) {
  if (key == Key::Extended(scan::kUp)) k.files().StepUp();
  if (key == Key::Extended(scan::kDown)) k.files().StepDown();
}

void LocateFileCommand(Kivo& k, const Key&) {
  if (LocateFile(k.main_screen(), k.tree(), k.tree_window(), k.files(), k.host().fs, k.loop(), k.name_prompt()) !=
      LocateResult::kFound) {
    return;
  }
  k.panes().active_pane = Pane::kFiles;
  k.panes().files_loaded = true;
}

namespace {

void Pack(Kivo& k, ArchiveKind kind) {
  CreateArchive(kind, k.main_screen(), k.tree().Selected(), OutputDir(k.tree()), k.files(), k.host().fs, k.loop(),
                k.commands(), k.name_prompt());
}

}  // namespace

void CreateZipArchive(Kivo& k, const Key&) { Pack(k, ArchiveKind::kZip); }

void CreateArcArchive(Kivo& k, const Key&) { Pack(k, ArchiveKind::kArc); }

void ShellCommand(Kivo& k, const Key&) {
  MainScreen& main = k.main_screen();
  Screen& screen = k.screen();
  // With the help up, the screen is the main screen under an overlay: it is
  // kept in the second slot, so the main screen's own copy stays for ESC.
  const MainScreen::Slot slot = k.panes().help_shown ? MainScreen::kSecond : MainScreen::kMain;
  main.SaveScreen(slot);
  screen.Clear();
  screen.SetCursor(ScreenLayout::kProgramStart);
  const CommandResult result = k.RunShell();
  screen.ParkCursor(main.layout().after_setup());
  main.RestoreScreen(slot);
  // A shell that ran says for itself how it ended; one that could not start is told.
  if (!result.started) {
    if (slot == MainScreen::kMain) main.SaveScreen(MainScreen::kSecond);
    // "cannot start /bin/x: Permission denied": the why on a line of its own.
    const std::string& error = result.error;
    const size_t cut = error.rfind(": ");
    ShowMessageAndWait(screen, k.scheme(), k.loop(),
                       {"Cannot start the shell:", cut == std::string::npos ? error : error.substr(0, cut + 1),
                        cut == std::string::npos ? "" : error.substr(cut + 2)});
    main.RestoreScreen(MainScreen::kSecond);
  }
}

void SwitchPane(Kivo& k, const Key&) {
  PaneState& panes = k.panes();
  panes.active_pane = panes.active_pane == Pane::kTree ? Pane::kFiles : Pane::kTree;
  k.main_screen().ShowPaneFocus();
  k.files().Reset();
  if (panes.active_pane == Pane::kFiles) k.LoadFiles(ListArea::kDrawOver);
  k.main_screen().SaveMainScreen();
}

}  // namespace kivo
