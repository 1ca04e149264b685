#include "host/process_runner.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include "pure/result.h"

namespace kivo {
namespace {

constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// tcsetpgrp from a background process raises SIGTTOU unless it is ignored;
// kivo ignores it for just the call.
void SetForeground(int tty, pid_t group) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  while (tcsetpgrp(tty, group) != 0 && errno == EINTR) {
  }
  sigaction(SIGTTOU, &previous, nullptr);
}

// Whether a program given by its path can be tried, or why it cannot be started.
Result<void> Startable(const std::string& path) {
  const auto fail = [](int e) { return Failure(std::error_code(e, std::generic_category())); };
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return fail(EACCES);
  return {};
}

// Signals the child's process group (its own, with or without the
// terminal), or the child alone when the group is not there yet.
void SignalGroup(pid_t pid, int sig) {
  if (kill(-pid, sig) != 0) kill(pid, sig);
}

// The child's side between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const ProcessSpec& spec, int tty, const char* path, char* const* argv,
                             char* const* envp, int report_fd, int capture_fd) {
  auto fail = [report_fd](int stage) {
    const int report[2] = {stage, errno};
    [[maybe_unused]] ssize_t n = write(report_fd, report, sizeof report);
    _exit(127);
  };
  if (spec.terminal) {
    setpgid(0, 0);
    if (tty >= 0) {
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(tty, getpid());
    }
  } else {
    setsid();  // no controlling terminal: nothing to ask a question on
  }
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  const bool input_null = !spec.terminal || spec.input != Stream::kTerminal;
  const Stream streams[3] = {input_null ? Stream::kNull : Stream::kTerminal, spec.output, spec.error};
  for (int fd = 1; fd < 3; ++fd) {
    if (streams[fd] == Stream::kCapture && dup2(capture_fd, fd) < 0) fail(1);
  }
  for (int fd = 0; fd < 3; ++fd) {
    if (streams[fd] != Stream::kNull) continue;
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd < 0) fail(1);
    if (null_fd != fd) {
      if (dup2(null_fd, fd) < 0) fail(1);
      close(null_fd);
    }
  }
  // Whatever kivo has open beyond the standard streams stays behind.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (chdir(spec.cwd.c_str()) != 0) fail(2);
  execve(path, argv, envp);
  fail(3);
  _exit(127);
}

// Writes a line to the terminal (kivo's standard output) for the user to read.
void WriteLine(const std::string& text) {
  const std::string line = text + "\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Starts the child and returns its process id (-1 when it could not be
// made). A function of its own, so that nothing of the caller's frame is
// live across the vfork.
[[gnu::noinline]] pid_t SpawnChild(const ProcessSpec& spec, int tty, const char* path, char* const* argv,
                                   char* const* envp, int report_fd, int capture_fd) {
  const pid_t pid = vfork();
  if (pid == 0) {
    if (capture_fd >= 0) fcntl(capture_fd, F_SETFL, 0);  // the child's end blocks as a pipe should
    StartChild(spec, tty, path, argv, envp, report_fd, capture_fd);
  }
  return pid;
}

}  // namespace

