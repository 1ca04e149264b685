// Reading archive directories (and building the sorted listing lines) beside `zipinfo -1 FILE | head -n 256` on the
// same files, in one run, with the ratio printed at the end:
//   many.zip   65,000 stored members (the reader stops at 256);
//   zip64.zip  two 2.5 GB members and 100 small ones, members and directory
//              beyond 4 GiB, written sparse (the big members are holes).
// The archives are generated into a temporary directory at start-up.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "archive/listing_line.h"
#include "archive/zip_reader.h"
#include "bench_support.h"
#include "host/host_file.h"

namespace {

// Low byte first, as ZIP stores its numbers, and bits above the sixteenth drop off: 65000 (0xFDE8)
// goes out as E8 FD. Put32 and Put64 build on this order.
void Put16(std::string& s, uint64_t v) { s += static_cast<char>(v), s += static_cast<char>(v >> 8); }
void Put32(std::string& s, uint64_t v) { Put16(s, v & 0xFFFF), Put16(s, (v >> 16) & 0xFFFF); }
void Put64(std::string& s, uint64_t v) { Put32(s, v & 0xFFFFFFFF), Put32(s, v >> 32); }

struct BenchMember {
  std::string name;
  uint64_t size;  // stored: packed and unpacked alike; the bytes are zeros
};

// Writes a stored ZIP whose large members are holes. CRCs are left 0: a
// directory listing never checks them.
void WriteZip(const std::filesystem::path& path, const std::vector<BenchMember>& members) {
  // Stored in a 32-bit field, this value means that the real number is in the ZIP64 extra field or
  // end record. A value equal to it therefore needs ZIP64 too, hence the >= tests below.
  constexpr uint64_t kMax32 = 0xFFFFFFFF;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  uint64_t pos = 0;
  // Writes at pos rather than at the descriptor's own offset, so adding to pos without writing is
  // enough to leave a hole.
  auto emit = [&](const std::string& bytes) {
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(pos)) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    pos += bytes.size();
  };
  std::vector<uint64_t> offsets;
  for (const auto& m : members) {
    offsets.push_back(pos);
    const bool big = m.size >= kMax32;
    std::string h = "PK\x03\x04";
    Put16(h, 45), Put16(h, 0), Put16(h, 0), Put32(h, 0), Put32(h, 0);
    Put32(h, big ? kMax32 : m.size), Put32(h, big ? kMax32 : m.size);
    // The extra field is 20 bytes when present: a 2-byte id, a 2-byte length and two 8-byte sizes.
    // This count must match what is appended after the name.
    Put16(h, m.name.size()), Put16(h, big ? 20 : 0);
    h += m.name;
    if (big) Put16(h, 1), Put16(h, 16), Put64(h, m.size), Put64(h, m.size);
    emit(h);
    if (m.size < 65536) emit(std::string(m.size, '\0'));
    else pos += m.size;  // a hole
  }
  std::string dir;
  for (size_t i = 0; i < members.size(); ++i) {
    const auto& m = members[i];
    const bool big = m.size >= kMax32, far = offsets[i] >= kMax32;
    std::string extra;
    // The extra field carries just the values whose 32-bit fields hold the marker, sizes before
    // offset. A small member past 4 GiB gets 12 bytes: id, length 8 and its offset.
    if (big || far) {
      std::string values;
      if (big) Put64(values, m.size), Put64(values, m.size);
      if (far) Put64(values, offsets[i]);
      Put16(extra, 1), Put16(extra, values.size());
      extra += values;
    }
    dir += "PK\x01\x02";
    Put16(dir, 45), Put16(dir, 45), Put16(dir, 0), Put16(dir, 0), Put32(dir, 0), Put32(dir, 0);
    Put32(dir, big ? kMax32 : m.size), Put32(dir, big ? kMax32 : m.size);
    Put16(dir, m.name.size()), Put16(dir, extra.size()), Put16(dir, 0), Put16(dir, 0), Put16(dir, 0), Put32(dir, 0);
    Put32(dir, far ? kMax32 : offsets[i]);
    dir += m.name + extra;
  }
  const uint64_t dir_offset = pos;
  emit(dir);
  // The entry count has a 16-bit field with its own marker, 0xFFFF. The 65,000 members of many.zip
  // stay below it, so that archive ends with the plain record alone.
  const bool zip64 = dir_offset >= kMax32 || members.size() >= 0xFFFF;
  std::string end;
  if (zip64) {
    // The directory is already written, so pos is where the ZIP64 end record will start; the
    // locator after it needs this position.
    const uint64_t zip64_pos = pos;
    end += "PK\x06\x06";
    // 44 counts the record's bytes after this size field: 2 + 2 + 4 + 4 + 4 * 8.
    Put64(end, 44), Put16(end, 45), Put16(end, 45), Put32(end, 0), Put32(end, 0);
    Put64(end, members.size()), Put64(end, members.size()), Put64(end, dir.size()), Put64(end, dir_offset);
    end += "PK\x06\x07";
    Put32(end, 0), Put64(end, zip64_pos), Put32(end, 1);
  }
  end += "PK\x05\x06";
  const uint64_t count = zip64 ? 0xFFFF : members.size();
  Put16(end, 0), Put16(end, 0), Put16(end, count), Put16(end, count), Put32(end, dir.size());
  Put32(end, zip64 ? kMax32 : dir_offset), Put16(end, 0);
  emit(end);
  ::close(fd);
}

