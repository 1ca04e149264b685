// The assembled program: start-up, the key loop and the state of every pane.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "app/loop_state.h"
#include "app/options.h"
#include "pure/clock.h"
#include "pure/console.h"
#include "archive/archive_window.h"
#include "host/command_runner.h"
#include "host/external_extractor.h"
#include "host/view_space.h"
#include "host/dos_fs.h"
#include "host/host_env.h"
#include "host/process_runner.h"
#include "pure/command.h"
#include "pure/keys.h"
#include "pure/lock_states.h"
#include "screen/colour_scheme.h"
#include "screen/main_screen.h"
#include "screen/modal.h"
#include "screen/screen.h"
#include "files/files_window.h"
#include "files/name_prompt.h"
#include "tree/tree_state.h"

namespace kivo {

// What the host gives the program: the display, the keyboard, the clock, the
// lock lights, the drives, the environment and the runner of external programs.
struct Host {
  Console& console;
  KeySource& keys;
  const Clock& clock;
  LockSource& locks;
  DosFileSystem& fs;
  const HostEnv& env;
  ProcessRunner& processes;
};

// Returns the two title rows: maker and version, key hint.
std::array<std::string, 2> BuildTitleRows();

// The program. It is also the modal loop every window waits for keys through.
class Kivo : public ModalLoop {
 public:
  Kivo(Host host, Options options);

  // Sets up the display and draws the filled main screen.
  void Start();
  // Runs the key loop until F10 or a request to quit.
  void RunKeyLoop();
  // Runs the key loop until every waiting key is handled and an idle pass is done (tests).
  void RunUntilIdle();
  bool ended() const { return ended_; }

  // Returns a waiting key, else waits up to timeout for one. The terminal is
  // refreshed before any wait and at a steady rate while keys stream in. The
  // Ins key flips the insert state as it is read.
  std::optional<Key> PollKey(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

  // ModalLoop: a window's keys. Between keys the status line's clock ticks
  // (when the options say so) by waiting in the input wait until the next
  // second; a quit request gives the window ESC and ends the wait.
  void Run(ModalWindow& window, ModalOptions options = {}) override;
  bool InsertOn() const override { return loop_.insert; }
  bool QuitRequested() const override { return host_.keys.QuitRequested(); }
  // Drops every key typed so far: what comes next answers what is on the screen now.
  void DropTypedKeys() override;

  // Runs a command line (or the user's shell) and returns when it has ended.
  // A program that had the terminal leaves it redrawn cell by cell; the
  // screen as drawn is shown again before these return.
  CommandResult RunCommand(const Command& command);
  CommandResult RunShell();
  // The runner behind RunCommand, for the windows that run commands themselves.
  CommandRunner& commands() { return commands_; }
  // What the archive viewers work with.
  ArchiveContext archive_context() {
    return ArchiveContext{main_, host_.fs, commands_, *this, view_space_, extractor_};
  }

  // Rebuilds the status line on the bottom row.
  void UpdateStatusLine();

  // Loads the Files window for the selected directory (the list area blanked
  // first when asked). Returns false when a key abandoned the load while the
  // tree had the keys: the key then waits in pending_key and files_loaded is clear.
  bool LoadFileList(bool blank_first);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  MainScreen& main_screen() { return main_; }
  const ColourScheme& scheme() const { return scheme_; }
  TreeState& tree() { return tree_; }
  const TreeState& tree() const { return tree_; }
  FilesWindow& files() { return files_; }
  const FilesWindow& files() const { return files_; }
  NamePrompt& name_prompt() { return name_prompt_; }
  LoopState& loop() { return loop_; }
  const LoopState& loop() const { return loop_; }
  const Options& options() const { return options_; }
  Host& host() { return host_; }
  bool use_colour() const { return use_colour_; }
  int ega_monitor() const { return ega_monitor_; }

 private:
  void RunLoop(bool until_idle);
  Next Idle(bool until_idle);
  Next Dispatch();
  Next DispatchOrdinary();
  Next DispatchExtended();
  // How long the input wait may sleep before the clock on the status line shows the next second.
  std::chrono::milliseconds UntilNextSecond() const;
  void RefreshIfDue();
  // The Ins key flips the insert state as it is read, whoever reads it.
  void NoteKey(const Key& key);

  Host host_;
  Options options_;
  bool use_colour_ = true;
  int ega_monitor_ = 0;
  ColourScheme scheme_;
  Screen screen_;
  MainScreen main_;
  TreeState tree_;
  FilesWindow files_;
  HostCommandRunner commands_;
  ExternalExtractor extractor_;  // members landed through a private directory
  HostViewSpace view_space_;  // members viewed in a private directory of their own
  NamePrompt name_prompt_;  // the name field shared by F, Z and A
  LoopState loop_;
  bool ended_ = false;
  bool idle_reached_ = false;
  long long last_refresh_ms_ = 0;
  std::deque<Key> typed_ahead_;  // keys read while the Files window loaded, not yet handled
};

}  // namespace kivo
