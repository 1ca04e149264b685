#include "archive/extraction.h"

#include <string>
#include <vector>

#include "archive/listing_line.h"
#include "archive/member_extractors.h"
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

  // The count of members done and the stop by ESC: kivo's own extractor
  // does the members one after another, so any extraction of more than one
  // can stop between them; a program takes a batch in one run, so there it
  // takes more than one run.
  const bool one_by_one = UnpackedInProcess(jobs.front());
  size_t done = 0;
  bool box_shown = false, counted = false;
  bool esc = false;  // ESC was typed while the box was up
  const auto show_count = [&] {
    screen.PrintAt(ProgressLine("Members done:", done, members.size()), 11, 17, main.scheme().message_text);
  };
  // Asked between runs and between members; keys typed before the box was
  // on the screen were dropped when it came.
  const auto stop_asked = [&] {
    if (context.loop.QuitRequested()) return true;  // the program is ending: begin nothing further
    if (box_shown && counted && context.loop.TakeTypedKey(Key::Char(keych::kEsc))) esc = true;
    return esc;
  };
  ExtractionProgress progress;
  progress.starting = [&](const Batch& batch) {
    if (stop_asked()) return false;
    ShowMessageBox(screen, main.scheme(),
                   MessageLines::Fitted(kExtractingFrom, path, DisplayName(*members[batch.front()])));
    // The members done so far include those no run was needed for.
    counted = counted || (members.size() > 1 && (one_by_one || done + batch.size() < members.size()));
    if (counted) show_count();
    screen.Refresh();  // on the terminal before the run it announces
    if (!box_shown) {
      box_shown = true;
      context.loop.DropTypedKeys();  // what was typed before the box showed answers nothing in it
    }
    return true;
  };
  progress.done = [&](size_t job) {
    ++done;
    if (!box_shown || !counted) return !context.loop.QuitRequested();
    // The count and the member done, on the terminal at the one pace.
    show_count();
    screen.PrintAt(PadRight(DisplayName(*members[job]), MessageLines::kLine3Width),
                   12, 37, main.scheme().message_text);
    context.loop.RefreshIfDue();
    return !stop_asked();
  };
  const ExtractionReport report = context.extractor.Extract(jobs, progress);
  back_to_the_archives_drive();

  // A stop is told by a count, then every member it left out is named with
  // the failures; ESC typed after the last member was begun stopped nothing.
  bool stopped = false;
  for (const LandingOutcome& outcome : report.members) stopped = stopped || (esc && outcome.reason == kStoppedBeforeIt);
  std::vector<NotExtracted> rows;
  size_t landed = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (report.members[i].landed) {
      ++landed;
    } else {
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
