// The directory tree beside `find`, on generated host trees, in the same run.
//
// At the design's capacity (256 directories): the drive scan and a start-up
// with the tree file present on a tree of about 20,000 directories (152
// top-level directories, each with a chain 20 deep and 10 subdirectories of
// 10 more), beside `find DIR -type d | head -n 256`; the scan of one chain of
// 256 directories, each holding 300 files (the same cost per entry at any
// depth); the scan as a user sees it (a whole kivo started without a tree
// file on a drive of about 60,000 directories until its tree is drawn, less
// the same start-up on a drive of one directory).
//
// With no limit, on a drive of 50,042 directories (382 top-level ones of the
// same shape), beside `find DIR -type d | wc -l`: the scan to the full tree
// (tree file written), the longest time the screen went without a new count
// during it, how long a quit takes to end it, the next start-up from the
// 50,043-line tree file (loaded and drawn), and the resident memory that
// start-up keeps per directory beside its path's length.
//
// Medians of RUNS (5 by default) runs, kivo and find alternating run by run.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "tree/drive_scan.h"
#include "tree/tree_file.h"
#include "tree/tree_loader.h"
#include "tree/tree_window.h"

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

void Report(const char* what, double kivo_ms, double find_ms, const char* peer = "find|head") {
  std::printf("%-34s kivo %8.2f ms   %-9s %8.2f ms   ratio %.2f\n", what, kivo_ms, peer, find_ms, kivo_ms / find_ms);
}

// A console that notes when each screen was shown.
class TimedConsole : public kivo::HeadlessConsole {
 public:
  void Present(const kivo::CellGrid& grid, const kivo::CursorState& cursor) override {
    times.push_back(Clock::now());
    HeadlessConsole::Present(grid, cursor);
  }
  std::vector<Clock::time_point> times;
};

// A whole kivo on the headless console over one drive, with a tree of the given capacity.
struct BenchKivo {
  explicit BenchKivo(const fs::path& drive, size_t capacity)
      : dos({{'C', drive}}, 'C'),
        k(kivo::Host{console, keys, clock, locks, dos, env, processes}, kivo::ParseOptions("")) {
    k.tree().dirs.SetCapacity(capacity);
  }
  kivo::HeadlessConsole console;
  kivo::ScriptedKeys keys;
  kivo::SystemClock clock;
  kivo::FixedLocks locks;
  kivo::HostEnv env;
  kivo::FakeProcessRunner processes{&console};
  kivo::DosFileSystem dos;
  kivo::Kivo k;
};