// dir is declared first because the two paths are built from it. Both archives disappear with this
// object.
struct Archives {
  kivo::bench::TempDir dir{"kivo-archive-bench"};
  std::filesystem::path many = dir.path() / "many.zip", zip64 = dir.path() / "zip64.zip";
  Archives() {
    std::vector<BenchMember> members;
    char name[32];
    for (int i = 0; i < 65000; ++i) {
      std::snprintf(name, sizeof name, "DIR%02d/F%05d.TXT", i / 1000, i);
      members.push_back({name, static_cast<uint64_t>(i % 7)});
    }
    WriteZip(many, members);
    // Each size still fits 32 bits; it is the offsets that need ZIP64. With two 39-byte headers
    // before it, SMALL0.TXT starts at 5,000,000,078.
    members = {{"HUGE1.BIN", 2500000000}, {"HUGE2.BIN", 2500000000}};
    for (int i = 0; i < 100; ++i) members.push_back({"SMALL" + std::to_string(i) + ".TXT", 10});
    WriteZip(zip64, members);
  }
};

// Opens the file anew on each call, so the timed work covers opening, reading and sorting. A
// result that isn't an EntryTable makes std::get throw.
size_t ReadWithKivo(const std::filesystem::path& zip) {
  const auto file = kivo::InputFile::Open(zip);
  if (!file) std::abort();
  auto result = kivo::ReadZipDirectory(kivo::FileBytes(*file));
  // The listing as the window shows it: lines built and sorted.
  return kivo::SortByListingLine(std::get<kivo::EntryTable>(result)).size();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Must outlive the benchmark runs: the registered lambdas hold paths, not the files.
  const Archives archives;
  const std::pair<const char*, std::filesystem::path> files[] = {{"many", archives.many}, {"zip64", archives.zip64}};
  for (const auto& [label, path] : files) {
    // Checks the listing before anything is timed: 256 is the reader's limit, 102 is the 2 big
    // members plus 100 small ones.
    if (ReadWithKivo(path) != (std::string(label) == "many" ? 256u : 102u)) {
      std::fprintf(stderr, "%s: unexpected listing\n", label);
      return 1;
    }
    // The path is copied into the lambda because it runs later, in RunSpecifiedBenchmarks, after
    // this loop is over.
    benchmark::RegisterBenchmark((std::string("kivo/") + label).c_str(), [p = path](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(ReadWithKivo(p));
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
    // Real time is used because the work happens in child processes, whose CPU time is not this
    // process's own.
    benchmark::RegisterBenchmark((std::string("zipinfo_head/") + label).c_str(), [p = path](benchmark::State& state) {
      const std::vector<std::vector<std::string>> commands = {{"zipinfo", "-1", p.string()}, {"head", "-n", "256"}};
      for (auto _ : state)
        if (!kivo::bench::RunPipeline(commands)) state.SkipWithError("zipinfo failed");
    })->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  kivo::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [label, path] : files) {
    const double* kivo = reporter.Time(std::string("kivo/") + label);
    const double* peer = reporter.Time(std::string("zipinfo_head/") + label);
    // A command-line filter can leave out either side, and then there is no ratio to print.
    if (!kivo || !peer) continue;
    // The ratio is peer over kivo, so 4000 us against 200 us prints 20.0x and larger is better for
    // kivo. The size shown is the file's length with its holes, about 5000 MB for zip64.zip.
    std::printf("%-6s %8.1f MB: kivo %10.1f us, zipinfo -1 | head -n 256 %10.1f us, ratio %.1fx\n", label,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6, *kivo, *peer, *peer / *kivo);
  }
  benchmark::Shutdown();
  return 0;
}
