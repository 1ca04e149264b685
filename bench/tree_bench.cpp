// The drive scan and a start-up with the tree file present, each beside
// `find DIR -type d | head -n 256` on the same generated host tree in the same
// run. The tree holds about 20,000 directories: 152 top-level directories,
// each with a chain 20 deep and 10 subdirectories of 10 more. The scan fills
// the DirTree (256 entries) and writes the tree file; the start-up is a whole
// kivo on the headless console reading that file. A second host tree is one
// chain of 256 directories, each holding 300 files: the scan must cost the
// same per entry at any depth. Median of several runs.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "host/fake_process_runner.h"
#include "host/system_clock.h"
#include "bench_support.h"
#include "tree/tree_loader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void MakeDir(const std::string& p) {
  if (::mkdir(p.c_str(), 0755) != 0) std::abort();
}

int Generate(const fs::path& root) {
  int count = 0;
  char name[32];
  for (int t = 0; t < 152; ++t) {
    std::snprintf(name, sizeof name, "/T%03d", t);
    const std::string top = root.string() + name;
    MakeDir(top);
    ++count;
    std::string chain = top;
    for (int d = 0; d < 20; ++d) {
      std::snprintf(name, sizeof name, "/DEEP%02d", d);
      chain += name;
      MakeDir(chain);
      ++count;
    }
    for (int w = 0; w < 10; ++w) {
      std::snprintf(name, sizeof name, "/W%d", w);
      const std::string wide = top + name;
      MakeDir(wide);
      ++count;
      for (int x = 0; x < 10; ++x) {
        std::snprintf(name, sizeof name, "/X%d", x);
        MakeDir(wide + name);
        ++count;
      }
    }
  }
  return count;
}

// A chain of 256 directories below root, each with 300 empty files.
void GenerateChain(const fs::path& root) {
  std::string dir = root.string();
  char name[32];
  for (int level = 0; level < 256; ++level) {
    std::snprintf(name, sizeof name, "/LEVEL%03d", level);
    dir += name;
    MakeDir(dir);
    for (int f = 0; f < 300; ++f) {
      std::snprintf(name, sizeof name, "/F%03d.TXT", f);
      const std::string file = dir + name;
      std::FILE* out = std::fopen(file.c_str(), "w");
      if (!out) std::abort();
      std::fclose(out);
    }
  }
}

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void Report(const char* what, double kivo_ms, double find_ms) {
  std::printf("%-34s kivo %8.2f ms   find|head %8.2f ms   ratio %.2f\n", what, kivo_ms, find_ms, kivo_ms / find_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const kivo::bench::TempDir tree("kivo-tree-bench");
  const fs::path& root = tree.path();
  const int dirs = Generate(root);
  std::printf("host tree: %d directories below %s\n", dirs, root.c_str());

  const std::vector<std::vector<std::string>> find_head = {{"find", root.string(), "-type", "d"},
                                                           {"head", "-n", "256"}};
  auto find = [&] {
    if (!kivo::bench::RunPipeline(find_head)) std::abort();
  };

  int entries = 0;
  const auto scan_of = [&](const fs::path& drive) {
    return [&entries, drive] {
      kivo::HeadlessConsole console;
      kivo::Screen screen(console, 25);
      const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
      kivo::MainScreen main(screen, scheme, kivo::BuildTitleRows());
      kivo::DosFileSystem dos({{'C', drive}}, 'C');
      kivo::SystemClock clock;
      kivo::TreeState state;
      kivo::LoadDriveTrees(main, dos, clock, state, "", kivo::TreeLoad{.trees_only = true, .rescan = "C:"});
      entries = state.tree.TreeCount();
    };
  };
  auto scan = [&] {
    kivo::HeadlessConsole console;
    kivo::Screen screen(console, 25);
    const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
    kivo::MainScreen main(screen, scheme, kivo::BuildTitleRows());
    kivo::DosFileSystem dos({{'C', root}}, 'C');
    kivo::SystemClock clock;
    kivo::TreeState state;
    kivo::LoadDriveTrees(main, dos, clock, state, "", kivo::TreeLoad{.trees_only = true, .rescan = "C:"});
    entries = state.tree.TreeCount();
  };
  const double find_scan_ms = MedianMs(runs, find);
  const double scan_ms = MedianMs(runs, scan);
  std::printf("scan recorded %d entries\n", entries);
  Report("scan to a full DirTree", scan_ms, find_scan_ms);

  auto start_up = [&] {
    kivo::HeadlessConsole console;
    kivo::ScriptedKeys keys;
    kivo::SystemClock clock;
    kivo::FixedLocks locks;
    kivo::HostEnv env;
    kivo::FakeProcessRunner processes(&console);
    kivo::DosFileSystem dos({{'C', root}}, 'C');
    kivo::Kivo k(kivo::Host{console, keys, clock, locks, dos, env, processes}, kivo::ParseOptions(""));
    k.Start();
    entries = k.tree().tree.TreeCount();
  };
  const double find_start_ms = MedianMs(runs, find);
  const double start_ms = MedianMs(runs, start_up);
  std::printf("start-up loaded %d entries\n", entries);
  Report("start-up with the tree file", start_ms, find_start_ms);

  const kivo::bench::TempDir chain("kivo-chain-bench");
  GenerateChain(chain.path());
  const std::vector<std::vector<std::string>> find_chain = {{"find", chain.path().string(), "-type", "d"},
                                                            {"head", "-n", "256"}};
  const double find_chain_ms = MedianMs(runs, [&] {
    if (!kivo::bench::RunPipeline(find_chain)) std::abort();
  });
  const double chain_ms = MedianMs(runs, scan_of(chain.path()));
  std::printf("chain scan recorded %d entries\n", entries);
  Report("scan of a 256-deep chain", chain_ms, find_chain_ms);
  return 0;
}
