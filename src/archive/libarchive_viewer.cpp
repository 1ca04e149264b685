/*
 * Takes a path through opening, format test, reading and display, handing the file back to the
 * caller with nullopt when a step before the listing fails. The library is loaded first, the
 * format tested next, and only then is the screen saved and the window drawn, so most refusals
 * leave the screen untouched.
 */
#include "archive/libarchive_viewer.h"

#include <string>
#include <utility>

#include "archive/libarchive_reader.h"
#include "pure/fixed_text.h"
#include "screen/window.h"

namespace kivo {

std::optional<bool> LibarchiveViewer(ArchiveContext& context, std::string_view path) {
  const auto file = context.fs.OpenRead(TrimTrailingBlanks(path));
  if (!file) return std::nullopt;
  MainScreen& main = context.main;
  if (const Result<void> loaded = LoadLibarchive(); !loaded) {
    const std::string missing = loaded.failure().why();
    // Said before the file goes to the pager: the window cannot open without it.
    main.SaveScreen(MainScreen::kMain);
    // The min keeps substr in range: a message shorter than kLine2Width leaves the third line
    // empty instead of throwing std::out_of_range.
    const std::string_view rest = std::string_view(missing).substr(std::min(missing.size(), MessageLines::kLine2Width));
    ShowMessageAndWait(main.screen(), main.scheme(), context.loop,
                       MessageLines::Fitted("Cannot look into the archive:", missing, rest));
    main.RestoreScreen(MainScreen::kMain);
    return std::nullopt;
  }
  const FileBytes bytes(*file);
  if (!IsLibarchiveArchive(bytes)) return std::nullopt;

  main.SaveScreen(MainScreen::kMain);
  ArchiveWindow window(context, ArchiveFormat::kLibarchive, path);
  window.Draw();
  // The window stands while the stream is read; a quit request ends the read.
  LibarchiveDirectory directory =
      ReadLibarchiveDirectory(bytes, [&context] { return context.loop.QuitRequested(); }, context.members);
  auto* listing_or_none = std::get_if<LibarchiveListing>(&directory);
  // The window is already drawn here, so the saved screen must come back before the caller takes
  // over.
  if (listing_or_none == nullptr) {  // the file changed under us since the test above
    main.RestoreScreen(MainScreen::kMain);
    return std::nullopt;
  }
  LibarchiveListing& listing = *listing_or_none;
  // A read ended by a quit request is not reported as a damaged archive.
  const std::string problem = listing.stopped ? "" : listing.problem;
  window.SetEntries(std::move(listing.entries));
  window.ShowLeftOut(listing.more ? ArchiveWindow::kUncounted : 0);
  window.ShowFirstPage();
  if (!problem.empty()) {
    // Uses the second slot because kMain still holds the screen from before the window.
    main.SaveScreen(MainScreen::kSecond);
    ShowMessageAndWait(main.screen(), main.scheme(), context.loop,
                       MessageLines::Fitted("Listing cut short:", problem, "the members before it are shown"));
    main.RestoreScreen(MainScreen::kSecond);
  }
  window.Show();
  window.Run();
  return window.changed();
}

}  // namespace kivo
