// The window of the libarchive formats through a whole kivo (headless
// console, the real process runner), each figure beside the standard tool
// doing the same job on the same archive in the same run, the two taking
// turns; medians of RUNS (5 by default) runs each, ratios printed (kivo's
// time over the peer's; the goal is at most 1.0x):
//   open .tar.xz   ENTER on a 70,000-member .tar.xz until the window waits
//                  for its first key, beside `tar -tJf FILE | head -n 256`;
//   open .7z       the same on a 10,000-member .7z, beside `7z l FILE`;
//   extract 1,000  1,000 members of a 70,000-member .tar.gz (every 70th, so
//                  the whole stream is read) as E extracts them: their jobs,
//                  one pass into a private directory, each landed in place,
//                  beside `tar -xzf FILE` of the same 1,000 names, each into
//                  a directory emptied before the run;
//   E on 1,000     the same 1,000 members as a user extracts them: the kivo
//                  program with --members=all on a pseudo-terminal of 80x25,
//                  the window of the .tar.gz open, the 1,000 tagged with its
//                  keys (SPACE, then Down to the next), timed from E until the
//                  window's last byte is out again (the box counting the
//                  members on the way), beside the same tar -xzf;
//   T E on all     every member of the same .tar.gz, T and E in the same
//                  window, beside `tar -xzf FILE` (the box counting every
//                  one of the 70,000 and looking for ESC between them);
//   keys           2,000 keys (Down, Up, PgDn, PgUp, End, Home) in the
//                  window of a 256-member tarball beside the same keys in the
//                  window of a ZIP of the same 256 files: time and cells
//                  changed per key (goal: as fast as the ZIP window).
//   tarball_window_bench [RUNS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "archive/extraction.h"
#include "archive/in_process_extractor.h"
#include "archive/libarchive_reader.h"
#include "archive/member_jobs.h"
#include "bench_support.h"
#include "host/host_file.h"
#include "pty_kivo.h"
#include "tree/tree_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTarMembers = 70000;
constexpr int kSevenZipMembers = 10000;
constexpr int kExtracted = 1000;
constexpr int kKeyMembers = 256;
constexpr int kKeys = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string MemberName(int i) { return kivo::bench::TarMemberName(i); }
std::string MemberText(int i) { return kivo::bench::TarMemberText(i); }

std::string Tar(int members) { return kivo::bench::TarOfMembers(members); }

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void Need(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
}

// A console that counts the cells each Present changes from the grid shown before.
class CountingConsole : public kivo::Console {
 public:
  void Present(const kivo::CellGrid& grid, const kivo::CursorState&) override {
    if (shown_.rows() == grid.rows()) {
      for (int r = 1; r <= grid.rows(); ++r)
        for (int c = 1; c <= kivo::kScreenColumns; ++c) changed += !(shown_.at(r, c) == grid.at(r, c));
    } else {
      changed += grid.rows() * kivo::kScreenColumns;
    }
    shown_ = grid;
  }
  int ColourCount() const override { return 16; }
  long changed = 0;  // cells changed since it was last set to 0

 private:
  kivo::CellGrid shown_{0};
};

// A whole kivo on drive C: = a temporary directory, the Files window on C:\DATA\,
// the archive its first file.
class BenchKivo {
 public:
  explicit BenchKivo(const fs::path& archive) : data(dir.path() / "DATA") {
    fs::create_directory(data);
    fs::copy_file(archive, data / ("0" + archive.filename().string()));
    WriteFile(dir.path() / "kivotree.lst", kivo::TreeFileLine("C:\\") + kivo::TreeFileLine("C:\\DATA\\"));
    const char* path = std::getenv("PATH");
    env.Set("PATH", path ? path : "/usr/bin:/bin");
    env.Set("TMPDIR", fs::temp_directory_path().string());
    processes_ = std::make_unique<kivo::HostProcessRunner>(nullptr, env);
    dos_ = std::make_unique<kivo::DosFileSystem>(std::map<char, fs::path>{{'C', dir.path()}}, 'C');
    kivo_ = std::make_unique<kivo::Kivo>(kivo::Host{console, keys, clock, locks, *dos_, env, *processes_},
                                         kivo::ParseOptions(""));
    kivo_->Start();
    keys.PushExtended(kivo::scan::kDown);
    keys.PushText("\t");
    kivo_->RunUntilIdle();
  }
  // ENTER on the archive until the window waits for a key; then `keys_in`
  // (their time measured too) and ESC. Returns the time to the first wait.
  double Open(const std::function<void()>& keys_in = {}, double* keys_ms = nullptr, const char* shows = nullptr) {
    Clock::time_point start = Clock::now(), waited;
    keys.PushExtended(kivo::scan::kHome);
    keys.PushText("\r");
    keys.Then([&] {
      waited = Clock::now();
      if (shows && kivo_->screen().grid().Text(9, 8, 12).find(shows) == std::string::npos) {
        std::fprintf(stderr, "the window did not show %s first\n", shows);
        std::exit(1);
      }
      if (keys_in) {
        console.changed = 0;
        keys_in();
        keys.Then([&] {
          if (keys_ms) *keys_ms = Ms(Clock::now() - waited);
          keys.PushText("\x1b");
        });
      } else {
        keys.PushText("\x1b");
      }
    });
    kivo_->RunUntilIdle();
    return Ms(waited - start);
  }

