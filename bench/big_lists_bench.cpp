// The Files window and the archive window past the design's sizes, through
// the whole program on a pseudo-terminal of 80x25, as a user sees it, each
// beside the standard tool doing the same job on the same files in the same
// run (medians of RUNS runs, kivo and the tool alternating):
//   files/first    kivo --files=all started on a drive whose root holds
//                  1,000,000 files, until its first screen (the sorted names,
//                  then the status line) is out, beside
//                  `LC_ALL=C ls DIR | head -n 20`, which reads and sorts every
//                  name too. Two roots: 8.3 names, and long names that all
//                  need aliases. The tree file is there (a first run writes
//                  it), so the root's directory is all there is to read.
//   files/memory   resident memory per file listed, beside the mean host
//                  name length + 24: what each file of the 1,000,000 adds to
//                  a root of 70,000 of the same names (both listings large
//                  enough to have the same one-time costs: threads, code), and
//                  what they add to a 20-file root's, per file.
//   files/keys     Down, Up, PgDn, PgUp, End, Home and SPACE in the Files
//                  window: the bytes each key sends to the terminal and the
//                  time from the key to its last byte, in the 1,000,000-file
//                  root beside the 20-file one.
//   archive/open   kivo --members=all, ENTER on a 65,000-member ZIP (stored in
//                  name order, and out of it) until the
//                  window's first page is out, beside
//                  `zipinfo -1 FILE | head -n 256`; then until a key sent as
//                  the window is out is answered (the table of every member
//                  read and sorted meanwhile), and ENTER on a 10-member ZIP.
//   archive/keys   the same keys in the 65,000-member window beside a
//                  10-member one.
//   tree/keys      Up, Down, PgUp, PgDn, Home and End with --dirs=all in a
//                  tree of 50,001 directories beside one of 256.
//
// Usage: big_lists_bench [RUNS]   (the kivo program is the one built beside
// it, or the one KIVO_BENCH_BINARY names). KIVO_BENCH_FILES changes the file
// count, KIVO_BENCH_MEMBERS the member count; KIVO_BENCH_ONLY=files, tree or
// archive runs that part alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "pty_kivo.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kivo::bench::FirstScreen;

// kivo on a pseudo-terminal, the program built beside this bench.
class PtyKivo : public kivo::bench::PtyKivo {
 public:
  PtyKivo(const fs::path& drive, const fs::path& home, const std::vector<std::string>& args)
      : kivo::bench::PtyKivo(KIVO_BINARY, drive, home, args) {}
};

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The keys as xterm sends them in keypad mode, in pairs that undo each
// other, so that each press of either moves the bar.
struct KeyCase {
  const char* name;
  const char* bytes;
};
constexpr KeyCase kKeys[] = {{"Down", "\x1bOB"}, {"Up", "\x1bOA"},  {"PgDn", "\x1b[6~"}, {"PgUp", "\x1b[5~"},
                             {"End", "\x1bOF"},  {"Home", "\x1bOH"}, {"SPACE", " "},       {"Up", "\x1bOA"}};
constexpr size_t kKeyPairs = std::size(kKeys) / 2;

// Per key: the median bytes and the median time to the key's last byte.
struct KeyFigures {
  double bytes = 0, ms = 0;
};

// Each key `presses` times, within 600 ms after the status line's clock
// ticked, so that no tick's bytes count as the key's.
// Each pair of keys is pressed in turn; SPACE tags the entry and moves
// down, Up takes the bar back, so the next SPACE untags it.
// quiet_ms is how long no output counts as the key's output being over; the
// first `pairs` pairs are pressed.
std::vector<KeyFigures> MeasureKeys(PtyKivo& kivo, int presses, int quiet_ms = 40, size_t pairs = kKeyPairs) {
  std::vector<KeyFigures> figures;
  kivo.WaitTick();
  for (size_t pair = 0; pair < pairs; ++pair) {
    std::vector<double> bytes[2], ms[2];
    for (int i = 0; i < presses; ++i) {
      for (int k = 0; k < 2; ++k) {
        if (kivo.MsSinceTick() > 600) kivo.WaitTick();
        kivo.Send(kKeys[2 * pair + k].bytes);
        const PtyKivo::Burst burst = kivo.Settle(quiet_ms);
        bytes[k].push_back(static_cast<double>(burst.bytes));
        ms[k].push_back(burst.ms);
      }
    }
    for (int k = 0; k < 2; ++k) figures.push_back({Median(bytes[k]), Median(ms[k])});
  }
  return figures;
}

