// Fakes for the archive window tests: a modal loop fed from a key script, a
// command runner that records what it is asked to run, a view space that
// records the viewing, and a whole screen to draw on.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_window.h"
#include "pure/console.h"
#include "screen/colour_scheme.h"
#include "screen/main_screen.h"
#include "screen/screen.h"

namespace kivo::testing {

// Hands keys from a script to the window; keeps the screen as it stood at
// each wait, so a test can look at any state the keys led through.
class ScriptedLoop : public ModalLoop {
 public:
  explicit ScriptedLoop(const Screen& screen) : screen_(screen) {}

  void Run(ModalWindow& window, ModalOptions options) override {
    runs.push_back(options);
    for (;;) {
      if (keys.empty()) {
        ADD_FAILURE() << "the key script ran out with a window still open";
        return;
      }
      seen.push_back(screen_.grid());
      const Key key = keys.front();
      keys.pop_front();
      if (window.HandleKey(key)) return;
    }
  }
  bool InsertOn() const override { return false; }
  bool QuitRequested() const override { return quit; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key>) override { return std::nullopt; }
  void RefreshIfDue() override {}

  void Push(Key key) { keys.push_back(key); }
  void PushText(std::string_view text) {
    for (char c : text) keys.push_back(Key::Char(c));
  }
  void PushExtended(uint8_t code, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back(Key::Extended(code));
  }

  std::deque<Key> keys;
  std::vector<CellGrid> seen;        // the screen at each wait for a key, in order
  std::vector<ModalOptions> runs;    // the options of every Run
  bool quit = false;

 private:
  const Screen& screen_;
};

// One command as the runner was asked to run it.
struct RunRecord {
  std::string text;
  std::string box_title;   // the message box title, row 9 (the frame's top line)
  std::string box_line2;   // row 10 from column 17
  std::string box_line3;   // row 12 from column 37
  CellGrid screen;         // the whole screen as the command started
};

class RecordingRunner : public CommandRunner {
 public:
  explicit RecordingRunner(const Screen& screen) : screen_(screen) {}
  CommandResult Run(const Command& command) override {
    const CellGrid& g = screen_.grid();
    auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    runs.push_back({command.Text(), g.Text(9, 14, 56), trimmed(g.Text(10, 17, 53)), trimmed(g.Text(12, 37, 33)), g});
    const auto r = results.find(command.Text());
    return r == results.end() ? CommandResult{} : r->second;
  }
  CommandResult RunShell() override { return {}; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& r : runs) texts.push_back(r.text);
    return texts;
  }

  std::vector<RunRecord> runs;
  std::map<std::string, CommandResult> results;  // by command text; ok when not listed

 private:
  const Screen& screen_;
};

class RecordingViewSpace : public ViewSpace {
 public:
  ViewOutcome ExtractAndView(const Command& extract, const Command& view, std::string_view member) override {
    calls.push_back({extract.Text(), view.Text(), std::string(member)});
    return outcome;
  }
  struct Call {
    std::string extract, view, member;
  };
  std::vector<Call> calls;
  ViewOutcome outcome{.extract = {}, .copy_found = true, .view = {}, .error = {}};
};

// A screen of the given rows with every cell set to a pattern, the drive C:
// on a host directory, and the fakes, joined in an ArchiveContext.
struct ViewerRig {
  ViewerRig(const std::filesystem::path& c_root, int rows, std::map<char, std::filesystem::path> more_drives = {})
      : screen(console, rows),
        scheme(MakeColourScheme(true, 1)),
        main(screen, scheme, {"", ""}),
        fs(Drives(c_root, std::move(more_drives)), 'C'),
        loop(screen),
        runner(screen),
        context{main, fs, runner, loop, view_space} {
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        const int i = row * kScreenColumns + col;
        screen.PrintAt(std::string(1, static_cast<char>('a' + i % 26)), row, col, static_cast<uint8_t>(i % 251));
      }
    }
  }
  static std::map<char, std::filesystem::path> Drives(const std::filesystem::path& c,
                                                      std::map<char, std::filesystem::path> more) {
    more['C'] = c;
    return more;
  }

  HeadlessConsole console;
  Screen screen;
  ColourScheme scheme;
  MainScreen main;
  DosFileSystem fs;
  ScriptedLoop loop;
  RecordingRunner runner;
  RecordingViewSpace view_space;
  ArchiveContext context;
};

}  // namespace kivo::testing
