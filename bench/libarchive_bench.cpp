// The libarchive reader and extractor beside the standard tools, on archives
// generated into a temporary directory at start-up, ratios printed at the end
// (kivo's time over the peer's; the goal is at most 1.0x):
//   t.tar.xz  70,000 members: the listing (the reader stops at 256 members,
//             lines built and sorted as the window shows them) beside
//             `tar -tJf FILE | head -n 256`; and all 70,000 (as with
//             --members=all: the whole stream unpacked) beside `tar -tJf FILE`;
//   t.7z      10,000 members: the listing beside `7z l FILE`;
//   t.tar.gz  the same 70,000 members: 1,000 of them extracted into a fresh
//             directory beside `tar -xzf FILE` of those 1,000.
// Medians of 5 repetitions, kivo's runs and the peer's interleaved.
//   libarchive_bench [benchmark flags]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/libarchive_extractor.h"
#include "archive/libarchive_reader.h"
#include "archive/listing_line.h"
#include "bench_support.h"
#include "host/host_file.h"
#include "host/member_files.h"

namespace {

namespace fs = std::filesystem;

// Must be a multiple of kExtracted, or the sampling step in Archives yields a different number of
// names. The report texts in main spell out all three counts, so a change here has to be made
// there too.
constexpr int kTarMembers = 70000;
constexpr int kSevenZipMembers = 10000;
constexpr int kExtracted = 1000;

std::string MemberName(int i) { return kivo::bench::TarMemberName(i); }
std::string MemberText(int i) { return kivo::bench::TarMemberText(i); }

// Creates or truncates the file and hands over all the bytes in one write. A short count is
// treated like an error and ends the program, so no benchmark runs on a truncated input.
void WriteAll(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

// Members are initialised in declaration order, and every path's initialiser calls dir.path(), so
// dir has to stay first.
struct Archives {
  kivo::bench::TempDir dir{"kivo-libarchive-bench"};
  fs::path tar = dir.path() / "t.tar", xz = dir.path() / "t.tar.xz", gz = dir.path() / "t.tar.gz";
  fs::path seven = dir.path() / "t.7z", out = dir.path() / "out";
  std::vector<std::string> extracted;  // every 70th member

  Archives() {
    // The step is 70000 / 1000 = 70, giving members 0, 70, 140 and so on up to 69930, exactly
    // 1,000 names spread over the whole archive.
    for (int i = 0; i < kTarMembers; i += kTarMembers / kExtracted) extracted.push_back(MemberName(i));
    WriteAll(tar, kivo::bench::TarOfMembers(kTarMembers));
    // Both tools write beside their input and append their suffix, which gives the paths in xz and
    // gz. Without -k, xz would delete t.tar before gzip could read it.
    if (!kivo::bench::RunPipeline({{"xz", "-k", "-6", "-T1", tar.string()}}) ||
        !kivo::bench::RunPipeline({{"gzip", "-k", "-6", tar.string()}}))
      std::abort();
    const fs::path files = dir.path() / "files";
    for (int i = 0; i < kSevenZipMembers; ++i) {
      // Puts 500 files in each directory, so 10,000 files fill dir00 to dir19; file 1234 becomes
      // dir02/f01234.c.
      const fs::path file = files / kivo::bench::FormatName("dir%02d", i / 500) / kivo::bench::FormatName("f%05d.c", i);
      fs::create_directories(file.parent_path());
      WriteAll(file, MemberText(i));
    }
    if (!kivo::bench::RunPipeline({{"7z", "a", "-bd", "-y", seven.string(), files.string()}})) std::abort();
  }
};

// Opens the archive anew on each call, so a timed run includes opening, reading and sorting. A
// listing that carries a problem text aborts even if it also has entries. The count returned lets
// main check the result.
size_t ListWithKivo(const fs::path& archive, size_t limit = kivo::kMaxArchiveEntries) {
  const auto file = kivo::InputFile::Open(archive);
  if (!file) std::abort();
  auto directory = kivo::ReadLibarchiveDirectory(kivo::FileBytes(*file), {}, limit);
  auto* listing = std::get_if<kivo::LibarchiveListing>(&directory);
  if (listing == nullptr || !listing->problem.empty()) std::abort();
  return kivo::SortByListingLine(listing->entries).size();
}

// Extracts the sampled members into a.out and returns how many succeeded. An existing directory is
// accepted by create_directory, so callers remove a.out between runs to get a fresh one.
size_t ExtractWithKivo(const Archives& a) {
  fs::create_directory(a.out);
  const int fd = ::open(a.out.c_str(), O_RDONLY | O_DIRECTORY);
  // The descriptor is closed before the sink is used, so this relies on MemberFiles not needing
  // the caller's copy after Open.
  auto sink = kivo::MemberFiles::Open(fd);
  ::close(fd);
  const auto file = kivo::InputFile::Open(a.gz);
  if (!sink || !file) std::abort();
  size_t landed = 0;
  for (const auto& outcome : kivo::ExtractLibarchiveMembers(kivo::FileBytes(*file), a.extracted, *sink))
    landed += outcome.extracted ? 1 : 0;
  return landed;
}

}  // namespace

int main(int argc, char** argv) {
  kivo::bench::Initialize(argc, argv);
  // The registered lambdas hold this by reference, so it must outlive RunSpecifiedBenchmarks.
  // Building it here keeps archive creation out of the timings.
  const Archives a;
  // One untimed pass of each kivo operation, so that wrong results stop the program before
  // anything is measured. The default limit cuts both the .tar.xz and the .7z listing to 256
  // entries.
  if (ListWithKivo(a.xz) != 256 || ListWithKivo(a.xz, kTarMembers) != kTarMembers || ListWithKivo(a.seven) != 256 ||
      ExtractWithKivo(a) != a.extracted.size()) {
    std::fprintf(stderr, "kivo did not list or extract the archives as expected\n");
    return 1;
  }
  // Clears what the trial extraction wrote, so the first timed extraction also starts without the
  // directory.
  fs::remove_all(a.out);

  // Real time is used throughout because the peers work in child processes, whose processor time
  // is not counted as this process's own.
  benchmark::RegisterBenchmark("kivo/list_tar_xz", [&a](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ListWithKivo(a.xz));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tar_head/list_tar_xz", [&a](benchmark::State& state) {
    // head quits after 256 names, the counterpart of the reader's default limit.
    const std::vector<std::vector<std::string>> commands = {{"tar", "-tJf", a.xz.string()}, {"head", "-n", "256"}};
    for (auto _ : state)
      if (!kivo::bench::RunPipeline(commands)) state.SkipWithError("tar failed");
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("kivo/list_tar_xz_all", [&a](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ListWithKivo(a.xz, kTarMembers));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tar/list_tar_xz_all", [&a](benchmark::State& state) {
    const std::vector<std::vector<std::string>> commands = {{"tar", "-tJf", a.xz.string()}};
    for (auto _ : state)
      if (!kivo::bench::RunPipeline(commands)) state.SkipWithError("tar failed");
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("kivo/list_7z", [&a](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ListWithKivo(a.seven));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("7z_l/list_7z", [&a](benchmark::State& state) {
    // 7z lists every member here, while the kivo side stops at 256.
    const std::vector<std::vector<std::string>> commands = {{"7z", "l", a.seven.string()}};
    for (auto _ : state)
      if (!kivo::bench::RunPipeline(commands)) state.SkipWithError("7z failed");
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("kivo/extract_tar_gz", [&a](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(ExtractWithKivo(a));
      // Deleting 1,000 files is left out of the measured time but has to happen before the next
      // iteration.
      state.PauseTiming();
      fs::remove_all(a.out);
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("tar/extract_tar_gz", [&a](benchmark::State& state) {
    std::vector<std::string> command = {"tar", "-xzf", a.gz.string(), "-C", a.out.string()};
    // The names follow the options, so tar extracts just these members, the same ones kivo is
    // given.
    command.insert(command.end(), a.extracted.begin(), a.extracted.end());
    for (auto _ : state) {
      // tar's -C needs an existing directory. Making it inside the timed part matches
      // ExtractWithKivo, which also creates it while being timed.
      fs::create_directory(a.out);
      if (!kivo::bench::RunPipeline({command})) state.SkipWithError("tar failed");
      state.PauseTiming();
      fs::remove_all(a.out);
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();

  kivo::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The kivo and peer strings must equal the registered benchmark names, since the reporter looks
  // times up by them.
  struct Pair {
    const char *kivo, *peer, *what, *peer_text, *goal;
  } pairs[] = {
      {"kivo/list_tar_xz", "tar_head/list_tar_xz", "list a 70,000-member .tar.xz", "tar -tJf FILE | head -n 256",
       "goal at most 1.0x"},
      // tar hands the unpacking to an xz process of its own: two processors against kivo's one.
      {"kivo/list_tar_xz_all", "tar/list_tar_xz_all", "list all 70,000 members of the .tar.xz", "tar -tJf FILE",
       "no goal: for --members=all"},
      {"kivo/list_7z", "7z_l/list_7z", "list a 10,000-member .7z", "7z l FILE", "goal at most 1.0x"},
      {"kivo/extract_tar_gz", "tar/extract_tar_gz", "extract 1,000 members of a 70,000-member .tar.gz",
       "tar -xzf FILE (those members)", "goal at most 1.0x"},
  };
  for (const auto& p : pairs) {
    const double* kivo = reporter.Time(p.kivo);
    const double* peer = reporter.Time(p.peer);
    // Without both times there is no ratio, so the pair's line is left out.
    if (!kivo || !peer) continue;
    // Below 1 means kivo was faster: 30 ms against 60 ms prints 0.50x.
    std::printf("%s: kivo %.1f ms, %s %.1f ms, kivo/peer %.2fx (%s)\n", p.what, *kivo, p.peer_text, *peer,
                *kivo / *peer, p.goal);
  }
  benchmark::Shutdown();
  return 0;
}
