#include "app/kivo.h"

#include <algorithm>

#include "app/key_tables.h"
#include "app/no_colour.h"
#include "app/status_line.h"
#include "app/tree_commands.h"
#include "files/load_file_list.h"
#include "host/memory.h"
#include "pure/dos_name.h"
#include "tree/tree_loader.h"
#include "tree/tree_window.h"

namespace kivo {
namespace {

// While keys stream in, the terminal is still refreshed this often.
constexpr long long kRefreshIntervalMs = 40;
// How long the keyboard must be quiet before a stale Files window is read.
constexpr std::chrono::milliseconds kKeyboardRest(60);

}  // namespace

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
      files_(main_),
      commands_(host.fs, host.processes, host.env),
      extractor_(host.fs, host.processes),
      view_space_([this](const MemberJob& job, const std::filesystem::path& dir) { return extractor_.ExtractInto(job, dir); },
                  [this](const Command& command, const std::filesystem::path& dir) { return commands_.RunIn(command, dir); },
                  HostViewSpace::TempRoot(host.env)) {
  // Display kind: no colours on a terminal without them or when NO_COLOR is
  // set; bright backgrounds need 16 colours.
  const int colours = host_.console.ColourCount();
  use_colour_ = colours > 0 && !NoColourWanted(host_.env) && !options_.black_white;
  ega_monitor_ = (colours >= 16 && !options_.cga_colours) ? 1 : 0;
  scheme_ = MakeColourScheme(use_colour_, ega_monitor_);
}

void Kivo::Start() {
  screen_.SetTextRows(options_.screen_rows);
  screen_.SetCursor(main_.layout().park_row(), 79);
  screen_.HideCursor();

  main_.DrawTreePane();
  main_.DrawOutputPane();
  main_.DrawFilesPane();
  main_.SaveScreen(MainScreen::kBlankFiles);

  // A request to quit ends a scan at once (and the loop then ends).
  const TreeLoad how{.trees_only = false, .rescan = {}, .should_stop = [this] { return host_.keys.QuitRequested(); }};
  ShowTreeProblems(*this, LoadDriveTrees(main_, host_.fs, host_.clock, tree_, options_.tail, how));
  BuildTreeDisplay(main_, tree_);
  MoveTreeSelection(main_, tree_, 0, 1);
  PaintFirstEntryBar(main_, tree_);

  main_.ShowPaneFocus();
  files_.MoveFileSelection(FilesWindow::kReset);
  // The list read here is the selected directory's, so the first idle pass
  // need not read it again.
  kivo::LoadFileList(files_, host_.fs, tree_.Selected(), true, nullptr);
  UpdateStatusLine();
  main_.SaveMainScreen();
  screen_.SetCursor(main_.layout().park_row(), ScreenLayout::kParkColumn);
  screen_.HideCursor();
  loop_.files_loaded = true;
  screen_.Refresh();
  ReleaseUnusedMemory();
  last_refresh_ms_ = host_.clock.MonotonicMs();
}

CommandResult Kivo::RunCommand(const Command& command) {
  const CommandResult result = commands_.Run(command);
  screen_.Refresh();
  last_refresh_ms_ = host_.clock.MonotonicMs();
  return result;
}

CommandResult Kivo::RunShell() {
  const CommandResult result = commands_.RunShell();
  screen_.Refresh();
  last_refresh_ms_ = host_.clock.MonotonicMs();
  return result;
}

void Kivo::UpdateStatusLine() {
  const std::string line = BuildStatusLine(host_.clock.Now(), loop_.insert, host_.locks.Read());
  screen_.PrintAt(std::string_view(line).substr(0, kScreenColumns), main_.layout().status_row(), 1, scheme_.status_text);
}

bool Kivo::LoadFileList(bool blank_first) {
  // A key abandons the load while the tree has the keys (it is dispatched at
  // once and the list is read when the keyboard rests); otherwise it waits
  // until the load is done, so that nothing typed ahead is lost.
  const auto key_arrived = [this] {
    std::optional<Key> key;
    if (loop_.active_pane == Pane::kTree && !typed_ahead_.empty()) {
      key = typed_ahead_.front();  // keys typed earlier come first
      typed_ahead_.pop_front();
    } else {
      key = host_.keys.Poll(std::chrono::milliseconds(0));
      if (!key) return false;
      NoteKey(*key);
    }
    if (loop_.active_pane != Pane::kTree) {
      typed_ahead_.push_back(*key);
      return false;
    }
    loop_.pending_key = key;
    loop_.files_loaded = false;
    return true;
  };
  if (!kivo::LoadFileList(files_, host_.fs, tree_.Selected(), blank_first, key_arrived)) return false;
  // Whoever asked for it, the list now shows the selected directory.
  loop_.files_loaded = true;
  ReleaseUnusedMemory();  // a large directory's listing is not kept resident
  return true;
}

void Kivo::RefreshIfDue() {
  const long long now = host_.clock.MonotonicMs();
  if (now - last_refresh_ms_ >= kRefreshIntervalMs) {
    screen_.Refresh();
    last_refresh_ms_ = now;
  }
}

std::optional<Key> Kivo::PollKey(std::chrono::milliseconds timeout) {
  if (!typed_ahead_.empty()) {
    const Key key = typed_ahead_.front();
    typed_ahead_.pop_front();
    return key;
  }
  std::optional<Key> key = host_.keys.Poll(std::chrono::milliseconds(0));
  if (key) {
    RefreshIfDue();
  } else {
    screen_.Refresh();
    last_refresh_ms_ = host_.clock.MonotonicMs();
    if (timeout.count() > 0) key = host_.keys.Poll(timeout);
  }
  if (key) NoteKey(*key);
  return key;
}

void Kivo::NoteKey(const Key& key) {
  if (key.extended() && key.scan == scan::kIns) loop_.insert = !loop_.insert;
}

void Kivo::Run(ModalWindow& window, ModalOptions options) {
  // Keys typed before the window was on the screen answer nothing in it.
  if (options.flush_first) DropTypedKeys();
  for (;;) {
    // Asked to end: the window gets ESC, so nothing is confirmed on the way
    // out (a deletion is aborted), and every window around it ends the same way.
    if (host_.keys.QuitRequested()) {
      window.HandleKey(Key::Char(keych::kEsc));
      return;
    }
    const auto wait = options.clock_runs ? UntilNextSecond() : std::chrono::milliseconds(std::chrono::hours(1));
    const std::optional<Key> key = PollKey(wait);
    if (!key) {
      if (options.clock_runs) UpdateStatusLine();
      continue;
    }
    if (window.HandleKey(*key)) return;
  }
}

void Kivo::DropTypedKeys() {
  screen_.Refresh();
  typed_ahead_.clear();
  host_.keys.Flush();
}

std::chrono::milliseconds Kivo::UntilNextSecond() const {
  return std::chrono::milliseconds(std::max(1, 1000 - host_.clock.Now().millisecond));
}

void Kivo::RunKeyLoop() { RunLoop(false); }

void Kivo::RunUntilIdle() { RunLoop(true); }

void Kivo::RunLoop(bool until_idle) {
  idle_reached_ = false;
  Next next = Next::kLoopHead;
  while (!ended_ && !idle_reached_) {
    if (host_.keys.QuitRequested()) {
      ended_ = true;
      break;
    }
    switch (next) {
      case Next::kExit:
        ended_ = true;
        continue;
      case Next::kDispatchPending:
        next = DispatchOrdinary();
        continue;
      case Next::kLoopHead:
        loop_.scan_code = 0;
        break;
      case Next::kStatusEntry:
        UpdateStatusLine();
        break;
    }
    // A key read ahead that the ordinary table left alone goes to the extended table.
    if (loop_.pending_key && loop_.pending_key->extended()) {
      next = DispatchExtended();
      continue;
    }
    loop_.pending_key = PollKey();
    next = loop_.pending_key ? Dispatch() : Idle(until_idle);
  }
  screen_.Refresh();
}

Next Kivo::Idle(bool until_idle) {
  if (!loop_.files_loaded) {
    // A held cursor key repeats a few tens of milliseconds apart: the list is
    // read only once the keyboard has rested that long, so holding a key in
    // the tree starts no directory read at all.
    loop_.pending_key = PollKey(kKeyboardRest);
    if (loop_.pending_key) return Dispatch();
    if (!LoadFileList(true)) return Next::kDispatchPending;
  }
  UpdateStatusLine();
  // Sleep in the input wait until a key comes or the clock reaches the next second.
  loop_.pending_key = PollKey(UntilNextSecond());
  if (loop_.pending_key) return Dispatch();
  if (until_idle) idle_reached_ = true;
  return Next::kStatusEntry;
}

Next Kivo::Dispatch() { return loop_.pending_key->extended() ? DispatchExtended() : DispatchOrdinary(); }

Next Kivo::DispatchOrdinary() {
  if (!loop_.pending_key || loop_.pending_key->extended()) return Next::kStatusEntry;
  const char key = dosname::Upper(loop_.pending_key->ch);
  for (const OrdinaryKeyRow& row : OrdinaryKeyTable()) {
    if (row.key == key && row.condition(*this)) {
      loop_.pending_key.reset();
      return row.action(*this);
    }
  }
  loop_.pending_key.reset();
  return Next::kStatusEntry;
}

Next Kivo::DispatchExtended() {
  loop_.scan_code = loop_.pending_key->scan;
  loop_.pending_key.reset();
  for (const ExtendedKeyRow& row : ExtendedKeyTable()) {
    if ((row.scan == kAnyScanCode || row.scan == loop_.scan_code) && row.condition(*this)) return row.action(*this);
  }
  return Next::kLoopHead;
}

}  // namespace kivo
