// Listing a directory of 100,000 files with a DOS search ("*.*", attribute 0,
// every entry read to the end) beside `ls -U DIR | wc -l` on the same
// directory in the same run. Two directories: names that are 8.3 already, and
// long names that all need aliases. Each search uses a fresh DosFileSystem, so
// the directory is read from the host every time. Then the memory a
// directory's table holds (the host names, their aliases and the lookup by
// DOS name), per entry beyond the host name, from the heap in use before and
// after reading it. KIVO_BENCH_FILES changes the file count.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "host/dos_fs.h"
#include "host/dos_fs_table.h"

namespace {

namespace bench = kivo::bench;

int FileCount() { return bench::EnvCount("KIVO_BENCH_FILES", 100000); }

// Each directory is made on first use and removed at exit.
const std::filesystem::path& Dir(int64_t kind) {
  if (kind == 0) {
    static const bench::TempDir dir =
        bench::MakeFileDir(FileCount(), [](int i) { return bench::FormatName("P%07d.JPG", i); });
    return dir.path();
  }
  static const bench::TempDir dir =
      bench::MakeFileDir(FileCount(), [](int i) { return bench::FormatName("Holiday photo %06d edited.jpeg", i); });
  return dir.path();
}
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
  const std::vector<std::vector<std::string>> commands = {{"ls", "-U", Dir(state.range(0)).string()}, {"wc", "-l"}};
  for (auto _ : state) {
    if (!bench::RunPipeline(commands)) state.SkipWithError("ls failed");
  }
  state.SetLabel(KindName(state.range(0)));
}

// Heap bytes a directory's table holds per entry beyond its host name
// (without the NUL that ends each host name in the table), and the host names' mean length.
struct TableBytes {
  double beyond_name = 0, name_length = 0;
};
TableBytes MeasureTable(int64_t kind) {
  const int fd = ::open(Dir(kind).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  const size_t before = ::mallinfo2().uordblks;
  auto table = kivo::dosfs::ReadTable(fd);
  const size_t after = ::mallinfo2().uordblks;
  ::close(fd);
  if (!table || table->size() == 0) return {};
  size_t names = 0;
  for (size_t i = 0; i < table->size(); ++i) names += table->Host(i).size();
  const auto n = static_cast<double>(table->size());
  return {(static_cast<double>(after - before) - static_cast<double>(names)) / n, static_cast<double>(names) / n};
}

BENCHMARK(BM_DosSearchAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LsWcL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench::Initialize(argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int kind = 0; kind < 2; ++kind) {
    const std::string arg = std::to_string(kind);
    const double* search = reporter.Time("BM_DosSearchAll", arg);
    const double* wc = reporter.Time("BM_LsWcL", arg);
    if (!search || !wc) continue;
    std::printf("%d files, %s names: DOS search %.2f ms; ls -U | wc -l %.2f ms; ratio %.2f (goal <= 2)\n",
                FileCount(), KindName(kind), *search, *wc, *search / *wc);
  }
  for (int kind = 0; kind < 2; ++kind) {
    const TableBytes bytes = MeasureTable(kind);
    std::printf("%d files, %s names: directory table %.1f bytes per entry beyond the host name of %.1f (goal <= 24)\n",
                FileCount(), KindName(kind), bytes.beyond_name, bytes.name_length);
  }
  benchmark::Shutdown();
  return 0;
}
