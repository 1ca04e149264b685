// The tree at sizes of its own (--dirs, --cache-trees) through a whole kivo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/fake_process_runner.h"
#include "support/kivo_harness.h"
#include "tree/tree_file.h"
#include "tree/tree_loader.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::KivoHarness;
using testing::TempDir;

std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Options WithDirs(size_t dirs) {
  Options options;
  options.capacities.dirs = dirs;
  return options;
}

TEST(BigTree, TheDirsOptionSizesTheTreeAndABoxTellsOfWhatIsLeftOutOnlyThen) {
  struct Case {
    size_t dirs;
    int entries;
    bool box;
  };
  for (const Case& c : {Case{256, 256, true}, Case{301, 301, false}, Case{kUnlimited, 301, false}}) {
    KivoHarness h;
    for (int i = 0; i < 300; ++i) h.drive_dir('C').MakeDir("D" + std::to_string(1000 + i));
    std::string box;
    h.keys.Then([&] {
      box = h.Dump({10, 16, 12, 68});
      h.keys.PushText(" ");
    });
    h.Start(WithDirs(c.dirs));
    h.Run();
    EXPECT_EQ(h.kivo().tree().dirs.count(), c.entries) << c.dirs;
    EXPECT_EQ(box.find("The tree is full; directories of C: are left out.") != std::string::npos, c.box) << box;
    EXPECT_EQ(box.find("--dirs=N or --dirs=all shows all") != std::string::npos, c.box) << box;
    // The tree drawn is the tree loaded: End reaches its last entry.
    h.Press(scan::kEnd);
    EXPECT_EQ(h.kivo().tree().selection(), c.entries) << c.dirs;
    EXPECT_EQ(h.kivo().tree().Selected(), c.entries == 301 ? "C:\\D1299\\" : "C:\\D1254\\") << c.dirs;
  }
}

TEST(BigTree, CacheTreesKeepsTheTreeFileOutOfTheDrive) {
  KivoHarness h;
  TempDir cache;
  h.env.Set("XDG_CACHE_HOME", cache.path().string());
  h.drive_dir('C').MakeDir("DOS");
  Options options;
  options.cache_trees = true;
  h.Start(options);
  h.Run();
  EXPECT_FALSE(fs::exists(h.drive('C') / "kivotree.lst"));
  const fs::path file = cache.path() / "kivo" / CachedTreeFileName(fs::canonical(h.drive('C')).string());
  EXPECT_EQ(ReadHost(file), TreeFileLine("C:\\") + TreeFileLine("C:\\DOS\\"));
}

// A clock that moves on by a step at every reading.
class SteppingClock : public FixedClock {
 public:
  long long MonotonicMs() const override { return now_ += 5; }

 private:
  mutable long long now_ = 0;
};

TEST(BigTree, F10DuringAScanEndsItAndKivoWithTheOldTreeFileUntouched) {
  TempDir c;
  for (int i = 0; i < 200; ++i) c.MakeDir("D" + std::to_string(i) + "/SUB");
  const std::string old = TreeFileLine("C:\\") + TreeFileLine("C:\\OLD\\");
  c.WriteFile("kivotree.lst", old);
  HeadlessConsole console;
  ScriptedKeys keys;
  SteppingClock clock;
  FixedLocks locks;
  HostEnv env;
  FakeProcessRunner processes(&console);
  DosFileSystem dos({{'C', c.path()}}, 'C');
  Kivo k(Host{console, keys, clock, locks, dos, env, processes}, WithDirs(kUnlimited));
  k.Start();
  ASSERT_EQ(k.tree().dirs.count(), 2);
  // Del rescans; F10, typed while it runs, ends the scan and the program.
  keys.PushExtended(scan::kDel);
  keys.PushExtended(scan::kF10);
  k.RunUntilIdle();
  EXPECT_TRUE(k.quit_in_scan());
  EXPECT_TRUE(k.ended());
  EXPECT_LT(k.tree().dirs.count(), 401);
  EXPECT_EQ(ReadHost(c.path() / "kivotree.lst"), old);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(c.path())) ++entries;
  EXPECT_EQ(entries, 201u);  // the directories and the old tree file: no new one beside it
}

}  // namespace
}  // namespace kivo
