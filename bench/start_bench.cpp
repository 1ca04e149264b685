// kivo's start as a user sees it: the whole program on a pseudo-terminal of
// 80x25, from its start until its first screen (the sorted names of the
// Files window, then the status line) is written out, on a drive whose root
// holds 100,000 files, beside `ls -U DIR | wc -l` (which reads the directory
// once, as kivo must) in the same run. Two roots: names that are 8.3
// already, and long names that all need aliases. The drive's tree file is
// there (a warm-up run writes it), so the root's directory is all there is
// to read. Then, with --dirs=all, the start on a drive of 50,042
// directories whose tree file is there, beside `find DIR -type d | wc -l`.
// Medians of RUNS (5 by default) runs, kivo and its peer alternating.
// KIVO_BENCH_FILES changes the file count.
//
// Usage: start_bench [RUNS]   (the kivo program is the one built beside it,
// or the one KIVO_BENCH_BINARY names)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The status line's lock field: the last row of kivo's first screen.
constexpr std::string_view kLastRowMark = "TYPEON";

// Milliseconds from starting kivo on the drive until the output holding its
// first screen's last row; negative when it never came.
double KivoFirstScreenMs(const fs::path& drive, const fs::path& home, const char* option = nullptr) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const auto start = Clock::now();
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::setenv("KIVO_DRIVE_C", drive.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("XDG_CACHE_HOME");
    if (::chdir(drive.c_str()) != 0) ::_exit(126);
    const char* binary = std::getenv("KIVO_BENCH_BINARY");
    if (!binary || !*binary) binary = KIVO_BINARY;
    ::execl(binary, binary, option, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  double ms = -1;
  char buf[65536];
  while (ms < 0) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 30'000) <= 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(kLastRowMark) != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  ::kill(pid, SIGTERM);
  while (::read(master, buf, sizeof buf) > 0) {
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms;
}

// The tree of tree_bench: tops top-level directories, each with a chain 20
// deep and 10 subdirectories of 10 more. Returns the directories made.
int MakeTree(const fs::path& root, int tops) {
  int count = 0;
  const auto make = [&count](const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) std::abort();
    ++count;
  };
  for (int t = 0; t < tops; ++t) {
    const std::string top = root.string() + kivo::bench::FormatName("/T%03d", t);
    make(top);
    std::string chain = top;
    for (int d = 0; d < 20; ++d) make(chain += kivo::bench::FormatName("/DEEP%02d", d));
    for (int w = 0; w < 10; ++w) {
      const std::string wide = top + kivo::bench::FormatName("/W%d", w);
      make(wide);
      for (int x = 0; x < 10; ++x) make(wide + kivo::bench::FormatName("/X%d", x));
    }
  }
  return count;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int files = kivo::bench::EnvCount("KIVO_BENCH_FILES", 100000);
  const kivo::bench::TempDir home("kivo-start-home");
  struct Root {
    const char* what;
    kivo::bench::TempDir dir;
  };
  Root roots[] = {
      {"8.3 names", kivo::bench::MakeFileDir(files, [](int i) { return kivo::bench::FormatName("F%07d.TXT", i); })},
      {"long names", kivo::bench::MakeFileDir(
                         files, [](int i) { return kivo::bench::FormatName("a long file name %06d.text", i); })},
  };
  std::printf("start until the first screen is out, %d files in the root, medians of %d runs\n", files, runs);
  for (Root& root : roots) {
    const std::vector<std::vector<std::string>> ls = {{"ls", "-U", root.dir.path().string()}, {"wc", "-l"}};
    if (KivoFirstScreenMs(root.dir.path(), home.path()) < 0) {  // warm-up: writes the tree file
      std::fprintf(stderr, "kivo showed no first screen\n");
      return 1;
    }
    std::vector<double> kivo_ms, ls_ms;
    for (int i = 0; i < runs; ++i) {
      kivo_ms.push_back(KivoFirstScreenMs(root.dir.path(), home.path()));
      const auto start = Clock::now();
      if (!kivo::bench::RunPipeline(ls)) return 1;
      ls_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double k = Median(kivo_ms), l = Median(ls_ms);
    std::printf("%-12s kivo %8.2f ms   ls -U | wc -l %8.2f ms   ratio %.2f\n", root.what, k, l, k / l);
  }

  const kivo::bench::TempDir tree("kivo-start-tree");
  const int dirs = MakeTree(tree.path(), 382);
  const std::vector<std::vector<std::string>> find = {{"find", tree.path().string(), "-type", "d"}, {"wc", "-l"}};
  if (KivoFirstScreenMs(tree.path(), home.path(), "--dirs=all") < 0) return 1;  // scans, writes the tree file
  std::vector<double> kivo_ms, find_ms;
  for (int i = 0; i < runs; ++i) {
    kivo_ms.push_back(KivoFirstScreenMs(tree.path(), home.path(), "--dirs=all"));
    const auto start = Clock::now();
    if (!kivo::bench::RunPipeline(find)) return 1;
    find_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double k = Median(kivo_ms), f = Median(find_ms);
  std::printf("%d-directory tree from its tree file, --dirs=all: kivo %8.2f ms   find -type d | wc -l %8.2f ms   "
              "ratio %.2f (goal 0.2)\n",
              dirs + 1, k, f, k / f);
  return 0;
}