std::filesystem::path FindProgram(const std::string& name, const std::string& search_path) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? std::filesystem::path(name) : std::filesystem::path();
  size_t start = 0;
  for (;;) {
    const size_t end = search_path.find(':', start);
    std::string candidate = search_path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (candidate.empty()) candidate.push_back('.');  // an empty PATH entry is the working directory
    candidate.push_back('/');
    candidate.append(name);
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

HostProcessRunner::HostProcessRunner(TerminalHandover* handover, HostEnv env, std::chrono::milliseconds grace)
    : handover_(handover), env_(std::move(env)), grace_(grace) {}

ProcessResult HostProcessRunner::Run(const ProcessSpec& spec) {
  ProcessResult result;
  if (spec.argv.empty() || spec.argv[0].empty()) {
    result.error = "no program named";
    return result;
  }
  if (handover_ && handover_->TakeInterrupts().quit) {
    result.error = "kivo is ending: " + spec.argv[0] + " was not started";
    return result;
  }
  std::string path;
  if (spec.argv[0].find('/') != std::string::npos) {
    // A path is used as it is; why it cannot run is told without leaving the screen.
    if (const Result<void> startable = Startable(spec.argv[0]); !startable) {
      result.error = "cannot start " + spec.argv[0] + ": " + startable.failure().why();
      return result;
    }
    path = spec.argv[0];
  } else {
    path = FindProgram(spec.argv[0], env_.Get("PATH").value_or(kDefaultPath)).string();
    if (path.empty()) {
      result.error = "cannot find the program " + spec.argv[0];
      return result;
    }
  }

  // Everything the child needs is built before the fork.
  std::vector<char*> argv;
  for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::map<std::string, std::string> vars = env_.vars();
  for (const auto& name : spec.unset_env) vars.erase(name);
  for (const auto& [name, value] : spec.set_env) vars[name] = value;
  std::vector<std::string> env_text;
  for (const auto& [name, value] : vars) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The terminal is handed over only when kivo holds its foreground.
  const int tty = (spec.terminal && isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp()) ? STDIN_FILENO : -1;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.error = std::string("cannot start ") + spec.argv[0] + ": " + std::strerror(errno);
    return result;
  }
  // The captured streams share one pipe, read as the child writes it.
  const bool capture = spec.output == Stream::kCapture || spec.error == Stream::kCapture;
  int captured[2] = {-1, -1};
  if (capture && pipe2(captured, O_CLOEXEC | O_NONBLOCK) != 0) {
    result.error = std::string("cannot start ") + spec.argv[0] + ": " + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return result;
  }
  if (spec.terminal && handover_) {
    handover_->Leave();
    if (spec.clear_screen) handover_->ClearScreen();
  }
  if (spec.terminal && !spec.intro.empty()) WriteLine(spec.intro);

  // No signal reaches the child before it has put every handler back to
  // the default: kivo's own handlers must never run in it. The child shares
  // kivo's memory until it execs (vfork: no copy of a large process's page
  // tables for every program run) and so calls nothing but system calls.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = SpawnChild(spec, tty, path.c_str(), argv.data(), envp.data(), report[1], captured[1]);
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (captured[1] >= 0) close(captured[1]);
  if (pid < 0) {
    if (captured[0] >= 0) close(captured[0]);
    close(report[0]);
    result.error = std::string("cannot start ") + spec.argv[0] + ": " + std::strerror(fork_error);
    if (spec.terminal && handover_) handover_->Return();
    return result;
  }
  if (spec.terminal) {
    setpgid(pid, pid);  // both sides set it, so neither waits on the other
    if (tty >= 0) SetForeground(tty, pid);
  }

  // The report pipe closes at exec; a report before that says what failed.
  int failure[2] = {0, 0};
  ssize_t got;
  while ((got = read(report[0], failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);

  bool asked_to_end = false;
  const int status = Wait(spec, pid, tty, &asked_to_end, captured[0], &result.captured);
  if (captured[0] >= 0) close(captured[0]);
  if (tty >= 0) SetForeground(tty, getpgrp());
  if (spec.terminal && handover_) {
    // A prompt nobody is there to answer is not shown.
    if (!spec.pause_prompt.empty() && !asked_to_end && !handover_->TakeInterrupts().quit)
      handover_->WaitForKey(spec.pause_prompt);
    handover_->Return();
  }

  if (got == static_cast<ssize_t>(sizeof failure)) {
    const char* what = failure[0] == 1 ? "cannot open the null device for "
                       : failure[0] == 2 ? "cannot enter the directory for "
                                         : "cannot start ";
    result.error = std::string(what) + spec.argv[0] + ": " + std::strerror(failure[1]);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
  return result;
}

int HostProcessRunner::Wait(const ProcessSpec& spec, pid_t pid, int tty, bool* asked_to_end, int capture_fd,
                            std::string* captured) {
  const int wake = handover_ ? handover_->WakeFd() : -1;
  // Reads what the child wrote so far; false at the pipe's end. Beyond
  // kCapturedBytes it is read and dropped, so the child never blocks on it.
  auto read_captured = [&]() {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(capture_fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (n == 0) return false;
      const size_t room = kCapturedBytes - std::min(kCapturedBytes, captured->size());
      captured->append(buf, std::min(room, static_cast<size_t>(n)));
    }
  };
  using Clock = std::chrono::steady_clock;
  Clock::time_point asked_at{};
  bool killed = false;
  int status = 0;
  for (;;) {
    // The requests are taken before the child is looked at: a signal that
    // comes after this makes the wake descriptor readable again.
    const Interrupts interrupts = wake >= 0 ? handover_->TakeInterrupts() : Interrupts{};
    if (capture_fd >= 0 && !read_captured()) capture_fd = -1;  // its end: nothing more to read
    const pid_t w = waitpid(pid, &status, (wake >= 0 || capture_fd >= 0 ? WNOHANG : 0) | WUNTRACED);
    if (w < 0) {
      if (errno == EINTR) continue;
      return status;  // no child to wait for
    }
    if (w == pid) {
      if (!WIFSTOPPED(status)) {
        if (capture_fd >= 0) read_captured();  // what it wrote last
        return status;
      }
      // A stopped child has no shell to go back to: it goes on in the foreground.
      if (tty >= 0) SetForeground(tty, pid);
      SignalGroup(pid, SIGCONT);
      continue;
    }
    // Without the terminal a request to quit stops the child; with it, only
    // a hangup does, since the program itself holds the terminal that hung up.
    const auto now = Clock::now();
    if (!*asked_to_end && (spec.terminal ? interrupts.hangup : interrupts.quit)) {
      SignalGroup(pid, spec.terminal ? SIGHUP : SIGTERM);
      SignalGroup(pid, SIGCONT);  // a stopped child must run to act on it
      *asked_to_end = true;
      asked_at = now;
    } else if (*asked_to_end && !killed && now - asked_at >= grace_) {
      SignalGroup(pid, SIGKILL);
      killed = true;
    }
    int timeout = -1;
    if (*asked_to_end && !killed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(asked_at + grace_ - now);
      timeout = static_cast<int>(std::max<long long>(left.count(), 0)) + 1;
    }
    // A grandchild may hold the captured pipe after the child has gone: the
    // child is looked at again now and then all the same.
    if (capture_fd >= 0 && (timeout < 0 || timeout > 50)) timeout = 50;
    pollfd p[2] = {{wake, POLLIN, 0}, {capture_fd, POLLIN, 0}};
    poll(p, 2, timeout);
  }
}

}  // namespace kivo
