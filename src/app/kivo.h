// The assembled program: the host's parts, the screen, the key loop, the
// panes and the windows, put together once and run as the main window.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/help_box.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/pane_state.h"
#include "archive/archive_window.h"
#include "archive/in_process_extractor.h"
#include "archive/member_extractors.h"
#include "files/files_window.h"
#include "files/load_file_list.h"
#include "files/name_prompt.h"
#include "host/command_runner.h"
#include "host/external_extractor.h"
#include "host/view_space.h"
#include "host/dos_fs.h"
#include "host/host_env.h"
#include "host/user_cache.h"
#include "host/process_runner.h"
#include "host/view_space.h"
#include "pure/clock.h"
#include "pure/command.h"
#include "pure/console.h"
#include "pure/keys.h"
#include "pure/lock_states.h"
#include "screen/colour_scheme.h"
#include "screen/key_loop.h"
#include "screen/main_screen.h"
#include "screen/screen.h"
#include "tree/tree_loader.h"
#include "tree/tree_state.h"
#include "tree/tree_window.h"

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

class Kivo {
 public:
  Kivo(Host host, Options options);
  Kivo(const Kivo&) = delete;
  Kivo& operator=(const Kivo&) = delete;

  // Sets up the display and draws the filled main screen.
  void Start();
  // Runs the main window until F10 or a request to quit.
  void RunKeyLoop();
  // Runs the main window until every waiting key is handled and it is idle (tests).
  void RunUntilIdle();
  bool ended() const { return ended_; }
  // F10 and a request to quit: the main window is done.
  void EndProgram() { ended_ = true; }

  // Runs a command line (or the user's shell) and returns when it has ended.
  // A program that had the terminal leaves it redrawn cell by cell; the
  // screen as drawn is shown again before these return.
  CommandResult RunCommand(const Command& command);
  CommandResult RunShell();
  // The runner behind RunCommand, for the windows that run commands themselves.
  CommandRunner& commands() { return commands_; }
  // What the archive viewers work with.
  ArchiveContext archive_context() {
    return ArchiveContext{main_, host_.fs, commands_, loop_, view_space_, extractor_, options_.capacities.members};
  }

  // Rebuilds the status line on the bottom row.
  void UpdateStatusLine();

  // How the trees are loaded: the cache for drives that cannot be written,
  // --cache-trees, and the stop asked while a drive is scanned (ScanStopRequested).
  TreeLoad TreeLoadFor(bool trees_only, std::string rescan);
  // Asked between the directories of a scan: true once the program is asked
  // to quit, or F10 was typed (the keyboard is looked at every few tens of
  // milliseconds from that long into the load on; other keys typed meanwhile
  // wait for what follows the scan).
  bool ScanStopRequested();
  // True once F10 stopped a scan: the program ends.
  bool quit_in_scan() const { return quit_in_scan_; }
  // Loads the Files window for the selected directory. Returns false when a key arrived while the tree had
  // the keys: the load is abandoned, the key waits in the loop to be handled
  // next and files_loaded is clear. Keys typed while the Files window has
  // the keys wait until the load is done.
  bool LoadFiles(ListArea area);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  MainScreen& main_screen() { return main_; }
  const ColourScheme& scheme() const { return scheme_; }
  KeyLoop& loop() { return loop_; }
  TreeState& tree() { return tree_; }
  const TreeState& tree() const { return tree_; }
  TreeWindow& tree_window() { return tree_window_; }
  FilesWindow& files() { return files_; }
  const FilesWindow& files() const { return files_; }
  HelpBox& help() { return help_; }
  NamePrompt& name_prompt() { return name_prompt_; }
  PaneState& panes() { return panes_; }
  const PaneState& panes() const { return panes_; }
  const Options& options() const { return options_; }
  Host& host() { return host_; }
  bool use_colour() const { return use_colour_; }
  int ega_monitor() const { return ega_monitor_; }

 private:
  Host host_;
  Options options_;
  bool use_colour_ = true;
  int ega_monitor_ = 0;
  ColourScheme scheme_;
  Screen screen_;
  MainScreen main_;
  KeyLoop loop_;
  TreeState tree_;
  TreeWindow tree_window_;
  FilesWindow files_;
  HelpBox help_;
  HostCommandRunner commands_;
  ExternalExtractor external_extractor_;    // ZIP and ARC members, by unzip and arc
  InProcessExtractor in_process_extractor_;  // the members kivo unpacks itself
  MemberExtractors extractor_;               // either, landed through a private directory
  HostViewSpace view_space_;  // members viewed in a private directory of their own
  NamePrompt name_prompt_;    // the name field shared by F, Z and A
  UserCache tree_cache_;      // tree files of drives that cannot be written
  bool quit_in_scan_ = false;
  std::optional<long long> scan_keys_read_ms_;  // when a scan last looked at the keyboard
  PaneState panes_;
  MainWindow main_window_;
  bool ended_ = false;
};

}  // namespace kivo
