#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/temp_files.h"

namespace kivo {
namespace {

// A signal handler has no object to reach, so the state it touches lives
// here; TerminalSignals allows one instance at a time.
int g_read_fd = -1;
int g_write_fd = -1;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_quit = 0;
volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_child_in_foreground = 0;
volatile sig_atomic_t g_crash_ready = 0;
termios g_modes;
std::array<char, 256> g_restore_bytes;
size_t g_restore_len = 0;

// The signals whose default ends the process, by what kivo does with them
// (the real-time ones, numbered at run time, are requests to quit too).
constexpr std::array kQuitSignals = {SIGTERM, SIGHUP,    SIGINT,  SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE,
                                     SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGXCPU};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
constexpr int kMaxSignal = 65;
std::array<struct sigaction, kMaxSignal> g_previous;
std::array<bool, kMaxSignal> g_installed{};  // handlers to put back

void Notify(char c) {
  const int saved = errno;
  if (g_write_fd >= 0) {
    [[maybe_unused]] ssize_t n = write(g_write_fd, &c, 1);  // a full pipe already wakes the wait
  }
  errno = saved;
}

void OnQuit(int sig) {
  if (sig == SIGINT && g_child_in_foreground) return;
  if (sig == SIGHUP) g_hangup = 1;
  g_quit = 1;
  Notify('q');
}

// A child stopped, continued or ended: a wait for it wakes.
void OnChild(int) { Notify('c'); }

void OnResize(int) {
  g_resized = 1;
  Notify('w');
}

void OnCrash(int sig, siginfo_t* info, void*) {
  if (g_crash_ready) {
    g_crash_ready = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
    size_t done = 0;
    while (done < g_restore_len) {
      const ssize_t n = write(STDOUT_FILENO, g_restore_bytes.data() + done, g_restore_len - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  RemoveTemporaryPathsNow();
  // Hand the signal to whoever had it before (the default: die, or a
  // sanitizer's report). A fault recurs when the handler returns; a signal
  // that was sent is sent again and arrives once this handler is done.
  sigaction(sig, &g_previous[static_cast<size_t>(sig)], nullptr);
  // SIGTRAP and SIGSYS do not recur: execution would go on after the trap.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT || sig == SIGQUIT || sig == SIGTRAP || sig == SIGSYS)
    raise(sig);
}

// Whether the signal was ignored when kivo started (nohup, a background
// job): such a signal stays ignored, as it would by default.
bool IgnoredAtStart(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

void InstallHandler(int sig, const struct sigaction& sa) {
  if (sig <= 0 || sig >= kMaxSignal) return;
  if (sigaction(sig, &sa, &g_previous[static_cast<size_t>(sig)]) == 0) g_installed[static_cast<size_t>(sig)] = true;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  // Other blocking calls carry on; poll() still returns at once, restart or not.
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  InstallHandler(sig, sa);
}

void HandleUnlessIgnored(int sig, void (*handler)(int)) {
  if (!IgnoredAtStart(sig)) Handle(sig, handler);
}

}  // namespace

Result<std::unique_ptr<TerminalSignals>> TerminalSignals::Install() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    const int e = errno;
    return Failure(std::error_code(e, std::generic_category()),
                   std::string("cannot make a signal pipe: ") + std::strerror(e));
  }
  g_read_fd = fds[0];
  g_write_fd = fds[1];
  g_resized = 0;
  g_quit = 0;
  g_hangup = 0;
  g_child_in_foreground = 0;
  g_crash_ready = 0;
  g_installed.fill(false);
  for (int sig : kQuitSignals) HandleUnlessIgnored(sig, OnQuit);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) HandleUnlessIgnored(sig, OnQuit);
  Handle(SIGWINCH, OnResize);
  // Always handled: an ignored SIGCHLD would reap the children before kivo
  // learns how they ended.
  Handle(SIGCHLD, OnChild);
  Handle(SIGXFSZ, SIG_IGN);
  for (int sig : kCrashSignals) {
    if (IgnoredAtStart(sig)) continue;
    struct sigaction sa {};
    sa.sa_sigaction = OnCrash;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    InstallHandler(sig, sa);
  }
  return std::unique_ptr<TerminalSignals>(new TerminalSignals());
}

TerminalSignals::~TerminalSignals() {
  g_crash_ready = 0;
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (g_installed[static_cast<size_t>(sig)]) sigaction(sig, &g_previous[static_cast<size_t>(sig)], nullptr);
  }
  g_installed.fill(false);
  const int w = g_write_fd;
  g_write_fd = -1;
  close(w);
  close(g_read_fd);
  g_read_fd = -1;
}

int TerminalSignals::fd() const { return g_read_fd; }

TerminalSignals::Events TerminalSignals::Take() {
  std::array<char, 64> buf;
  while (read(g_read_fd, buf.data(), buf.size()) > 0) {
  }
  Events e;
  if (g_resized) {
    g_resized = 0;
    e.resized = true;
  }
  e.quit = g_quit != 0;  // stays set: a request to quit is never taken back
  e.hangup = g_hangup != 0;
  return e;
}

void TerminalSignals::SetCrashRestore(const termios& modes, std::string_view bytes) {
  g_crash_ready = 0;
  g_modes = modes;
  g_restore_len = std::min(bytes.size(), g_restore_bytes.size());
  std::memcpy(g_restore_bytes.data(), bytes.data(), g_restore_len);
  g_crash_ready = 1;
}

void TerminalSignals::SetChildInForeground(bool child) { g_child_in_foreground = child ? 1 : 0; }

}  // namespace kivo
