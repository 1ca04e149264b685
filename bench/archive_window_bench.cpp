// The archive window and the packer through a whole kivo (headless console,
// the real process runner), each beside the standard tool doing the same job
// on the same files in the same run, with the ratios printed at the end:
//   window/open       ENTER on a 65,000-member ZIP until the window (which
//                     holds the first 256) waits for a key, and open_esc with
//                     the ESC after it, beside `zipinfo -1 FILE | head -n 256`;
//                     and, measured once, the cells ESC sends beyond those
//                     that differ between the window and the main screen;
//   extract/50        T, E on a 50-member ZIP (one unzip run for the batch
//                     into a private directory, the landing of the 50 members,
//                     the Files window read again) beside one `unzip -o -q
//                     ARCHIVE` of the 50 names, each into a directory emptied
//                     before every run, the two in turn; medians of 21 runs
//                     each; goal: kivo at most 1.5 times unzip's time;
//   pack/100          100 tagged files packed with Z: one zip run per file,
//                     beside one `zip -9 -j -q ARCHIVE` of the 100 files.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/kivo.h"
#include "archive/zip_reader.h"
#include "bench_support.h"
#include "host/host_file.h"
#include "host/process_runner.h"
#include "tree/tree_file.h"

namespace {

namespace fs = std::filesystem;
using kivo::Key;

void Put16(std::string& s, uint32_t v) { s += static_cast<char>(v), s += static_cast<char>(v >> 8); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A ZIP of count empty stored members (no data, so no CRC to get right).
void WriteEmptyMembersZip(const fs::path& path, int count) {
  std::string local, dir;
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "DIR%02d/F%05d.TXT", i / 1000, i);
    const uint32_t offset = static_cast<uint32_t>(local.size());
    const std::string n(name);
    local += "PK\x03\x04";
    Put16(local, 10), Put16(local, 0), Put16(local, 0), Put32(local, 0), Put32(local, 0), Put32(local, 0);
    Put32(local, 0), Put16(local, static_cast<uint32_t>(n.size())), Put16(local, 0);
    local += n;
    dir += "PK\x01\x02";
    Put16(dir, 10), Put16(dir, 10), Put16(dir, 0), Put16(dir, 0), Put32(dir, 0), Put32(dir, 0), Put32(dir, 0);
    Put32(dir, 0), Put16(dir, static_cast<uint32_t>(n.size())), Put16(dir, 0), Put16(dir, 0), Put16(dir, 0);
    Put16(dir, 0), Put32(dir, 0), Put32(dir, offset);
    dir += n;
  }
  std::string end = "PK\x05\x06";
  Put16(end, 0), Put16(end, 0), Put16(end, static_cast<uint32_t>(count)), Put16(end, static_cast<uint32_t>(count));
  Put32(end, static_cast<uint32_t>(dir.size())), Put32(end, static_cast<uint32_t>(local.size())), Put16(end, 0);
  std::ofstream(path, std::ios::binary) << local << dir << end;
}

void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A console that counts the cells each Present changes from the grid shown before.
class CountingConsole : public kivo::Console {
 public:
  void Present(const kivo::CellGrid& grid, const kivo::CursorState&) override {
    if (shown_.rows() == grid.rows()) changed_ += Differing(shown_, grid);
    else changed_ += grid.rows() * kivo::kScreenColumns;
    shown_ = grid;
  }
  int ColourCount() const override { return 16; }
  static long Differing(const kivo::CellGrid& a, const kivo::CellGrid& b) {
    long n = 0;
    for (int r = 1; r <= a.rows(); ++r)
      for (int c = 1; c <= kivo::kScreenColumns; ++c) n += !(a.at(r, c) == b.at(r, c));
    return n;
  }
  long changed() const { return changed_; }
  void ResetCount() { changed_ = 0; }
  const kivo::CellGrid& shown() const { return shown_; }

 private:
  kivo::CellGrid shown_{0};
  long changed_ = 0;
};

