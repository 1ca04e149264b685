#include "archive/extraction.h"

#include <string>
#include <vector>

#include "archive/listing_line.h"
#include "archive/member_jobs.h"
#include "archive/not_extracted_box.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {
namespace {

constexpr const char* kExtractingFrom = "Extracting from:";
constexpr const char* kWarning = "Warning !";
constexpr const char* kNoDriveA = "Drive A: is not available.";
constexpr const char* kFloppyPrompt = "Insert the Floppy Disk and press and key to continue";
constexpr const char* kStopped = "Extraction stopped:";

// Shows a message box and waits for a key, the clock standing still; keys
// typed before the box showed answer nothing. Returns the key.
Key ShowAndWait(ArchiveContext& context, const MessageLines& lines) {
  Screen& screen = context.main.screen();
  ShowMessageBox(screen, context.main.scheme(), lines);
  return context.loop.WaitKey(ModalOptions{.clock_runs = false, .flush_first = true});
}

Command DriveChange(std::string drive) { return Command{Program::kDriveChange, {std::move(drive)}, Redirect::kNone}; }

}  // namespace

Command ExtractCommand(ArchiveFormat format, std::string_view path, const EntryView& entry) {
  switch (format) {
    case ArchiveFormat::kZip:
      return Command{Program::kZipExtract, {std::string(path), std::string(entry.stored_name)}, Redirect::kNulTmp};
    case ArchiveFormat::kArc:
      return Command{Program::kArcExtract, {std::string(path), std::string(entry.stored_name)}, Redirect::kNulTmp};
    case ArchiveFormat::kLibarchive: break;
  }
  return Command{Program::kUnpack, {std::string(path), std::string(entry.stored_name)}, Redirect::kNone};
}

Command ExtractForViewCommand(ArchiveFormat format, std::string_view path, const EntryView& entry) {
  switch (format) {
    case ArchiveFormat::kZip:
      return Command{Program::kZipExtractForView, {std::string(path), std::string(entry.stored_name)},
                     Redirect::kNulTmp};
    case ArchiveFormat::kArc:
      return Command{Program::kArcExtractForView, {std::string(path), std::string(entry.stored_name)},
                     Redirect::kNulTmp};
    case ArchiveFormat::kLibarchive: break;
  }
  return Command{Program::kUnpackForView, {std::string(path), std::string(entry.stored_name)}, Redirect::kNone};
}

Command ViewCommand(const EntryView& entry) {
  return Command{Program::kList, {std::string(entry.stored_name)}, Redirect::kNulTmp};
}

MessageLines ReplaceQuestion(size_t files) {
  const bool one = files == 1;
  return MessageLines::Fitted(
      kWarning, std::to_string(files) + (one ? " existing file would be replaced." : " existing files would be replaced."),
      one ? "ESC keeps it, a key replaces it" : "ESC keeps them, a key replaces");
}