  kivo::bench::TempDir dir{"kivo-tarball-bench"};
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

double TimePipeline(const std::vector<std::vector<std::string>>& commands) {
  const auto start = Clock::now();
  Need(kivo::bench::RunPipeline(commands), "a peer command failed");
  return Ms(Clock::now() - start);
}

// The jobs of E on the chosen members of the archive at C:\NAME in C:\, as
// the window makes them from its listing.
struct Extraction {
  kivo::EntryTable all;
  std::vector<kivo::ArchiveEntry> owned;  // the chosen members as the window hands them over
  std::vector<const kivo::ArchiveEntry*> chosen;
  std::vector<kivo::MemberJob> jobs;
};

Extraction JobsOf(const fs::path& archive, const std::string& dos_path, int every) {
  Extraction e;
  const auto file = kivo::InputFile::Open(archive);
  Need(file.ok(), "cannot open the archive");
  auto listing = std::get<kivo::LibarchiveListing>(kivo::ReadLibarchiveDirectory(kivo::FileBytes(*file), {}, kTarMembers));
  e.all = std::move(listing.entries);
  for (size_t i = 0; i < e.all.size(); i += static_cast<size_t>(every)) e.owned.emplace_back(e.all[i]);
  for (const kivo::ArchiveEntry& entry : e.owned) e.chosen.push_back(&entry);
  e.jobs = kivo::JobsFor(e.chosen, e.all, [&](const kivo::ArchiveEntry& entry) {
    return kivo::ExtractCommand(kivo::ArchiveFormat::kLibarchive, dos_path, entry);
  });
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  Need(runs > 0, "usage: tarball_window_bench [RUNS]");
  kivo::bench::TempDir made("kivo-tarball-bench-made");
  const fs::path tar = made.path() / "t.tar", xz = made.path() / "t.tar.xz", gz = made.path() / "t.tar.gz";
  const fs::path seven = made.path() / "t.7z", small = made.path() / "s.tar", zip = made.path() / "s.zip";
  WriteFile(tar, Tar(kTarMembers));
  Need(kivo::bench::RunPipeline({{"xz", "-k", "-6", "-T1", tar.string()}}) &&
           kivo::bench::RunPipeline({{"gzip", "-k", "-6", tar.string()}}),
       "xz or gzip failed");
  {
    const fs::path files = made.path() / "files";
    for (int i = 0; i < kSevenZipMembers; ++i) {
      const fs::path file = files / kivo::bench::FormatName("dir%02d", i / 500) / kivo::bench::FormatName("f%05d.c", i);
      fs::create_directories(file.parent_path());
      WriteFile(file, MemberText(i));
    }
    Need(kivo::bench::RunPipeline({{"7z", "a", "-bd", "-y", seven.string(), files.string()}}), "7z failed");
    // The same 256 names as a tarball and as a ZIP, for the keys.
    const fs::path keyed = made.path() / "keyed";
    std::vector<std::string> zip_cmd = {"zip", "-q", "-j", zip.string()};
    for (int i = 0; i < kKeyMembers; ++i) {
      const std::string name = kivo::bench::FormatName("pkg/f%03d.c", i);
      fs::create_directories((keyed / name).parent_path());
      WriteFile(keyed / name, MemberText(i));
      zip_cmd.push_back((keyed / name).string());
    }
    Need(kivo::bench::RunPipeline({{"tar", "-cf", small.string(), "-C", keyed.string(), "pkg"}}) &&
             kivo::bench::RunPipeline({zip_cmd}),
         "tar or zip failed");
  }

  // The window's opening, kivo and the peer in turn.
  BenchKivo xz_kivo(xz), seven_kivo(seven);
  std::vector<double> xz_open, xz_peer, seven_open, seven_peer;
  for (int run = 0; run < runs; ++run) {
    xz_open.push_back(xz_kivo.Open({}, nullptr, "file00000.c"));
    xz_peer.push_back(TimePipeline({{"tar", "-tJf", xz.string()}, {"head", "-n", "256"}}));
    seven_open.push_back(seven_kivo.Open({}, nullptr, "f00000.c"));
    seven_peer.push_back(TimePipeline({{"7z", "l", seven.string()}}));
  }

  // 1,000 members of the .tar.gz as E extracts them, beside tar -xzf of them.
  kivo::bench::TempDir target("kivo-tarball-bench-out");
  fs::copy_file(gz, target.path() / "T.TGZ");
  const fs::path out = target.path() / "OUT";
  kivo::DosFileSystem dos(std::map<char, fs::path>{{'C', target.path()}}, 'C');
  const Extraction extraction = JobsOf(gz, "C:\\T.TGZ     ", kTarMembers / kExtracted);
  Need(extraction.jobs.size() == static_cast<size_t>(kExtracted), "not 1,000 members chosen");
  kivo::InProcessExtractor extractor(dos, {});
  std::vector<std::string> tar_cmd = {"tar", "-xzf", gz.string(), "-C", out.string()};
  for (const auto* entry : extraction.chosen) tar_cmd.push_back(entry->stored_name);
  std::vector<double> extract_kivo, extract_peer;
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(out);
    fs::create_directory(out);
    Need(dos.ChangeDir("C:\\OUT") == 0, "cannot make C:\\OUT current");
    auto start = Clock::now();
    const kivo::ExtractionReport report = extractor.Extract(extraction.jobs, {});
    extract_kivo.push_back(Ms(Clock::now() - start));
    for (const auto& m : report.members) Need(m.landed, "kivo did not land a member");
    fs::remove_all(out);
    fs::create_directory(out);
    extract_peer.push_back(TimePipeline({tar_cmd}));
  }

