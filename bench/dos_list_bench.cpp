// Listing a directory of 100,000 files with a DOS search ("*.*", attribute 0,
// every entry read to the end) beside `ls -U DIR | wc -l` on the same
// directory in the same run. Two directories: names that are 8.3 already, and
// long names that all need aliases. Each search uses a fresh DosFileSystem, so
// the directory is read from the host every time. KIVO_BENCH_FILES changes
// the file count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/dos_fs.h"

namespace {

int FileCount() {
  const char* env = std::getenv("KIVO_BENCH_FILES");
  return env ? std::atoi(env) : 100000;
}

struct BenchDir {
  std::filesystem::path path;
  ~BenchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& MakeDir(BenchDir& dir, bool long_names) {
  if (!dir.path.empty()) return dir.path;
  std::string templ = (std::filesystem::temp_directory_path() / "kivo-bench-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  dir.path = templ;
  char name[64];
  for (int i = 0; i < FileCount(); ++i) {
    if (long_names)
      std::snprintf(name, sizeof name, "Holiday photo %06d edited.jpeg", i);
    else
      std::snprintf(name, sizeof name, "P%07d.JPG", i);
    const int fd = ::open((dir.path / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }
  return dir.path;
}

BenchDir short_dir, long_dir;
const std::filesystem::path& Dir(int64_t kind) { return kind == 0 ? MakeDir(short_dir, false) : MakeDir(long_dir, true); }
const char* KindName(int64_t kind) { return kind == 0 ? "8.3" : "long"; }

void BM_DosSearchAll(benchmark::State& state) {
  const auto& dir = Dir(state.range(0));
  for (auto _ : state) {
    const kivo::DosFileSystem fs({{'C', dir}}, 'C');
    kivo::DosSearch search(fs);
    int count = 0;
    for (int rc = search.First("C:\\*.*", 0); rc == 0; rc = search.Next()) ++count;
    if (count != FileCount()) state.SkipWithError("wrong count");
  }
  state.SetLabel(KindName(state.range(0)));
}

void BM_LsWcL(benchmark::State& state) {
  const std::string command = "ls -U '" + Dir(state.range(0)).string() + "' | wc -l >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
  }
  state.SetLabel(KindName(state.range(0)));
}

BENCHMARK(BM_DosSearchAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LsWcL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The console report, keeping each run's real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int kind = 0; kind < 2; ++kind) {
    const std::string arg = "/" + std::to_string(kind);
    const auto search = reporter.times.find("BM_DosSearchAll" + arg);
    const auto wc = reporter.times.find("BM_LsWcL" + arg);
    if (search == reporter.times.end() || wc == reporter.times.end()) continue;
    std::printf("%d files, %s names: DOS search %.2f ms; ls -U | wc -l %.2f ms; ratio %.2f (goal <= 2)\n",
                FileCount(), KindName(kind), search->second, wc->second, search->second / wc->second);
  }
  benchmark::Shutdown();
  return 0;
}
