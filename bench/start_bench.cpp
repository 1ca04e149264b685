// kivo's start as a user sees it: the whole program on a pseudo-terminal of
// 80x25, from its start until its first screen (the sorted names of the
// Files window, then the status line) is written out, on a drive whose root
// holds 100,000 files, beside `ls -U DIR | wc -l` (which reads the directory
// once, as kivo must) in the same run. Two roots: names that are 8.3
// already, and long names that all need aliases. The drive's tree file is
// there (a warm-up run writes it), so the root's directory is all there is
// to read. Medians of RUNS (5 by default) runs, kivo and ls alternating.
// KIVO_BENCH_FILES changes the file count.
//
// Usage: start_bench [RUNS]   (the kivo program is the one built beside it,
// or the one KIVO_BENCH_BINARY names)
#include <poll.h>
#include <pty.h>
#include <signal.h>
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
double KivoFirstScreenMs(const fs::path& drive, const fs::path& home) {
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
    ::execl(binary, binary, static_cast<char*>(nullptr));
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
  return 0;
}
