// A whole kivo on the headless console: scripted keys, a fixed clock, fixed
// lock lights and temporary drives. The keys run on the clock: a key pushed
// with a delay comes that much later, and every wait of the program moves
// the clock on by as long as it waited.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/kivo.h"
#include "host/fake_process_runner.h"
#include "support/test_support.h"

namespace kivo::testing {

class KivoHarness {
 public:
  // Drive C: is a fresh temporary directory; more drives with AddDrive before Start.
  explicit KivoHarness(int colours = 16);

  // Maps another drive letter to a fresh temporary directory and returns it.
  const std::filesystem::path& AddDrive(char letter);
  const std::filesystem::path& drive(char letter) const { return drives_.at(letter)->path(); }
  TempDir& drive_dir(char letter) { return *drives_.at(letter); }

  // Builds the program with the command tail and runs start-up.
  Kivo& Start(const std::string& tail = "");
  // Types keys and runs the loop until they are handled and the program is idle.
  void Type(std::string_view text);
  void Press(uint8_t scan_code);
  void Run() { kivo_->RunUntilIdle(); }

  Kivo& kivo() { return *kivo_; }
  FilesWindow& files() { return kivo_->files(); }
  const CellGrid& grid() const { return kivo_->screen().grid(); }
  std::string Text(int row, int col, int len) const { return grid().Text(row, col, len); }
  std::string Dump(const Rect& area) const { return grid().Dump(area); }

  HeadlessConsole console;
  ScriptedKeys keys;
  FixedClock clock;
  FixedLocks locks;
  HostEnv env;
  // Runs no program: records the calls; set its `program` to act as one.
  FakeProcessRunner processes{&console};

 private:
  std::map<char, std::unique_ptr<TempDir>> drives_;
  std::unique_ptr<DosFileSystem> fs_;
  std::unique_ptr<Kivo> kivo_;
};

}  // namespace kivo::testing
