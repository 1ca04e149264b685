#include "archive/extraction.h"

#include <string>
#include <vector>

#include "archive/listing_line.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr const char* kExtractingFrom = "Extracting from:";
constexpr const char* kWarning = "Warning !";
constexpr const char* kNoDriveA = "Drive A: is not available.";
constexpr const char* kFloppyPrompt = "Insert the Floppy Disk and press and key to continue";

// Shows a message box and waits for a key, the clock standing still.
void ShowAndWait(ArchiveContext& context, const MessageLines& lines) {
  Screen& screen = context.main.screen();
  ShowMessageBox(screen, context.main.scheme(), lines);
  context.loop.WaitKey(ModalOptions{.clock_runs = false});
}

Command DriveChange(std::string drive) { return Command{Program::kDriveChange, {std::move(drive)}, Redirect::kNone}; }

}  // namespace

Command ExtractCommand(ArchiveFormat format, std::string_view path, const ArchiveEntry& entry) {
  const Program program = format == ArchiveFormat::kZip ? Program::kZipExtract : Program::kArcExtract;
  return Command{program, {std::string(path), entry.stored_name}, Redirect::kNulTmp};
}

Command ExtractForViewCommand(ArchiveFormat format, std::string_view path, const ArchiveEntry& entry) {
  const Program program = format == ArchiveFormat::kZip ? Program::kZipExtractForView : Program::kArcExtractForView;
  return Command{program, {std::string(path), entry.stored_name}, Redirect::kNulTmp};
}

Command ViewCommand(const ArchiveEntry& entry) {
  return Command{Program::kList, {entry.stored_name}, Redirect::kNulTmp};
}

bool ExtractMembers(ArchiveContext& context, ArchiveFormat format, std::string_view path,
                    const std::vector<const ArchiveEntry*>& members, bool to_floppy) {
  MainScreen& main = context.main;
  Screen& screen = main.screen();
  if (to_floppy) {
    if (!context.fs.IsMapped('A')) {
      ShowAndWait(context, MessageLines::Fitted(kWarning, kNoDriveA, ""));
      return false;
    }
    ShowMessageBox(screen, main.scheme(), {std::string(kWarning), "", ""});
    screen.PrintAt(kFloppyPrompt, 11, 16, main.scheme().message_text);
    context.loop.WaitKey(ModalOptions{.clock_runs = false});
    main.RestoreScreen(MainScreen::kSecond);
    if (context.loop.QuitRequested()) return false;  // the prompt was not answered
    if (!context.runner.Run(DriveChange("a:")).ok()) {  // never extract anywhere else
      ShowAndWait(context, MessageLines::Fitted(kWarning, kNoDriveA, ""));
      main.RestoreScreen(MainScreen::kSecond);
      return false;
    }
  }

  std::vector<std::string> failed;  // display names of members not written
  std::string first_error;
  for (const ArchiveEntry* member : members) {
    if (context.loop.QuitRequested()) break;  // the program is ending: start no further run
    ShowMessageBox(screen, main.scheme(), MessageLines::Fitted(kExtractingFrom, path, DisplayName(*member)));
    const CommandResult result = context.runner.Run(ExtractCommand(format, path, *member));
    if (!result.ok()) {
      if (failed.empty()) first_error = result.error;
      failed.push_back(DisplayName(*member));
    }
  }
  if (to_floppy) context.runner.Run(DriveChange(std::string(path.substr(0, 2))));

  if (!failed.empty()) {
    std::string detail = failed.size() == 1 ? first_error
                                            : "and " + std::to_string(failed.size() - 1) + " more member" +
                                                  (failed.size() == 2 ? "" : "s");
    ShowAndWait(context, MessageLines::Fitted("Not extracted:", failed.front(), detail));
  }
  return true;
}

void ViewMember(ArchiveContext& context, ArchiveFormat format, std::string_view path, const ArchiveEntry& entry) {
  MainScreen& main = context.main;
  Screen& screen = main.screen();
  const ViewOutcome outcome = context.view_space.ExtractAndView(ExtractForViewCommand(format, path, entry),
                                                               ViewCommand(entry), entry.stored_name);
  // The viewer program had the terminal; the runner has redrawn every cell,
  // status line included (a mode set here would blank it until the next tick).
  screen.ParkCursor(main.layout().after_viewer());
  // The viewer that could not start or failed is told like an extraction that failed.
  if (!outcome.ok()) {
    main.RestoreScreen(MainScreen::kSecond);
    std::string why = outcome.error.empty() ? outcome.extract.error : outcome.error;
    ShowAndWait(context, MessageLines::Fitted("Cannot view:", DisplayName(entry), why));
  }
}

}  // namespace kivo
