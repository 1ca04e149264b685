#include "files/create_archive.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "files/load_file_list.h"
#include "screen/text.h"
#include "screen/window.h"

namespace kivo {

Command AddToArchiveCommand(ArchiveKind kind, std::string_view archive, std::string_view dir,
                            std::string_view name_field) {
  // The name field loses its leading blank and keeps its trailing ones.
  std::string file(dir);
  file += name_field.substr(name_field.empty() ? 0 : 1);
  return Command{kind == ArchiveKind::kZip ? Program::kZipAdd : Program::kArcAdd,
                 {std::string(archive), std::move(file)},
                 Redirect::kNullFile};
}

std::string_view ArchiveNameProblem(std::string_view name) {
  // A slash or NUL cannot stand in a host name; a colon or backslash would
  // make the name a path to somewhere else.
  if (name.find_first_of(std::string_view("/:\\\0", 4)) != std::string_view::npos) return "a / : or \\ is in it";
  if (name.find_first_not_of('.') == std::string_view::npos) return "it is dots only";
  return "";
}

bool CreateArchive(ArchiveKind kind, MainScreen& main, std::string_view dir, std::string_view archive_dir,
                   FilesWindow& files, const DosFileSystem& fs, ModalLoop& loop, CommandRunner& runner,
                   NamePrompt& prompt) {
  constexpr int kDialogColumn = ScreenLayout::kDialogColumn;
  Screen& screen = main.screen();
  const uint8_t text = main.scheme().dialog_text;
  main.SaveMainScreen();
  main.DrawDialogBox();
  screen.PrintAt(std::string(27, ' '), 8, kDialogColumn, text);
  screen.PrintAt("Please supply the filename ", 9, kDialogColumn, text);
  screen.PrintAt("to be created.  Extension  ", 10, kDialogColumn, text);
  screen.PrintAt("will be assumed.           ", 11, kDialogColumn, text);
  screen.PrintAt("  Name :               ", 13, kDialogColumn, text);

  const std::string spec_before = prompt.last_spec, typed_before = prompt.last_typed;
  if (!ReadName(prompt, main, loop, "", 0)) return false;
  const std::string_view problem = ArchiveNameProblem(prompt.last_spec);
  if (!problem.empty()) {
    prompt.last_spec = spec_before;  // a name refused is not remembered
    prompt.last_typed = typed_before;
    std::string reason(1, ' ');
    reason.append(problem).push_back('.');
    reason = PadRight(reason, 27);
    ShowNotice(main, loop, {"Not a usable file name:    ", reason, kStrikeAKey});
    return false;
  }

  FileList& list = files.list;
  if (list.FirstTagged() == 0) {
    ShowNotice(main, loop, {"I see no work to accomplish.", "", kStrikeAKey});
    return false;
  }

  main.RestoreMainScreen();
  // The box shows the DOS name; the packer gets the name in the case it was
  // typed in, which a new archive keeps on the host.
  const std::string archive = std::string(archive_dir) + prompt.last_spec;
  const std::string host_archive = std::string(archive_dir) + prompt.last_typed;
  MessageLines progress{archive, "", ""};
  const int tagged = list.TaggedCount();
  int done = 0;
  size_t not_added = 0;  // the files the packer did not take, kept tagged
  std::string first_name, first_reason;
  // The packer's output goes to the null device: no file "null" is ever
  // made in the current directory, so none is deleted afterwards either.
  files.WalkTagged(
      [&](int i) {
        progress.line2 = ProgressLine("Adding :", ++done, tagged);
        progress.line3 = list.NameField(i);
        ShowMessageBox(screen, main.scheme(), progress);
        screen.Refresh();
        const CommandResult result = runner.Run(AddToArchiveCommand(kind, host_archive, dir, list.NameField(i)));
        if (result.ok()) {
          list.Untag(i);
          return;
        }
        if (not_added++ == 0) {
          first_name = list.Name(i);
          first_reason = result.error;
        }
      },
      // ESC between two files stops the packing; so does a request to quit.
      [&] { return loop.QuitRequested() || loop.TakeTypedKey(Key::Char(keych::kEsc)); });

  // Whatever was not packed (it failed, or the packing stopped before it)
  // keeps its tag, also in the list read again, so no one takes it for packed.
  std::vector<HostIdentity> kept;
  for (int i = list.FirstTagged(); i != 0; i = list.NextTagged(i)) kept.push_back(list.Host(i));
  files.Home();
  LoadFileList(files, fs, dir, ListArea::kBlankFirst);
  if (!kept.empty()) {
    const auto before = [](const HostIdentity& a, const HostIdentity& b) {
      return std::tie(a.inode, a.time, a.name) < std::tie(b.inode, b.time, b.name);
    };
    std::sort(kept.begin(), kept.end(), before);
    bool shown = false;
    for (int i = 1; i <= list.file_count(); ++i) {
      if (!std::binary_search(kept.begin(), kept.end(), list.Host(i), before)) continue;
      list.Tag(i);
      shown = true;
    }
    if (shown) files.DrawList();
  }
  screen.ParkCursor(main.layout().park());
  main.SaveMainScreen();
  if (not_added > 0) {
    std::string which = first_name;
    if (not_added > 1) {
      which += " and " + std::to_string(not_added - 1) + " more file" + (not_added == 2 ? "" : "s");
    }
    ShowMessageBox(screen, main.scheme(),
                   {"Not added:", PadRight(which, MessageLines::kLine2Width), PadRight(first_reason, MessageLines::kLine3Width)});
    loop.WaitKey(ModalOptions{.clock_runs = false});
    main.RestoreMainScreen();
  }
  return true;
}

}  // namespace kivo
