// Loading a directory of 100,000 files into the Files window, list drawn,
// beside `ls -U DIR | head -n 1024` and `ls -U DIR | wc -l` on the same
// directory. Two directories: names that are 8.3 already, and long names
// that all need aliases. Medians of 5 runs, kivo and ls interleaved.
// KIVO_BENCH_FILES changes the file count.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/files_window.h"
#include "files/load_file_list.h"
#include "pure/console.h"
#include "host/dos_fs.h"
#include "screen/colour_scheme.h"
#include "screen/main_screen.h"
#include "screen/screen.h"

namespace {

namespace bench = kivo::bench;

int FileCount() { return bench::EnvCount("KIVO_BENCH_FILES", 100000); }

// Each directory of empty files is made on first use and removed at exit.
const std::filesystem::path& Dir(int kind) {
  if (kind == 0) {
    static const bench::TempDir dir =
        bench::MakeFileDir(FileCount(), [](int i) { return bench::FormatName("f%07d.dat", i); });
    return dir.path();
  }
  static const bench::TempDir dir = bench::MakeFileDir(
      FileCount(), [](int i) { return bench::FormatName("Quarterly report %06d draft.text", i); });
  return dir.path();
}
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
    if (!kivo::LoadFileList(window, fs, "C:\\", kivo::ListArea::kBlankFirst, [] { return false; })) state.SkipWithError("abandoned");
    screen.Refresh();
    if (window.list.file_count() != std::min(FileCount(), 1023)) state.SkipWithError("wrong count");
  }
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

// ls -U DIR | TAIL... > /dev/null
void RunLs(benchmark::State& state, const std::vector<std::string>& tail) {
  const std::vector<std::vector<std::string>> commands = {{"ls", "-U", Dir(static_cast<int>(state.range(0))).string()},
                                                          tail};
  for (auto _ : state) {
    if (!bench::RunPipeline(commands)) state.SkipWithError("ls failed");
  }
  state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_LsHead1024(benchmark::State& state) { RunLs(state, {"head", "-n", "1024"}); }
void BM_LsWcL(benchmark::State& state) { RunLs(state, {"wc", "-l"}); }

BENCHMARK(BM_LoadFileList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LsHead1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LsWcL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::Initialize(argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int kind = 0; kind < 2; ++kind) {
    const std::string arg = std::to_string(kind);
    const double* load = reporter.Time("BM_LoadFileList", arg);
    const double* head = reporter.Time("BM_LsHead1024", arg);
    const double* wc = reporter.Time("BM_LsWcL", arg);
    if (!load || !head || !wc) continue;
    std::printf(
        "%d files, %s names: load %.2f ms; ls|head %.2f ms (ratio %.2f); ls|wc %.2f ms (ratio %.2f, goal <= %s)\n",
        FileCount(), KindName(kind), *load, *head, *load / *head, *wc, *load / *wc, kind == 0 ? "1.0" : "1.3");
  }
  benchmark::Shutdown();
  return 0;
}