// A whole kivo on drive C: = a temporary directory, the Files window on C:\DATA\.
class BenchKivo {
 public:
  BenchKivo() : data(dir.path() / "DATA") {
    fs::create_directory(data);
    WriteFile(dir.path() / "kivotree.lst", kivo::TreeFileLine("C:\\") + kivo::TreeFileLine("C:\\DATA\\"));
    const char* path = std::getenv("PATH");
    env.Set("PATH", path ? path : "/usr/bin:/bin");
    env.Set("TMPDIR", fs::temp_directory_path().string());
  }
  void Start() {
    processes_ = std::make_unique<kivo::HostProcessRunner>(nullptr, env);
    dos_ = std::make_unique<kivo::DosFileSystem>(std::map<char, fs::path>{{'C', dir.path()}}, 'C');
    kivo_ = std::make_unique<kivo::Kivo>(kivo::Host{console, keys, clock, locks, *dos_, env, *processes_},
                                         kivo::ParseOptions(""));
    kivo_->Start();
    keys.PushExtended(kivo::scan::kDown);
    keys.PushText("\t");
    Run();
  }
  void Run() { kivo_->RunUntilIdle(); }
  // ENTER on the first file, then each stage's keys as the window waits.
  void OpenFirst(const std::vector<std::string>& stages) {
    keys.PushExtended(kivo::scan::kHome);
    keys.PushText("\r");
    for (const auto& text : stages) keys.Then([this, text] { keys.PushText(text); });
    Run();
  }
  const kivo::CellGrid& grid() const { return kivo_->screen().grid(); }

  kivo::bench::TempDir dir{"kivo-window-bench"};
  fs::path data;
  kivo::HostEnv env;
  CountingConsole console;
  kivo::ScriptedKeys keys;
  kivo::FixedClock clock;
  kivo::FixedLocks locks;

 private:
  std::unique_ptr<kivo::HostProcessRunner> processes_;
  std::unique_ptr<kivo::DosFileSystem> dos_;
  std::unique_ptr<kivo::Kivo> kivo_;
};