bool ExtractMembers(ArchiveContext& context, ArchiveFormat format, std::string_view path,
                    const std::vector<const ArchiveEntry*>& members, const EntryTable& all, bool to_floppy) {
  MainScreen& main = context.main;
  Screen& screen = main.screen();
  if (to_floppy) {
    if (!context.fs.IsMapped('A')) {
      ShowAndWait(context, MessageLines::Fitted(kWarning, kNoDriveA, ""));
      return false;
    }
    ShowMessageBox(screen, main.scheme(), {std::string(kWarning), "", ""});
    screen.PrintAt(kFloppyPrompt, 11, 16, main.scheme().message_text);
    context.loop.WaitKey(ModalOptions{.clock_runs = false, .flush_first = true});
    main.RestoreScreen(MainScreen::kSecond);
    if (context.loop.QuitRequested()) return false;  // the prompt was not answered
    if (!context.runner.Run(DriveChange("a:")).ok()) {  // never extract anywhere else
      ShowAndWait(context, MessageLines::Fitted(kWarning, kNoDriveA, ""));
      main.RestoreScreen(MainScreen::kSecond);
      return false;
    }
  }
  const auto back_to_the_archives_drive = [&] {
    if (to_floppy) context.runner.Run(DriveChange(std::string(path.substr(0, 2))));
  };

  const std::vector<MemberJob> jobs =
      JobsFor(members, all, [&](const ArchiveEntry& entry) { return ExtractCommand(format, path, entry); });

  // Asked once, before anything runs; ESC keeps the files and extracts nothing.
  if (const size_t replaced = context.extractor.WouldReplace(jobs).size(); replaced > 0) {
    const Key answer = ShowAndWait(context, ReplaceQuestion(replaced));
    main.RestoreScreen(MainScreen::kSecond);
    if (answer == Key::Char(keych::kEsc) || context.loop.QuitRequested()) {
      back_to_the_archives_drive();
      return false;
    }
  }

  size_t done = 0;  // the members of the runs so far
  bool stopped = false;
  const ExtractionReport report = context.extractor.Extract(jobs, [&](const Batch& batch) {
    if (context.loop.QuitRequested()) return false;  // the program is ending: start no further run
    // ESC typed while a run went on stops the extraction before the next run
    // (not before the first: an ESC typed ahead of E answers the window).
    if (done > 0 && context.loop.TakeTypedKey(Key::Char(keych::kEsc))) {
      stopped = true;
      return false;
    }
    ShowMessageBox(screen, main.scheme(),
                   MessageLines::Fitted(kExtractingFrom, path, DisplayName(*members[batch.front()])));
    // With more than one run to come, the box says how far it got and that ESC stops it.
    if (batch.size() < members.size()) {
      screen.PrintAt(ProgressLine("Members done:", done, members.size()), 11, 17, main.scheme().message_text);
    }
    done += batch.size();
    screen.Refresh();  // on the terminal before the run it announces
    return true;
  });
  back_to_the_archives_drive();

  // The members a stop left out are told by one count, not one by one.
  std::vector<NotExtracted> rows;
  size_t landed = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (report.members[i].landed) {
      ++landed;
    } else if (!(stopped && report.members[i].reason == kStoppedBeforeIt)) {
      rows.push_back({DisplayName(*members[i]), report.members[i].reason});
    }
  }
  if (!report.problem.empty()) rows.push_back({"", report.problem});
  if (stopped && !context.loop.QuitRequested()) {
    main.RestoreScreen(MainScreen::kSecond);
    ShowAndWait(context, MessageLines::Fitted(kStopped,
                                              GroupedNumber(landed) + " of " + GroupedNumber(members.size()) +
                                                  " members extracted, the others not.",
                                              "Press any key to go on."));
  }
  if (!rows.empty() && !context.loop.QuitRequested()) {
    main.RestoreScreen(MainScreen::kSecond);
    ShowNotExtracted(main, context.loop, rows);
  }
  return true;
}

void ViewMember(ArchiveContext& context, ArchiveFormat format, std::string_view path, const ArchiveEntry& entry) {
  MainScreen& main = context.main;
  Screen& screen = main.screen();
  const ViewOutcome outcome =
      context.view_space.ExtractAndView(ViewJobFor(entry, ExtractForViewCommand(format, path, entry)), ViewCommand(entry));
  // The viewer program had the terminal; the runner has redrawn every cell,
  // status line included (a mode set here would blank it until the next tick).
  screen.ParkCursor(main.layout().after_viewer());
  // What decides is the copy: an extractor's warning (bytes before the
  // archive) with the copy there is a viewing like any other. The viewer
  // that could not start or failed is told like a copy that is missing.
  if (!outcome.copy_found || !outcome.view.ok()) {
    main.RestoreScreen(MainScreen::kSecond);
    ShowAndWait(context, MessageLines::Fitted("Cannot view:", DisplayName(entry), outcome.error));
  }
  if (!outcome.left_behind.empty()) {
    main.RestoreScreen(MainScreen::kSecond);
    ShowAndWait(context, MessageLines::Fitted("Left behind:", outcome.left_behind, ""));
  }
}

}  // namespace kivo
