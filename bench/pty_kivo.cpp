/*
 * Runs a program on a pseudo-terminal and times what it writes. Time counts from start_, set just
 * before the fork and again by each send, so a wait measures from the latest keys. WaitFor gathers
 * output in seen_, while the Settle calls only count bytes and discard them, so a mark they have
 * consumed can't be found by a later WaitFor.
 */
#include "pty_kivo.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>

namespace kivo::bench {
namespace {

double MsSince(PtyKivo::Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(PtyKivo::Clock::now() - t).count();
}

}  // namespace

PtyKivo::PtyKivo(const std::string& binary, const std::filesystem::path& drive, const std::filesystem::path& home,
                 const std::vector<std::string>& args) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  start_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    ::setenv("KIVO_DRIVE_C", drive.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("KIVO_OPTIONS");
    ::unsetenv("XDG_CACHE_HOME");
    if (::chdir(drive.c_str()) != 0) ::_exit(126);
    const char* chosen = std::getenv("KIVO_BENCH_BINARY");
    const std::string program = chosen && *chosen ? chosen : binary;
    // The pointers borrow from program and args, which stay alive until execv replaces the process
    // image; execv needs the closing null.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
}

PtyKivo::~PtyKivo() {
  ::kill(pid_, SIGTERM);
  char buf[4096];
  // Draining the output lets a program blocked on a full terminal finish writing and exit;
  // otherwise waitpid could wait forever.
  while (Read(buf, sizeof buf, 2000) > 0) {
  }
  ::close(master_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

double PtyKivo::WaitFor(std::string_view mark, int timeout_ms) {
  char buf[65536];
  // Searching all the gathered output finds a mark split across two reads. The timeout applies to
  // each read, not to the whole wait.
  while (seen_.find(mark) == std::string::npos) {
    const ssize_t n = Read(buf, sizeof buf, timeout_ms);
    if (n <= 0) return -1;
    seen_.append(buf, static_cast<size_t>(n));
  }
  return MsSince(start_);
}

void PtyKivo::Send(std::string_view keys) {
  seen_.clear();
  start_ = Clock::now();
  if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
}

void PtyKivo::SendMany(std::string_view keys) {
  char buf[65536];
  while (!keys.empty()) {
    pollfd p[2] = {{master_, POLLIN, 0}, {master_, POLLOUT, 0}};
    if (::poll(p, 2, 10'000) <= 0) std::abort();
    // Output is emptied on each round, so the program doesn't block on writing and stop taking
    // keys.
    if (p[0].revents & POLLIN) (void)::read(master_, buf, sizeof buf);
    if (p[1].revents & POLLOUT) {
      // A little at a time: the terminal's input queue is small.
      const ssize_t n = ::write(master_, keys.data(), std::min<size_t>(keys.size(), 512));
      if (n < 0) std::abort();
      keys.remove_prefix(static_cast<size_t>(n));
    }
  }
  seen_.clear();
  start_ = Clock::now();
}

PtyKivo::Burst PtyKivo::Settle(int quiet_ms) {
  Burst burst;
  char buf[65536];
  for (;;) {
    const ssize_t n = Read(buf, sizeof buf, quiet_ms);
    if (n <= 0) return burst;
    burst.bytes += static_cast<size_t>(n);
    // Stamped at each read, so the final quiet wait isn't part of the result.
    burst.ms = MsSince(start_);
  }
}

PtyKivo::Burst PtyKivo::SettleAfter(const std::function<bool()>& over, int quiet_ms, size_t small, int apart_ms) {
  Burst burst, before_last;
  size_t last_bytes = 0;
  char buf[65536];
  for (;;) {
    const ssize_t n = Read(buf, sizeof buf, quiet_ms);
    if (n <= 0) {
      if (!over || over()) break;
      continue;
    }
    before_last = burst;
    burst.bytes += static_cast<size_t>(n);
    last_bytes = static_cast<size_t>(n);
    burst.ms = MsSince(start_);
  }
  // With small 64 and apart_ms 100, a last read of 30 bytes at 1400 ms after output at 900 ms is
  // dropped and the 900 ms burst returned. If that was the sole read, the burst is empty.
  if (last_bytes > 0 && last_bytes < small && burst.ms - before_last.ms >= apart_ms) return before_last;
  return burst;
}

void PtyKivo::WaitTick() {
  Send("");
  char buf[65536];
  // On silence tick_ keeps its earlier value.
  if (Read(buf, sizeof buf, 1500) <= 0) return;
  Settle(5);
  tick_ = Clock::now();
}

double PtyKivo::MsSinceTick() const { return MsSince(tick_); }

long PtyKivo::Rss() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel reports kB: 2048 becomes 2097152 bytes.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;
  }
  return -1;
}

ssize_t PtyKivo::Read(char* buf, size_t size, int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  // Timeout and poll failure both give 0, which callers treat as no more output.
  if (::poll(&p, 1, timeout_ms) <= 0) return 0;
  return ::read(master_, buf, size);
}

bool FirstScreen(PtyKivo& kivo, double* ms) {
  const double t = kivo.WaitFor(kLastRowMark);
  if (ms) *ms = t;
  if (t < 0) std::fprintf(stderr, "kivo showed no first screen\n");
  return t >= 0;
}

}  // namespace kivo::bench