// The resident bytes of a child process that ran work, as it reports them.
long long ChildResidentBytes(const std::function<void()>& work) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    work();
    long long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) ::_exit(1);
    const long long bytes = resident * ::sysconf(_SC_PAGESIZE);
    if (::write(pipe_fds[1], &bytes, sizeof bytes) != sizeof bytes) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  long long bytes = -1;
  if (::read(pipe_fds[0], &bytes, sizeof bytes) != sizeof bytes) bytes = -1;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return bytes;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Unlimited(int runs) {
  const kivo::bench::TempDir tree("kivo-tree-bench-50k");
  const fs::path& root = tree.path();
  const int dirs = Generate(root, 382);
  std::printf("\nno limit: host tree of %d directories below %s\n", dirs, root.c_str());
  const std::vector<std::vector<std::string>> find_wc = {{"find", root.string(), "-type", "d"}, {"wc", "-l"}};
  auto find = [&] {
    if (!kivo::bench::RunPipeline(find_wc)) std::abort();
  };
  constexpr size_t kAll = kivo::DirTree::kUnlimited;

  int entries = 0;
  auto scan = [&] {
    kivo::HeadlessConsole console;
    kivo::Screen screen(console, 25);
    const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
    kivo::MainScreen main(screen, scheme, kivo::BuildTitleRows());
    kivo::DosFileSystem dos({{'C', root}}, 'C');
    kivo::SystemClock clock;
    kivo::RefreshPace pace(screen, clock);
    kivo::TreeState state;
    state.dirs.SetCapacity(kAll);
    kivo::LoadDriveTrees(main, dos, pace, state, "", kivo::TreeLoad{.trees_only = true, .rescan = "C:"});
    entries = state.dirs.count();
  };
  const auto [scan_ms, find_ms] = MedianPairMs(runs, scan, find);
  std::printf("scan recorded %d entries\n", entries);
  Report("scan to the full tree (goal 1.0)", scan_ms, find_ms, "find|wc");

  // The count on the screen during a scan: the longest time without a new screen.
  {
    TimedConsole console;
    kivo::Screen screen(console, 25);
    const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
    kivo::MainScreen main(screen, scheme, kivo::BuildTitleRows());
    kivo::DosFileSystem dos({{'C', root}}, 'C');
    kivo::SystemClock clock;
    kivo::RefreshPace pace(screen, clock);
    kivo::DirTree dir_tree(kAll);
    kivo::DriveScan walk(dos, pace, main, dir_tree, nullptr);
    const auto start = Clock::now();
    walk.ScanDrive("C:");
    double longest = 0;
    auto before = start;
    for (const auto t : console.times) {
      longest = std::max(longest, std::chrono::duration<double, std::milli>(t - before).count());
      before = t;
    }
    std::printf("%-34s %zu screens, the longest %.1f ms apart (goal at most 100 ms)\n", "count shown during the scan",
                console.times.size(), longest);
  }

  // A quit 150 ms into a rescan: how long until the scan has ended, the tree file as it was.
  {
    const std::string before = kivo::bench::ReadFile(root / std::string(kivo::kTreeFileHostName));
    std::vector<double> late;
    for (int i = 0; i < runs; ++i) {
      kivo::HeadlessConsole console;
      kivo::Screen screen(console, 25);
      const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
      kivo::MainScreen main(screen, scheme, kivo::BuildTitleRows());
      kivo::DosFileSystem dos({{'C', root}}, 'C');
      kivo::SystemClock clock;
      kivo::RefreshPace pace(screen, clock);
      kivo::TreeState state;
      state.dirs.SetCapacity(kAll);
      const auto start = Clock::now();
      const auto quit_at = start + std::chrono::milliseconds(150);
      std::optional<Clock::time_point> asked;
      kivo::TreeLoad how{.trees_only = true, .rescan = "C:", .should_stop = [&] {
                           if (Clock::now() < quit_at) return false;
                           if (!asked) asked = Clock::now();
                           return true;
                         }};
      kivo::LoadDriveTrees(main, dos, pace, state, "", how);
      late.push_back(asked ? std::chrono::duration<double, std::milli>(Clock::now() - *asked).count() : -1);
    }
    const bool untouched = kivo::bench::ReadFile(root / std::string(kivo::kTreeFileHostName)) == before;
    std::printf("%-34s ends %.3f ms after the request (goal at most 100 ms); tree file %s\n",
                "quit 150 ms into a rescan", Median(late), untouched ? "untouched" : "CHANGED");
  }

  // The next start: the tree file read and the tree drawn.
  auto start_up = [&] {
    BenchKivo b(root, kAll);
    b.k.Start();
    entries = b.k.tree().dirs.count();
  };
  const auto [start_ms, find_start_ms] = MedianPairMs(runs, start_up, find);
  std::printf("start-up loaded %d entries\n", entries);
  Report("start-up from the tree file (0.2)", start_ms, find_start_ms, "find|wc");

  // Resident memory: the start on this drive beside the start on a drive of one directory.
  const kivo::bench::TempDir single("kivo-tree-bench-one");
  std::vector<double> per_dir;
  for (int i = 0; i < 3; ++i) {
    const long long one = ChildResidentBytes([&] {
      BenchKivo b(single.path(), kAll);
      b.k.Start();
    });
    const long long all = ChildResidentBytes([&] {
      BenchKivo b(root, kAll);
      b.k.Start();
    });
    per_dir.push_back(static_cast<double>(all - one) / (dirs + 1));
  }
  double path_bytes = 0;
  {
    kivo::DirTree read(kAll);
    const std::string file = kivo::bench::ReadFile(root / std::string(kivo::kTreeFileHostName));
    kivo::ReadTreeFile(file, read, "C:");
    for (int i = 1; i <= read.count(); ++i) path_bytes += static_cast<double>(read.View(i).size());
    path_bytes /= read.count();
  }
  std::printf("%-34s %.1f bytes a directory; its path %.1f bytes, so %.1f beyond it (goal at most 32)\n",
              "resident memory after start-up", Median(per_dir), path_bytes, Median(per_dir) - path_bytes);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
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
      keys.PushText(" ");  // the key that closes the box saying the tree is full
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

  Unlimited(runs);
  return 0;
}
