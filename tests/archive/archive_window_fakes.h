// Fakes for the archive window tests: a modal loop fed from a key script, a
// command runner and member extractor that record what they are asked to
// run, a view space that records the viewing, and a whole screen to draw on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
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
    if (options.flush_first) DropTypedKeys();
    for (;;) {
      std::deque<Key>& from = typed.empty() ? keys : typed;
      if (from.empty()) {
        ADD_FAILURE() << "the key script ran out with a window still open";
        return;
      }
      // Between the script's keys the keyboard rests: the window's idle work runs.
      if (window.IdleWorkRest()) window.DoIdleWork();
      seen.push_back(screen_.grid());
      const Key key = from.front();
      from.pop_front();
      if (window.HandleKey(key)) return;
    }
  }
  bool InsertOn() const override { return false; }
  bool QuitRequested() const override { return quit; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key>) override { return std::nullopt; }
  void RefreshIfDue() override {}
  // Long work that a key stops finds it among the keys typed meanwhile.
  bool TakeTypedKey(const Key& key) override {
    const auto found = std::find(typed.begin(), typed.end(), key);
    if (found == typed.end()) return false;
    typed.erase(found);
    return true;
  }
  // Drops the keys "typed" meanwhile (by a fake program); the script's keys
  // stand for keys typed after the screen showed.
  void DropTypedKeys() override {
    ++drops;
    typed.clear();
  }

  void Push(Key key) { keys.push_back(key); }
  void PushText(std::string_view text) {
    for (char c : text) keys.push_back(Key::Char(c));
  }
  void PushExtended(uint8_t code, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back(Key::Extended(code));
  }

  std::deque<Key> keys;
  std::deque<Key> typed;             // keys typed while a program ran: handed on before the script's
  int drops = 0;
  std::vector<CellGrid> seen;        // the screen at each wait for a key, in order
  std::vector<ModalOptions> runs;    // the options of every Run
  bool quit = false;

 private:
  const Screen& screen_;
};

// One command as the runner was asked to run it, or one member as the
// extractor was asked to extract it.
struct RunRecord {
  std::string text;
  std::string box_title;   // the message box title, row 9 (the frame's top line)
  std::string box_line2;   // row 10 from column 17
  std::string box_line3;   // row 12 from column 37
  CellGrid screen;         // the whole screen as the command started
  CellGrid shown;          // what the terminal showed then
};

// Records commands and extractions in one list, in order. A member lands
// unless `refuse` names its line; WouldReplace answers `replace`.
class RecordingRunner : public CommandRunner, public MemberExtractor {
 public:
  RecordingRunner(const Screen& screen, const HeadlessConsole& console) : screen_(screen), console_(console) {}
  CommandResult Run(const Command& command) override {
    Record(command.Text());
    const auto r = results.find(command.Text());
    return r == results.end() ? CommandResult{} : r->second;
  }
  CommandResult RunShell() override { return {}; }

  std::vector<size_t> WouldReplace(const std::vector<MemberJob>& jobs) override {
    asked.push_back(jobs);
    return replace;
  }
  ExtractionReport Extract(const std::vector<MemberJob>& jobs, const ExtractionProgress& progress) override {
    ExtractionReport report;
    report.members.resize(jobs.size());
    Batch batch;
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (jobs[i].refused.empty()) batch.push_back(i);
      else report.members[i].reason = jobs[i].refused;
    }
    jobs_seen.push_back(jobs);
    if (batch.empty()) return report;
    if (progress.starting && !progress.starting(batch)) return report;
    if (during) during();
    std::vector<std::string> texts;
    for (size_t i : batch) {
      Record(jobs[i].command.Text());
      texts.push_back(jobs[i].command.Text());
      const auto r = refuse.find(jobs[i].command.Text());
      report.members[i].landed = r == refuse.end();
      if (r != refuse.end()) report.members[i].reason = r->second;
    }
    batches.push_back(texts);
    return report;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& r : runs) texts.push_back(r.text);
    return texts;
  }

  std::vector<RunRecord> runs;
  std::map<std::string, CommandResult> results;  // by command text; ok when not listed
  std::map<std::string, std::string> refuse;     // by command text: the member does not land, for this reason
  std::vector<size_t> replace;                   // WouldReplace's answer
  std::vector<std::vector<MemberJob>> asked, jobs_seen;
  std::vector<std::vector<std::string>> batches;  // the lines of each extractor run
  std::function<void()> during;                   // runs while a batch is extracted

 private:
  void Record(const std::string& text) {
    const CellGrid& g = screen_.grid();
    auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    runs.push_back(
        {text, g.Text(9, 14, 56), trimmed(g.Text(10, 17, 53)), trimmed(g.Text(12, 37, 33)), g, console_.last()});
  }
  const Screen& screen_;
  const HeadlessConsole& console_;
};

class RecordingViewSpace : public ViewSpace {
 public:
  ViewOutcome ExtractAndView(const MemberJob& member, const Command& view) override {
    calls.push_back({member.command.Text(), view.Text(), member.name, member.refused});
    return outcome;
  }
  struct Call {
    std::string extract, view, member, refused;
  };
  std::vector<Call> calls;
  ViewOutcome outcome{.extract = {}, .copy_found = true, .view = {}, .error = {}, .left_behind = {}};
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
        runner(screen, console),
        context{main, fs, runner, loop, view_space, runner} {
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
