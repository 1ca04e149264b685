#include "archive/libarchive_viewer.h"

#include <string>
#include <utility>

#include "archive/libarchive_reader.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {

std::optional<bool> LibarchiveViewer(ArchiveContext& context, std::string_view path) {
  const auto file = context.fs.OpenRead(TrimTrailingBlanks(path));
  if (!file) return std::nullopt;
  MainScreen& main = context.main;
  if (const std::string missing = LibarchiveMissing(); !missing.empty()) {
    // Said once per file, before the file goes to the pager.
    main.SaveScreen(MainScreen::kMain);
    ShowMessageBox(main.screen(), main.scheme(), {"Cannot look into the archive:", missing.substr(0, 53), missing.size() > 53 ? missing.substr(53, 33) : ""});
    context.loop.WaitKey(ModalOptions{.clock_runs = false, .flush_first = true});
    main.RestoreScreen(MainScreen::kMain);
    return std::nullopt;
  }
  const FileBytes bytes(*file);
  if (!IsLibarchiveArchive(bytes)) return std::nullopt;

  main.SaveScreen(MainScreen::kMain);
  ArchiveWindow window(context, ArchiveFormat::kLibarchive, path);
  window.Draw();
  // The window stands while the stream is read; a quit request ends the read.
  LibarchiveDirectory directory = ReadLibarchiveDirectory(bytes, [&context] { return context.loop.QuitRequested(); });
  auto* listing_or_none = std::get_if<LibarchiveListing>(&directory);
  if (listing_or_none == nullptr) {  // the file changed under us since the test above
    main.RestoreScreen(MainScreen::kMain);
    return std::nullopt;
  }
  LibarchiveListing& listing = *listing_or_none;
  const std::string problem = listing.stopped ? "" : listing.problem;
  window.SetEntries(std::move(listing.entries));
  window.ShowFirstPage();
  if (!problem.empty()) {
    main.SaveScreen(MainScreen::kSecond);
    ShowMessageBox(main.screen(), main.scheme(),
                   {"Listing cut short:", problem.substr(0, 53), "the members before it are shown"});
    context.loop.WaitKey(ModalOptions{.clock_runs = false, .flush_first = true});
    main.RestoreScreen(MainScreen::kSecond);
  }
  main.screen().SetCursor(main.rows(), 80);
  context.loop.Run(window, ModalOptions{.clock_runs = true, .flush_first = true});
  return window.changed();
}

}  // namespace kivo
