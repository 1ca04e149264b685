// The whole kivo program on a pseudo-terminal of 80x25, driven as a user
// drives it: keys written to the terminal, its output read back with the time
// of each read. For the benchmarks that measure what a user sees.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::bench {

// The status line's lock field: the last row of kivo's first screen.
inline constexpr std::string_view kLastRowMark = "TYPEON";

class PtyKivo {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the program (KIVO_BENCH_BINARY, else `binary`) with the arguments,
  // drive C: on `drive` (also its working directory), HOME on `home`.
  PtyKivo(const std::string& binary, const std::filesystem::path& drive, const std::filesystem::path& home,
          const std::vector<std::string>& args);
  PtyKivo(const PtyKivo&) = delete;
  PtyKivo& operator=(const PtyKivo&) = delete;
  // Asks the program to end (SIGTERM) and waits for it.
  ~PtyKivo();

  // Milliseconds from the start (or the last Send) until the output since
  // then holds the mark; negative when it does not come within the timeout.
  double WaitFor(std::string_view mark, int timeout_ms = 60'000);
  // Writes keys; the output seen and the clock start afresh.
  void Send(std::string_view keys);
  // Writes many keys, reading the output meanwhile so that neither side
  // waits on the other; then the output seen and the clock start afresh.
  void SendMany(std::string_view keys);

  // Reads until no output comes for quiet_ms; the bytes and the time of the
  // last, from the last Send.
  struct Burst {
    size_t bytes = 0;
    double ms = 0;
  };
  Burst Settle(int quiet_ms = 40);
  // Reads until `over` holds (asked whenever no output came for quiet_ms)
  // and then no output comes for quiet_ms: long work may be silent for a
  // while. A last read of fewer than `small` bytes that comes at least
  // `apart_ms` after the output before it (the status line's clock ticking
  // once the work is over) is not counted.
  Burst SettleAfter(const std::function<bool()>& over, int quiet_ms, size_t small, int apart_ms);
  // Waits for the status line's clock to tick and takes its bytes.
  void WaitTick();
  double MsSinceTick() const;
  // Resident memory of the program, in bytes.
  long Rss() const;

 private:
  ssize_t Read(char* buf, size_t size, int timeout_ms);

  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point start_, tick_;
  std::string seen_;
};

// Waits for kivo's first screen; false (and a line on stderr) when it never comes.
bool FirstScreen(PtyKivo& kivo, double* ms = nullptr);

}  // namespace kivo::bench
