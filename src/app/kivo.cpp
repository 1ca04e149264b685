#include "app/kivo.h"

#include "app/no_colour.h"
#include "app/status_line.h"
#include "app/tree_commands.h"
#include "files/load_file_list.h"
#include "host/memory.h"

namespace kivo {

std::array<std::string, 2> BuildTitleRows() {
  std::string row1 = std::string(25, ' ') + "MOSSGLADE SOFTWARE" + std::string(15, ' ') + "            V" KIVO_VERSION " ";
  row1.resize(80, ' ');
  std::string row2(80, ' ');
  row2.replace(59, 16, "F1-Help F10-Exit");
  return {row1, row2};
}

Kivo::Kivo(Host host, Options options)
    : host_(host),
      options_(std::move(options)),
      scheme_(),
      screen_(host.console, options_.screen_rows),
      main_(screen_, scheme_, BuildTitleRows()),
      loop_(host.keys, host.clock, screen_),
      tree_window_(main_, tree_),
      files_(main_, options_.capacities.files),
      help_(main_),
      commands_(host.fs, host.processes, host.env),
      external_extractor_(host.fs, host.processes),
      in_process_extractor_(host.fs, [this] { return loop_.QuitRequested(); }),
      extractor_(external_extractor_, in_process_extractor_),
      view_space_([this](const MemberJob& job, const std::filesystem::path& dir) { return extractor_.ExtractInto(job, dir); },
                  [this](const Command& command, const std::filesystem::path& dir) { return commands_.RunIn(command, dir); },
                  HostViewSpace::TempRoot(host.env)),
      tree_cache_(UserCache::FromEnvironment(host.env)),
      main_window_(*this) {
  tree_.dirs.SetCapacity(options_.capacities.dirs);
  // Display kind: no colours on a terminal without them or when NO_COLOR is
  // set; bright backgrounds need 16 colours.
  const int colours = host_.console.ColourCount();
  use_colour_ = colours > 0 && !NoColourWanted(host_.env) && !options_.black_white;
  ega_monitor_ = (colours >= 16 && !options_.cga_colours) ? 1 : 0;
  scheme_ = MakeColourScheme(use_colour_, ega_monitor_);
  loop_.SetClockTick([this] { UpdateStatusLine(); });
}

void Kivo::Start() {
  const ScreenLayout at = main_.layout();
  screen_.SetTextRows(options_.screen_rows);
  screen_.ParkCursor(at.after_setup());

  main_.DrawTreePane();
  main_.DrawOutputPane();
  main_.DrawFilesPane();
  main_.SaveScreen(MainScreen::kBlankFiles);

  // A request to quit (or F10) ends a scan at once, and the program with it.
  const std::vector<TreeProblem> problems =
      LoadDriveTrees(main_, host_.fs, loop_.pace(), tree_, options_.tail, TreeLoadFor(false, {}));
  if (quit_in_scan_ || loop_.QuitRequested()) {
    ended_ = true;
    loop_.Refresh();
    return;
  }
  ShowTreeProblems(*this, problems);
  help_.Load();
  tree_window_.ShowNewTree();

  main_.ShowPaneFocus();
  files_.Reset();
  // The list read here is the selected directory's, so the first idle pass
  // need not read it again.
  kivo::LoadFileList(files_, host_.fs, tree_.Selected(), ListArea::kBlankFirst);
  UpdateStatusLine();
  main_.SaveMainScreen();
  screen_.ParkCursor(at.park());
  panes_.files_loaded = true;
  loop_.Refresh();
  ReleaseUnusedMemory();
}

TreeLoad Kivo::TreeLoadFor(bool trees_only, std::string rescan) {
  scan_keys_read_ms_.reset();
  return TreeLoad{.trees_only = trees_only,
                  .rescan = std::move(rescan),
                  .should_stop = [this] { return ScanStopRequested(); },
                  .cache = &tree_cache_,
                  .cache_trees = options_.cache_trees};
}

bool Kivo::ScanStopRequested() {
  if (quit_in_scan_ || loop_.QuitRequested()) return true;
  // The keyboard is first looked at one interval into the load: reading a
  // tree file is over long before, and leaves the keys where they are.
  const long long now = host_.clock.MonotonicMs();
  if (!scan_keys_read_ms_) scan_keys_read_ms_ = now;
  if (now - *scan_keys_read_ms_ < RefreshPace::kIntervalMs) return false;
  scan_keys_read_ms_ = now;
  // Other keys wait, as they would in the terminal, for what comes after the scan.
  quit_in_scan_ = loop_.TakeTypedKey(Key::Extended(scan::kF10));
  return quit_in_scan_;
}

void Kivo::RunKeyLoop() {
  if (!ended_) loop_.Run(main_window_);
  ended_ = true;
  loop_.Refresh();
}

void Kivo::RunUntilIdle() {
  if (ended_) return;
  loop_.RunUntilIdle(main_window_);
  loop_.Refresh();
}

CommandResult Kivo::RunCommand(const Command& command) {
  const CommandResult result = commands_.Run(command);
  loop_.Refresh();
  return result;
}

CommandResult Kivo::RunShell() {
  const CommandResult result = commands_.RunShell();
  loop_.Refresh();
  return result;
}

void Kivo::UpdateStatusLine() {
  const std::string line = BuildStatusLine(host_.clock.Now(), loop_.InsertOn(), host_.locks.Read());
  screen_.PrintAt(std::string_view(line).substr(0, kScreenColumns), main_.layout().status_row(), 1, scheme_.status_text);
}

bool Kivo::LoadFiles(ListArea area) {
  // While the tree has the keys a key abandons the load: it is handled at
  // once, and the list is read when the keyboard rests again.
  const auto key_arrived = [this] { return panes_.active_pane == Pane::kTree && loop_.KeyWaiting(); };
  if (!kivo::LoadFileList(files_, host_.fs, tree_.Selected(), area, key_arrived)) {
    panes_.files_loaded = false;
    return false;
  }
  // Whoever asked for it, the list now shows the selected directory.
  panes_.files_loaded = true;
  ReleaseUnusedMemory();  // a large directory's listing is not kept resident
  return true;
}

}  // namespace kivo
