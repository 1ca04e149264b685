// Loading a directory of 100,000 files into the Files window, list drawn,
// beside `ls -U DIR | head -n 1024` and `ls -U DIR | wc -l` on the same
// directory. Two directories: names that are 8.3 already, and long names
// that all need aliases. KIVO_BENCH_FILES changes the file count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "files/files_window.h"
#include "files/load_file_list.h"
#include "platform/console.h"
#include "platform/dos_fs.h"
#include "screen/colour_scheme.h"
#include "screen/main_screen.h"
#include "screen/screen.h"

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

// Makes a fresh host directory of count empty files.
const std::filesystem::path& MakeDir(BenchDir& dir, bool long_names) {
  if (!dir.path.empty()) return dir.path;
  std::string templ = (std::filesystem::temp_directory_path() / "kivo-bench-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  dir.path = templ;
  const int count = FileCount();
  char name[64];
  for (int i = 0; i < count; ++i) {
    if (long_names)
      std::snprintf(name, sizeof name, "Quarterly report %06d draft.text", i);
    else
      std::snprintf(name, sizeof name, "f%07d.dat", i);
    const int fd = ::open((dir.path / name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }
  return dir.path;
}

BenchDir short_dir, long_dir;
const std::filesystem::path& Dir(int kind) { return kind == 0 ? MakeDir(short_dir, false) : MakeDir(long_dir, true); }
const char* KindName(int kind) { return kind == 0 ? "8.3" : "long"; }

void BM_LoadFileList(benchmark::State& state) {
  const auto& dir = Dir(static_cast<int>(state.range(0)));
  kivo::HeadlessConsole console;
  kivo::Screen screen(console, 25);
  const kivo::ColourScheme scheme = kivo::MakeColourScheme(true, 1);
  kivo::MainScreen main(screen, scheme, {"", ""});
  main.DrawFilesPane();
  main.SaveScreen(kivo::MainScreen::kBlankFiles);
  for (auto _ : state) {
    // A fresh file system each time, so no directory table is reused.
    kivo::DosFileSystem fs({{'C', dir}}, 'C');
    kivo::FilesWindow window(main);
    if (!kivo::LoadFileList(window, fs, "C:\\", true, [] { return false; })) state.SkipWithError("abandoned");
    screen.Refresh();
    if (window.List.FileCount != std::min(FileCount(), 1023)) state.SkipWithError("wrong count");
  }
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void RunShell(benchmark::State& state, const std::string& tail) {
  const std::string command = "ls -U '" + Dir(static_cast<int>(state.range(0))).string() + "' | " + tail + " >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
  }
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_LsHead1024(benchmark::State& state) { RunShell(state, "head -n 1024"); }
void BM_LsWcL(benchmark::State& state) { RunShell(state, "wc -l"); }

BENCHMARK(BM_LoadFileList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LsHead1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LsWcL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The console report, keeping each run's real time to print the ratios after.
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
    const auto load = reporter.times.find("BM_LoadFileList" + arg);
    const auto head = reporter.times.find("BM_LsHead1024" + arg);
    const auto wc = reporter.times.find("BM_LsWcL" + arg);
    if (load == reporter.times.end() || head == reporter.times.end() || wc == reporter.times.end()) continue;
    std::printf("%d files, %s names: load %.2f ms; ls|head %.2f ms (ratio %.2f); ls|wc %.2f ms (ratio %.2f, goal <= 2)\n",
                FileCount(), KindName(kind), load->second, head->second, load->second / head->second, wc->second,
                load->second / wc->second);
  }
  benchmark::Shutdown();
  return 0;
}
