// Shared pieces of the benchmark programs: temporary directories, running a
// peer command line as a pipeline of argument vectors, and a console report
// that keeps each run's real time so a program can print its ratios after the
// table.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::bench {

// A fresh directory below the system's temporary directory, named
// PREFIX-XXXXXX; removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix);
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&&) = delete;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A temporary directory of count empty files, the i-th named name(i).
TempDir MakeFileDir(int count, const std::function<std::string(int)>& name);

// The bytes of a host file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

// printf into a string, for file names.
[[gnu::format(printf, 1, 2)]] std::string FormatName(const char* format, ...);

// A ustar header for a regular file of that name (at most 100 bytes) and size.
std::string TarHeader(const std::string& name, size_t size);

// The tarball benches' corpus: the i-th member's name (a kernel-like path),
// its text (3 to 22 lines), and a plain tarball of the first `members`.
std::string TarMemberName(int i);
std::string TarMemberText(int i);
std::string TarOfMembers(int members);

// The value of the environment variable as a count, or fallback when it is
// unset. A value that is not a number ends the program with a message.
int EnvCount(const char* variable, int fallback);

// Runs the commands as a pipeline, each one's output into the next one's
// input: the first reads /dev/null, the last writes to /dev/null, stderr is
// shared. Programs are looked up in PATH. True when the last command exits 0
// and every earlier one exits 0 or dies of SIGPIPE, as it does when a later
// one (head) stops reading early.
bool RunPipeline(const std::vector<std::vector<std::string>>& commands);

// benchmark::Initialize with this project's defaults ahead of the command
// line's flags: 5 repetitions of at least 0.5 s each, interleaved at random so that kivo and its
// peer alternate on the shared machine, aggregates only.
void Initialize(int argc, char** argv);

// The console report, keeping each run's real time per iteration, in the
// benchmark's time unit, for the ratios printed after the table: the median
// of the repetitions when there are several.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The time of the run named FUNCTION/ARGS, or FUNCTION when args is empty
  // (as "BM_LsWcL", "0" or "kivo/many"); nullptr when that run was filtered
  // out or skipped with an error.
  const double* Time(std::string_view function, std::string_view args = {}) const;

 private:
  static std::string Key(std::string_view function, std::string_view args);
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

}  // namespace kivo::bench