void PrintKeys(const char* what, const char* big, const std::vector<KeyFigures>& many,
               const char* small, const std::vector<KeyFigures>& few) {
  std::printf("%s: bytes and ms per key, %s beside %s\n", what, big, small);
  for (size_t k = 0; k < many.size(); ++k) {
    std::printf("  %-6s %6.0f B %7.2f ms   %6.0f B %7.2f ms", kKeys[k].name, many[k].bytes, many[k].ms, few[k].bytes,
                few[k].ms);
    if (few[k].bytes > 0) {
      std::printf("   ratio %.2f (time), %.2f (bytes)\n", many[k].ms / few[k].ms, many[k].bytes / few[k].bytes);
    } else {
      std::printf("   (the key moves nothing in the small one)\n");
    }
  }
}

double MeanNameLength(const fs::path& dir) {
  double total = 0, n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    total += static_cast<double>(entry.path().filename().string().size());
    ++n;
  }
  return n > 0 ? total / n : 0;
}

// A ZIP of count empty stored members named DIR00/F00000.TXT ...
// The members DIR00/F00000.TXT ... in name order, or (shuffled) in an order
// of their own, as zip -r stores a directory whose listing is hashed.
void WriteZip(const fs::path& path, int count, bool shuffled = false) {
  const auto put16 = [](std::string& s, uint32_t v) { s += static_cast<char>(v), s += static_cast<char>(v >> 8); };
  const auto put32 = [&](std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(1989));
  std::string local, dir;
  for (const int i : order) {
    const std::string n = kivo::bench::FormatName("DIR%02d/F%05d.TXT", i / 1000, i);
    const auto offset = static_cast<uint32_t>(local.size());
    local += "PK\x03\x04";
    put16(local, 10), put16(local, 0), put16(local, 0), put32(local, 0), put32(local, 0), put32(local, 0);
    put32(local, 0), put16(local, static_cast<uint32_t>(n.size())), put16(local, 0);
    local += n;
    dir += "PK\x01\x02";
    put16(dir, 10), put16(dir, 10), put16(dir, 0), put16(dir, 0), put32(dir, 0), put32(dir, 0), put32(dir, 0);
    put32(dir, 0), put16(dir, static_cast<uint32_t>(n.size())), put16(dir, 0), put16(dir, 0), put16(dir, 0);
    put16(dir, 0), put32(dir, 0), put32(dir, offset);
    dir += n;
  }
  std::string end = "PK\x05\x06";
  put16(end, 0), put16(end, 0), put16(end, static_cast<uint32_t>(count & 0xFFFF)),
      put16(end, static_cast<uint32_t>(count & 0xFFFF));
  put32(end, static_cast<uint32_t>(dir.size())), put32(end, static_cast<uint32_t>(local.size())), put16(end, 0);
  std::ofstream(path, std::ios::binary) << local << dir << end;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  const int files = kivo::bench::EnvCount("KIVO_BENCH_FILES", 1'000'000);
  const int members = kivo::bench::EnvCount("KIVO_BENCH_MEMBERS", 65'000);
  const kivo::bench::TempDir home("kivo-big-home");
  // KIVO_BENCH_ONLY=files, tree or archive runs that part alone.
  const char* only_env = std::getenv("KIVO_BENCH_ONLY");
  const std::string only = only_env ? only_env : "";
  const auto runs_part = [&only](const char* part) { return only.empty() || only == part; };
  const std::vector<std::string> all_files = {"--files=all"};

  if (runs_part("files")) {
  // The Files window.
  struct Root {
    const char* what;
    kivo::bench::TempDir dir, base;  // base: the first 70,000 of the names
  };
  constexpr int kBaseFiles = 70'000;
  const auto short_name = [](int i) { return kivo::bench::FormatName("F%07d.TXT", i); };
  const auto long_name = [](int i) { return kivo::bench::FormatName("a long file name %07d.text", i); };
  std::printf("making two roots of %d files, and two of %d ...\n", files, kBaseFiles);
  std::fflush(stdout);
  Root roots[] = {
      {"8.3 names", kivo::bench::MakeFileDir(files, short_name), kivo::bench::MakeFileDir(kBaseFiles, short_name)},
      {"long names", kivo::bench::MakeFileDir(files, long_name), kivo::bench::MakeFileDir(kBaseFiles, long_name)},
  };
  const kivo::bench::TempDir small = kivo::bench::MakeFileDir(20, [](int i) {
    return kivo::bench::FormatName("F%07d.TXT", i);
  });

  long small_rss = 0;
  std::vector<KeyFigures> small_keys;
  {
    PtyKivo warm(small.path(), home.path(), all_files);  // writes the tree file
    if (!FirstScreen(warm)) return 1;
  }
  {
    PtyKivo kivo(small.path(), home.path(), all_files);
    if (!FirstScreen(kivo)) return 1;
    kivo.Settle();
    small_rss = kivo.Rss();
    kivo.Send("\t");
    kivo.Settle();
    small_keys = MeasureKeys(kivo, 9);
  }

  std::printf("files/first: kivo --files=all until the first screen is out, %d files in the root, medians of %d runs\n",
              files, runs);
  for (Root& root : roots) {
    {
      PtyKivo warm(root.dir.path(), home.path(), all_files);
      if (!FirstScreen(warm)) return 1;
    }
    const std::vector<std::vector<std::string>> ls = {{"env", "LC_ALL=C", "ls", root.dir.path().string()},
                                                      {"head", "-n", "20"}};
    std::vector<double> kivo_ms, ls_ms;
    long rss = 0;
    for (int i = 0; i < runs; ++i) {
      {
        PtyKivo kivo(root.dir.path(), home.path(), all_files);
        double ms = 0;
        if (!FirstScreen(kivo, &ms)) return 1;
        kivo_ms.push_back(ms);
        kivo.Settle();
        rss = kivo.Rss();
      }
      const auto start = Clock::now();
      if (!kivo::bench::RunPipeline(ls)) return 1;
      ls_ms.push_back(MsSince(start));
    }
    const double k = Median(kivo_ms), l = Median(ls_ms);
    std::printf("  %-11s kivo %8.1f ms   LC_ALL=C ls | head -n 20 %8.1f ms   ratio %.2f (goal <= %s)\n", root.what, k,
                l, k / l, std::string_view(root.what) == "8.3 names" ? "1.0" : "1.3");
    long base_rss = 0;
    {
      PtyKivo warm(root.base.path(), home.path(), all_files);
      if (!FirstScreen(warm)) return 1;
    }
    {
      PtyKivo kivo(root.base.path(), home.path(), all_files);
      if (!FirstScreen(kivo)) return 1;
      kivo.Settle();
      base_rss = kivo.Rss();
    }
    const double per_file = static_cast<double>(rss - base_rss) / (files - kBaseFiles);
    const double beside_small = static_cast<double>(rss - small_rss) / (files + 1 - 21);
    const double name = MeanNameLength(root.dir.path());
    std::printf("  %-11s files/memory: %.1f bytes a file beside %d files, %.1f beside 20 (resident %.1f MB, %.1f MB, "
                "%.1f MB); name %.1f + 24 = %.1f\n",
                root.what, per_file, kBaseFiles, beside_small, static_cast<double>(rss) / 1e6,
                static_cast<double>(base_rss) / 1e6, static_cast<double>(small_rss) / 1e6, name, name + 24);
    PtyKivo kivo(root.dir.path(), home.path(), all_files);
    if (!FirstScreen(kivo)) return 1;
    kivo.Send("\t");
    kivo.Settle();
    char what[64];
    std::snprintf(what, sizeof what, "files/keys, %s", root.what);
    const std::string big = std::to_string(files) + " files";
    PrintKeys(what, big.c_str(), MeasureKeys(kivo, 9), "20", small_keys);
  }

  }

  // The tree: 100 directories of 499 each, and one of 5 directories of 50 or so.
  if (runs_part("tree")) {
    const kivo::bench::TempDir trees("kivo-big-tree");
    const fs::path big_tree = trees.path() / "big", small_tree = trees.path() / "small";
    // The small tree's first and last pages read as the big one's (T00 with
    // S000 ... first, T99 with ... S498 last), so that a key changes the same
    // cells in both: T00 to T03 with S000 to S049, and T99 with S449 to S498.
    const auto make_top = [](const fs::path& root, int top, int first, int last) {
      const fs::path dir = root / kivo::bench::FormatName("T%02d", top);
      fs::create_directories(dir);
      for (int s = first; s <= last; ++s) fs::create_directory(dir / kivo::bench::FormatName("S%03d", s));
      return last - first + 2;
    };
    int big_entries = 1, small_entries = 1;
    for (int t = 0; t < 100; ++t) big_entries += make_top(big_tree, t, 0, 498);
    for (int t = 0; t < 4; ++t) small_entries += make_top(small_tree, t, 0, 49);
    small_entries += make_top(small_tree, 99, 449, 498);
    const std::vector<std::string> all_dirs = {"--dirs=all"};
    std::vector<KeyFigures> tree_keys[2];
    int i = 0;
    for (const fs::path& root : {big_tree, small_tree}) {
      {
        PtyKivo scan(root, home.path(), all_dirs);  // scans and writes the tree file
        if (!FirstScreen(scan)) return 1;
      }
      PtyKivo kivo(root, home.path(), all_dirs);
      if (!FirstScreen(kivo)) return 1;
      kivo.Settle();
      // The Files window is read 60 ms after a key: its bytes count as the key's.
      tree_keys[i++] = MeasureKeys(kivo, 9, 150, 3);
    }
    const std::string big = std::to_string(big_entries) + "-entry tree";
    const std::string small_one = std::to_string(small_entries);
    PrintKeys("tree/keys (the Files window's reading after each included)", big.c_str(), tree_keys[0],
              small_one.c_str(), tree_keys[1]);
  }

  if (runs_part("archive")) {
  // The archive window.
  const kivo::bench::TempDir zips("kivo-big-zip");
  const fs::path many_drive = zips.path() / "many", mixed_drive = zips.path() / "mixed",
                 few_drive = zips.path() / "few";
  for (const fs::path& drive : {many_drive, mixed_drive, few_drive}) fs::create_directories(drive);
  WriteZip(many_drive / "A.ZIP", members);
  WriteZip(mixed_drive / "A.ZIP", members, true);
  WriteZip(few_drive / "A.ZIP", 10);
  const std::vector<std::string> all_members = {"--members=all"};
  // TAB to the Files window, where A.ZIP comes before KIVOTREE.LST.
  const auto open_window = [&](PtyKivo& kivo, double* ms) {
    if (!FirstScreen(kivo)) return false;
    kivo.Send("\t");
    kivo.Settle();
    kivo.Send("\r");
    const double t = kivo.WaitFor("DIR00/F00000");
    if (ms) *ms = t;
    kivo.Settle();
    return t >= 0;
  };
  for (const fs::path& drive : {many_drive, mixed_drive, few_drive}) {
    PtyKivo warm(drive, home.path(), all_members);
    if (!FirstScreen(warm)) return 1;
  }
  // Members stored in name order need no sort; those stored in another
  // order (most archives made on Linux) are sorted first.
  for (const auto& [drive, stored] : {std::pair{many_drive, "stored in name order"},
                                      std::pair{mixed_drive, "stored out of name order"}}) {
    std::vector<double> open_ms, zipinfo_ms;
    const std::vector<std::vector<std::string>> zipinfo = {{"zipinfo", "-1", (drive / "A.ZIP").string()},
                                                           {"head", "-n", "256"}};
    for (int i = 0; i < runs; ++i) {
      {
        PtyKivo kivo(drive, home.path(), all_members);
        double ms = 0;
        if (!open_window(kivo, &ms)) return 1;
        open_ms.push_back(ms);
      }
      const auto start = Clock::now();
      if (!kivo::bench::RunPipeline(zipinfo)) return 1;
      zipinfo_ms.push_back(MsSince(start));
    }
    const double o = Median(open_ms), z = Median(zipinfo_ms);
    std::printf("archive/open: ENTER on a %d-member ZIP (%s) until the first page is out: kivo %.2f ms   "
                "zipinfo -1 | head -n 256 %.2f ms   ratio %.2f (goal <= 1.0)\n",
                members, stored, o, z, o / z);
  }
  {
    // The first page comes before the table of every member is read and
    // sorted; a key sent as soon as the window is out waits for them.
    std::vector<double> key_ms;
    for (int i = 0; i < runs; ++i) {
      PtyKivo kivo(mixed_drive, home.path(), all_members);
      if (!FirstScreen(kivo)) return 1;
      kivo.Send("\t");
      kivo.Settle();
      const auto enter = Clock::now();
      kivo.Send("\r");
      const double window = kivo.WaitFor("T>ag_All", 5000);  // the key line: the whole window is out
      // A key typed while the window is drawn answers nothing in it: the
      // Down comes a millisecond after the window's last line.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      kivo.Send("\x1bOB");
      const double answer = kivo.WaitFor("DIR00/F00001", 5000);
      if (window < 0 || answer < 0) {
        std::fprintf(stderr, "archive/open: no window (%.0f) or no answer to Down (%.0f)\n", window, answer);
        return 1;
      }
      key_ms.push_back(MsSince(enter));
      kivo.Settle();
    }
    std::printf("archive/open: the same (out of name order) until Down, sent 1 ms after the window is out, is "
                "answered: kivo %.2f ms\n", Median(key_ms));
  }
  {
    // The window's own cost, whatever the archive holds: the same ENTER on a 10-member ZIP.
    std::vector<double> few_ms;
    for (int i = 0; i < runs; ++i) {
      PtyKivo kivo(few_drive, home.path(), all_members);
      double ms = 0;
      if (!open_window(kivo, &ms)) return 1;
      few_ms.push_back(ms);
    }
    std::printf("archive/open: the same on a 10-member ZIP (the window's own cost): kivo %.2f ms\n", Median(few_ms));
  }
  std::vector<KeyFigures> many_keys, few_keys;
  {
    PtyKivo kivo(many_drive, home.path(), all_members);
    if (!open_window(kivo, nullptr)) return 1;
    many_keys = MeasureKeys(kivo, 9);
  }
  {
    PtyKivo kivo(few_drive, home.path(), all_members);
    if (!open_window(kivo, nullptr)) return 1;
    few_keys = MeasureKeys(kivo, 9);
  }
  const std::string big = std::to_string(members) + " members";
  PrintKeys("archive/keys", big.c_str(), many_keys, "10", few_keys);
  }
  return 0;
}