  // The same 1,000 through the window, tagged with its keys and extracted with E.
  kivo::bench::TempDir drive("kivo-tarball-bench-drive"), home("kivo-tarball-bench-home");
  fs::copy_file(gz, drive.path() / "A.TGZ");  // first in the Files window
  constexpr int kEvery = kTarMembers / kExtracted;
  std::string tag_keys = "\x1bOH";  // Home, then SPACE (tag, down) and Down to the next
  for (int i = 0; i < kExtracted; ++i) {
    tag_keys += ' ';
    for (int d = 1; d < kEvery; ++d) tag_keys += "\x1bOB";
  }
  std::vector<double> window_kivo, window_peer, all_kivo, all_peer;
  {
    const std::vector<std::string> all_members = {"--members=all"};
    { kivo::bench::PtyKivo warm(KIVO_BINARY, drive.path(), home.path(), all_members);  // writes the tree file
      Need(kivo::bench::FirstScreen(warm), "kivo showed no first screen"); }
    kivo::bench::PtyKivo kivo(KIVO_BINARY, drive.path(), home.path(), all_members);
    Need(kivo::bench::FirstScreen(kivo), "kivo showed no first screen");
    kivo.Send("\t");
    kivo.Settle();
    kivo.Send("\x1bOH\r");
    Need(kivo.WaitFor("file00000.c") >= 0, "the window of the .tar.gz did not open");
    kivo.Settle(200);
    const fs::path landed = drive.path() / "linux-6.1";
    // Tags with the keys, then E, until the member that lands last (the last
    // chosen in the archive's order) is there and the window is drawn again;
    // the clock ticking once it waits is not the extraction's. Then the peer.
    const auto in_turn = [&](const std::string& keys, int chosen, const std::vector<std::string>& peer,
                             std::vector<double>& kivo_ms, std::vector<double>& peer_ms) {
      kivo.SendMany(keys);
      kivo.Settle(200);
      kivo.WaitTick();  // the clock's next tick comes well after the work
      kivo.Send("e");
      const fs::path last = drive.path() / MemberName((chosen - 1) * (kTarMembers / chosen));
      kivo_ms.push_back(kivo.SettleAfter([&] { return fs::exists(last); }, 150, 64, 100).ms);
      size_t files = 0;
      if (fs::exists(landed))
        for (const auto& e : fs::recursive_directory_iterator(landed)) files += e.is_regular_file();
      Need(files == static_cast<size_t>(chosen), "E through the window did not land every member tagged");
      fs::remove_all(landed);
      fs::remove_all(out);
      fs::create_directory(out);
      peer_ms.push_back(TimePipeline({peer}));
    };
    for (int run = 0; run < runs; ++run) in_turn(tag_keys, kExtracted, tar_cmd, window_kivo, window_peer);
    const std::vector<std::string> tar_all = {"tar", "-xzf", gz.string(), "-C", out.string()};
    for (int run = 0; run < runs; ++run) in_turn("t", kTarMembers, tar_all, all_kivo, all_peer);
  }

