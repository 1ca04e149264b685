#include "app/file_commands.h"

#include "app/kivo.h"
#include "screen/window.h"
#include "files/delete_files.h"
#include "files/create_archive.h"
#include "files/file_locator.h"

namespace kivo {

Next TagFile(Kivo& k) {
  k.files().TagSelectedFile();
  return Next::kStatusEntry;
}

Next DeleteFilesCommand(Kivo& k) {
  DeleteFiles(
      k.files(), k.host().fs, k.tree().Selected(), [&k] { return k.WaitKey(ModalOptions{.clock_runs = false}); },
      [&k] { k.DropTypedKeys(); });
  return Next::kLoopHead;
}

Next FilesPageUp(Kivo& k) {
  k.files().PageUp();
  return Next::kLoopHead;
}

Next FilesPageDown(Kivo& k) {
  k.files().PageDown();
  return Next::kLoopHead;
}

Next FilesHome(Kivo& k) {
  k.files().Home();
  return Next::kLoopHead;
}

Next FilesEnd(Kivo& k) {
  k.files().End();
  return Next::kLoopHead;
}

Next FilesStep(Kivo& k) {
  if (k.loop().scan_code == scan::kUp) k.files().StepUp();
  if (k.loop().scan_code == scan::kDown) k.files().StepDown();
  return Next::kLoopHead;
}

Next LocateFileCommand(Kivo& k) {
  if (LocateFile(k.main_screen(), k.tree(), k.files(), k.host().fs, k, k.name_prompt()) != LocateResult::kFound) {
    return Next::kLoopHead;
  }
  k.loop().active_pane = Pane::kFiles;
  k.loop().files_loaded = true;
  return Next::kStatusEntry;
}

namespace {

Next Pack(Kivo& k, ArchiveKind kind) {
  const bool packed = CreateArchive(kind, k.main_screen(), k.tree(), k.files(), k.host().fs, k, k.commands(),
                                    k.name_prompt());
  return packed ? Next::kStatusEntry : Next::kLoopHead;
}

}  // namespace

Next CreateZipArchive(Kivo& k) { return Pack(k, ArchiveKind::kZip); }

Next CreateArcArchive(Kivo& k) { return Pack(k, ArchiveKind::kArc); }

Next ShellCommand(Kivo& k) {
  MainScreen& main = k.main_screen();
  Screen& screen = k.screen();
  // With the help up, the screen is the main screen under an overlay: it is
  // kept in the second slot, so the main screen's own copy stays for ESC.
  const MainScreen::Slot slot = k.loop().help_shown ? MainScreen::kSecond : MainScreen::kMain;
  main.SaveScreen(slot);
  screen.Clear();
  screen.SetCursor(1, 1);
  const CommandResult result = k.RunShell();
  screen.SetCursor(main.layout().park_row(), 79);
  screen.HideCursor();
  main.RestoreScreen(slot);
  // A shell that ran says for itself how it ended; one that could not start is told.
  if (!result.started) {
    if (slot == MainScreen::kMain) main.SaveScreen(MainScreen::kSecond);
    // "cannot start /bin/x: Permission denied": the why on a line of its own.
    const std::string& error = result.error;
    const size_t cut = error.rfind(": ");
    ShowMessageAndWait(k.screen(), k.scheme(), k,
                       {"Cannot start the shell:", cut == std::string::npos ? error : error.substr(0, cut + 1),
                        cut == std::string::npos ? "" : error.substr(cut + 2)});
    main.RestoreScreen(MainScreen::kSecond);
  }
  return Next::kStatusEntry;
}

}  // namespace kivo
