// The drive scan and a start-up with the tree file present, each beside
// `find DIR -type d | head -n 256` on the same generated host tree in the same
// run. The tree holds about 20,000 directories: 152 top-level directories,
// each with a chain 20 deep and 10 subdirectories of 10 more. The scan fills
// the DirTree (256 entries) and writes the tree file; the start-up is a whole
// kivo on the headless console reading that file. A second host tree is one
// chain of 256 directories, each holding 300 files: the scan must cost the
// same per entry at any depth. Last, the scan as a user sees it: a whole kivo
// started without a tree file on a drive of about 60,000 directories, until
// its tree is drawn, less the same start-up on a drive of one directory.
// Median of several runs, kivo and find alternating run by run.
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
#include "tree/tree_file.h"
#include "tree/tree_loader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void MakeDir(const std::string& p) {
  if (::mkdir(p.c_str(), 0755) != 0) std::abort();
}

int Generate(const fs::path& root, int tops = 152) {
  int count = 0;
  char name[32];
  for (int t = 0; t < tops; ++t) {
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

// Medians of two jobs run in turn, a then b, runs times.
std::pair<double, double> MedianPairMs(int runs, const std::function<void()>& a, const std::function<void()>& b) {
  std::vector<double> ms_a, ms_b;
  for (int i = 0; i < runs; ++i) {
    ms_a.push_back(MedianMs(1, a));
    ms_b.push_back(MedianMs(1, b));
  }
  std::sort(ms_a.begin(), ms_a.end());
  std::sort(ms_b.begin(), ms_b.end());
  return {ms_a[ms_a.size() / 2], ms_b[ms_b.size() / 2]};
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
      kivo::RefreshPace pace(screen, clock);
      kivo::TreeState state;
      kivo::LoadDriveTrees(main, dos, pace, state, "", kivo::TreeLoad{.trees_only = true, .rescan = "C:"});
      entries = state.dirs.count();
    };
  };
  auto scan = [&] {
    kivo::HeadlessConsole console;
    kivo::Screen screen(console, 25);
    const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
    kivo::MainScreen main(screen, scheme, kivo::BuildTitleRows());
    kivo::DosFileSystem dos({{'C', root}}, 'C');
    kivo::SystemClock clock;
    kivo::RefreshPace pace(screen, clock);
    kivo::TreeState state;
    kivo::LoadDriveTrees(main, dos, pace, state, "", kivo::TreeLoad{.trees_only = true, .rescan = "C:"});
    entries = state.dirs.count();
  };
  const auto [scan_ms, find_scan_ms] = MedianPairMs(runs, scan, find);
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
    entries = k.tree().dirs.count();
  };
  const auto [start_ms, find_start_ms] = MedianPairMs(runs, start_up, find);
  std::printf("start-up loaded %d entries\n", entries);
  Report("start-up with the tree file", start_ms, find_start_ms);

  const kivo::bench::TempDir chain("kivo-chain-bench");
  GenerateChain(chain.path());
  const std::vector<std::vector<std::string>> find_chain = {{"find", chain.path().string(), "-type", "d"},
                                                            {"head", "-n", "256"}};
  const auto [chain_ms, find_chain_ms] = MedianPairMs(runs, scan_of(chain.path()), [&] {
    if (!kivo::bench::RunPipeline(find_chain)) std::abort();
  });
  std::printf("chain scan recorded %d entries\n", entries);
  Report("scan of a 256-deep chain", chain_ms, find_chain_ms);

  // As a user sees it: kivo started on a drive without its tree file.
  const kivo::bench::TempDir big("kivo-tree-bench-60k");
  std::printf("host tree: %d directories below %s\n", Generate(big.path(), 456), big.path().c_str());
  const kivo::bench::TempDir single("kivo-tree-bench-one");
  const auto start_fresh = [&entries](const fs::path& drive) {
    return [&entries, drive] {
      fs::remove(drive / std::string(kivo::kTreeFileHostName));
      kivo::HeadlessConsole console;
      kivo::ScriptedKeys keys;
      kivo::SystemClock clock;
      kivo::FixedLocks locks;
      kivo::HostEnv env;
      kivo::FakeProcessRunner processes(&console);
      kivo::DosFileSystem dos({{'C', drive}}, 'C');
      kivo::Kivo k(kivo::Host{console, keys, clock, locks, dos, env, processes}, kivo::ParseOptions(""));
      k.Start();
      entries = k.tree().dirs.count();
    };
  };
  const std::vector<std::vector<std::string>> find_big = {{"find", big.path().string(), "-type", "d"},
                                                          {"head", "-n", "256"}};
  const auto big_start = start_fresh(big.path()), one_start = start_fresh(single.path());
  std::vector<double> seen, find_seen;
  for (int i = 0; i < runs; ++i) {
    const double one = MedianMs(1, one_start);
    const double full = MedianMs(1, big_start);
    seen.push_back(full - one);
    find_seen.push_back(MedianMs(1, [&] {
      if (!kivo::bench::RunPipeline(find_big)) std::abort();
    }));
  }
  std::sort(seen.begin(), seen.end());
  std::sort(find_seen.begin(), find_seen.end());
  std::printf("fresh start-up drew %d entries\n", entries);
  Report("start-up scan as a user sees it", seen[seen.size() / 2], find_seen[find_seen.size() / 2]);
  return 0;
}