std::string Name(const char* format, int i) { return kivo::bench::FormatName(format, i); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  constexpr int kMembers = 50, kFiles = 100;

  // 65,000 members.
  BenchKivo many;
  const fs::path many_zip = many.data / "many.zip";
  WriteEmptyMembersZip(many_zip, 65000);
  many.Start();

  // ESC, measured once: the cells its presents change against those that
  // differ between the window and the main screen, and the main screen back.
  const kivo::CellGrid main_grid = many.grid();
  kivo::CellGrid window_grid;
  long esc_changed = 0;
  many.keys.PushText("\r");
  many.keys.Then([&] {
    window_grid = many.console.shown();
    many.console.ResetCount();
    many.keys.PushText("\x1b");
  });
  many.Run();
  esc_changed = many.console.changed();
  const long window_cells = CountingConsole::Differing(window_grid, main_grid);
  const long left_over = CountingConsole::Differing(many.console.shown(), main_grid);
  if (window_cells == 0 || window_grid.Text(9, 8, 12) != "DIR00/F00000") {
    std::fprintf(stderr, "the listing window did not show the first member\n");
    return 1;
  }

  // 50 members of 2 KB each, made by zip.
  BenchKivo ex;
  const fs::path ex_zip = ex.data / "0ex.zip";
  kivo::bench::TempDir members("kivo-window-bench-src");
  std::vector<std::string> zip_cmd = {"zip", "-q", "-j", ex_zip.string()};
  std::vector<std::string> unzip_cmd = {"unzip", "-o", "-q", ex_zip.string()};
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = Name("m%02d.txt", i);
    WriteFile(members.path() / name, std::string(2048, static_cast<char>('a' + i % 26)));
    zip_cmd.push_back((members.path() / name).string());
    unzip_cmd.push_back(name);
  }
  unzip_cmd.insert(unzip_cmd.end(), {"-d", ex.data.string()});
  if (!kivo::bench::RunPipeline({zip_cmd})) {
    std::fprintf(stderr, "zip failed\n");
    return 1;
  }
  ex.Start();
  ex.OpenFirst({"te", "\x1b"});
  for (int i = 0; i < kMembers; ++i) {
    if (!fs::exists(ex.data / Name("m%02d.txt", i))) {
      std::fprintf(stderr, "kivo did not extract m%02d.txt\n", i);
      return 1;
    }
  }

  // 100 files of 2 KB each to pack.
  BenchKivo pack;
  std::vector<std::string> pack_cmd = {"zip", "-9", "-j", "-q", (pack.data / "PEER.zip").string()};
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = Name("f%03d.txt", i);
    WriteFile(pack.data / name, std::string(2048, static_cast<char>('a' + i % 26)));
    pack_cmd.push_back((pack.data / name).string());
  }
  pack.Start();
  const fs::path packed = pack.data / "pack.zip";  // the name keeps the case it was typed in
  auto pack_with_kivo = [&] {
    pack.keys.PushExtended(kivo::scan::kHome);
    pack.keys.PushText(std::string(kFiles, ' '));  // SPACE tags and steps down
    pack.keys.PushText("zpack\r");
    pack.Run();
  };
  pack_with_kivo();
  {
    const auto file = kivo::InputFile::Open(packed);
    auto read = file ? kivo::ReadZipDirectory(kivo::FileBytes(*file)) : kivo::ZipDirectory{};
    const auto* entries = std::get_if<kivo::EntryTable>(&read);
    if (!entries || entries->size() != static_cast<size_t>(kFiles)) {
      std::fprintf(stderr, "kivo did not pack the %d files\n", kFiles);
      return 1;
    }
  }

  benchmark::RegisterBenchmark("window/open", [&](benchmark::State& state) {
    for (auto _ : state) {
      // Timed from ENTER until the window waits for its first key.
      many.keys.PushText("\r");
      many.keys.Then([&] {
        state.PauseTiming();
        many.keys.PushText("\x1b");
      });
      many.Run();
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("window/open_esc", [&](benchmark::State& state) {
    for (auto _ : state) many.OpenFirst({"\x1b"});
  })->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("zipinfo_head/listing", [&](benchmark::State& state) {
    const std::vector<std::vector<std::string>> commands = {{"zipinfo", "-1", many_zip.string()}, {"head", "-n", "256"}};
    for (auto _ : state)
      if (!kivo::bench::RunPipeline(commands)) state.SkipWithError("zipinfo failed");
  })->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("kivo/pack100", [&](benchmark::State& state) {
    for (auto _ : state) {
      state.PauseTiming();
      fs::remove(packed);
      state.ResumeTiming();
      pack_with_kivo();
    }
    if (!fs::exists(packed)) state.SkipWithError("kivo made no archive");
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark("zip/pack100", [&](benchmark::State& state) {
    for (auto _ : state) {
      state.PauseTiming();
      fs::remove(pack.data / "PEER.zip");
      state.ResumeTiming();
      if (!kivo::bench::RunPipeline({pack_cmd})) state.SkipWithError("zip failed");
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

  kivo::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("ESC after the 65,000-member window: %ld cells differ from the main screen, the presents changed %ld,"
              " %ld beyond them; %ld cells differ from the main screen afterwards\n",
              window_cells, esc_changed, esc_changed - window_cells, left_over);
  const double* peer_list = reporter.Time("zipinfo_head/listing");
  for (const auto& [name, what] : {std::pair{"window/open", "open"}, {"window/open_esc", "open and ESC"}}) {
    if (const double* kivo = reporter.Time(name); kivo && peer_list)
      std::printf("%s, 65,000 members: kivo %.1f us, zipinfo -1 | head -n 256 %.1f us, kivo/peer %.2fx\n", what,
                  *kivo, *peer_list, *kivo / *peer_list);
  }
  {
    // Both extract into a directory without the members (kivo would ask
    // before replacing them), in turn, so a change of the machine's load
    // falls on both alike.
    auto remove_members = [&] {
      for (int i = 0; i < kMembers; ++i) fs::remove(ex.data / Name("m%02d.txt", i));
    };
    std::vector<double> kivo_ms, unzip_ms;
    bool ok = true;
    for (int run = 0; run < 21; ++run) {
      remove_members();
      auto start = std::chrono::steady_clock::now();
      ex.OpenFirst({"te", "\x1b"});
      kivo_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      ok = ok && fs::exists(ex.data / Name("m%02d.txt", kMembers - 1));
      remove_members();
      start = std::chrono::steady_clock::now();
      ok = kivo::bench::RunPipeline({unzip_cmd}) && ok;
      unzip_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(kivo_ms.begin(), kivo_ms.end());
    std::sort(unzip_ms.begin(), unzip_ms.end());
    const double kivo = kivo_ms[kivo_ms.size() / 2], unzip = unzip_ms[unzip_ms.size() / 2];
    if (!ok) std::printf("extract 50 members: a run extracted nothing\n");
    std::printf("extract 50 tagged members (medians of 21, in turn): kivo %.2f ms, one unzip -o -q of the 50 %.2f ms:"
                " kivo takes %.2fx unzip's time (goal: at most 1.50x)\n",
                kivo, unzip, kivo / unzip);
  }
  if (const double *kivo = reporter.Time("kivo/pack100"), *peer = reporter.Time("zip/pack100"); kivo && peer)
    std::printf("pack 100 files: kivo %.1f ms (one zip run a file, %.2f ms each), one zip -9 -j of all %.1f ms, "
                "kivo/peer %.2fx (no goal)\n",
                *kivo, *kivo / kFiles, *peer, *kivo / *peer);
  benchmark::Shutdown();
  return esc_changed - window_cells == 0 && left_over == 0 ? 0 : 1;
}
