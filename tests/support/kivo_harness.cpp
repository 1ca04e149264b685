/*
 * Assembles a whole program from headless parts and drives it by keys. Start must come before Type
 * or Press, which queue their keys first and then run the program until it is idle.
 */
#include "support/kivo_harness.h"

namespace kivo::testing {

KivoHarness::KivoHarness(int colours) : console(colours) {
  // Wednesday 4 January 1989, 21:05:07; the keys carry their times on it.
  clock.Set(LocalTime{.year = 1989, .month = 1, .day = 4, .weekday = 3, .hour = 21, .minute = 5, .second = 7});
  keys.UseClock(clock);
  AddDrive('C');
}

const std::filesystem::path& KivoHarness::AddDrive(char letter) {
  auto& slot = drives_[letter];
  // A letter already mapped keeps its directory and files.
  if (!slot) slot = std::make_unique<TempDir>();
  return slot->path();
}

Kivo& KivoHarness::Start(const std::string& tail) {
  std::map<char, std::filesystem::path> mapping;
  for (const auto& [letter, dir] : drives_) mapping[letter] = dir->path();
  // Built before the program, which is handed a reference to it.
  fs_ = std::make_unique<DosFileSystem>(mapping, 'C');
  kivo_ = std::make_unique<Kivo>(Host{console, keys, clock, locks, *fs_, env, processes}, ParseOptions(tail));
  kivo_->Start();
  return *kivo_;
}

void KivoHarness::Type(std::string_view text) {
  keys.PushText(text);
  Run();
}

void KivoHarness::Press(uint8_t scan_code) {
  keys.PushExtended(scan_code);
  Run();
}

}  // namespace kivo::testing