  // Keys: the same script in both windows, typed ahead (timed), and once a
  // key at a time with the screen shown after each (the cells it changed).
  const auto script = [](kivo::ScriptedKeys& keys, std::chrono::milliseconds apart) {
    return [&keys, apart] {
      const uint8_t moves[] = {kivo::scan::kDown, kivo::scan::kDown, kivo::scan::kDown, kivo::scan::kUp,
                               kivo::scan::kPgDn, kivo::scan::kPgUp, kivo::scan::kEnd,  kivo::scan::kHome};
      for (int i = 0; i < kKeys; ++i) keys.PushExtended(moves[i % 8], apart);
    };
  };
  BenchKivo tar_keys(small), zip_keys(zip);
  tar_keys.keys.UseClock(tar_keys.clock);
  zip_keys.keys.UseClock(zip_keys.clock);
  std::vector<double> tar_ms, zip_ms;
  for (int run = 0; run < runs; ++run) {
    double ms = 0;
    tar_keys.Open(script(tar_keys.keys, {}), &ms, "f000.c");
    tar_ms.push_back(ms);
    zip_keys.Open(script(zip_keys.keys, {}), &ms, "f000.c");
    zip_ms.push_back(ms);
  }
  double unused = 0;
  tar_keys.Open(script(tar_keys.keys, std::chrono::milliseconds(100)), &unused, "f000.c");
  zip_keys.Open(script(zip_keys.keys, std::chrono::milliseconds(100)), &unused, "f000.c");
  const long tar_cells = tar_keys.console.changed, zip_cells = zip_keys.console.changed;

  const double xo = Median(xz_open), xp = Median(xz_peer), so = Median(seven_open), sp = Median(seven_peer);
  const double ek = Median(extract_kivo), ep = Median(extract_peer), tk = Median(tar_ms), zk = Median(zip_ms);
  std::printf("medians of %d runs, kivo and the peer in turn\n", runs);
  std::printf("open the window of a 70,000-member .tar.xz: kivo %.2f ms, tar -tJf FILE | head -n 256 %.2f ms,"
              " kivo/peer %.2fx (goal at most 1.0x)\n", xo, xp, xo / xp);
  std::printf("open the window of a 10,000-member .7z: kivo %.2f ms, 7z l FILE %.2f ms, kivo/peer %.2fx"
              " (goal at most 1.0x)\n", so, sp, so / sp);
  std::printf("extract 1,000 members of a 70,000-member .tar.gz: kivo %.1f ms, tar -xzf FILE (those members)"
              " %.1f ms, kivo/peer %.2fx (goal at most 1.0x)\n", ek, ep, ek / ep);
  const double wk = Median(window_kivo), wp = Median(window_peer);
  std::printf("E on 1,000 members tagged in the window of a 70,000-member .tar.gz (kivo --members=all on a"
              " terminal): kivo %.1f ms, tar -xzf FILE (those members) %.1f ms, kivo/peer %.2fx (goal at most 1.0x)\n",
              wk, wp, wk / wp);
  const double ak = Median(all_kivo), ap = Median(all_peer);
  std::printf("T E on all 70,000 members in that window: kivo %.1f ms, tar -xzf FILE %.1f ms, kivo/peer %.2fx\n", ak,
              ap, ak / ap);
  std::printf("%d keys in the window of 256 members: tarball %.2f ms (%.2f us a key, %.1f cells a key),"
              " ZIP %.2f ms (%.2f us a key, %.1f cells a key), tarball/ZIP %.2fx (goal: as fast)\n",
              kKeys, tk, tk * 1000 / kKeys, static_cast<double>(tar_cells) / kKeys, zk, zk * 1000 / kKeys,
              static_cast<double>(zip_cells) / kKeys, tk / zk);
  return 0;
}
