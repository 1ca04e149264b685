// pty_relay [--mark TEXT] LOG PIDFILE PROGRAM [ARGS...]
//
// Runs PROGRAM on a pseudo-terminal of the same size as the relay's own
// terminal and passes bytes both ways unchanged, so the program behaves as if
// it ran in the relay's terminal (a tmux pane in terminal_bench.sh). Every
// read is logged with its time so the bench can tell what the program wrote
// and when:
//   O <microseconds since the program was started> <bytes written by the program>
//   I <microseconds> <bytes typed at it>
//   M <microseconds>   the first output that completes TEXT (with --mark)
// PIDFILE receives the program's process id.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool WriteAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    const ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mark;
  if (argc > 2 && std::strcmp(argv[1], "--mark") == 0) {
    mark = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: pty_relay [--mark TEXT] LOG PIDFILE PROGRAM [ARGS...]\n");
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0) {
    ws.ws_row = 25;
    ws.ws_col = 80;
  }
  termios outer{};
  const bool have_outer = tcgetattr(STDIN_FILENO, &outer) == 0;

  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    std::perror(argv[3]);
    _exit(127);
  }
  if (std::FILE* pf = std::fopen(argv[2], "w")) {
    std::fprintf(pf, "%d\n", static_cast<int>(pid));
    std::fclose(pf);
  }
  if (have_outer) {
    termios raw = outer;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  auto micros = [&] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  };

  std::array<char, 65536> buf;
  bool input_open = true;
  std::string tail;  // the last output bytes, to find the mark across reads
  for (;;) {
    std::array<pollfd, 2> fds = {pollfd{master, POLLIN, 0}, pollfd{STDIN_FILENO, static_cast<short>(input_open ? POLLIN : 0), 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(master, buf.data(), buf.size());
      if (n <= 0) break;  // the program has ended (EIO)
      const long long now = micros();
      std::fprintf(log, "O %lld %zd\n", now, n);
      if (!mark.empty()) {
        tail.append(buf.data(), static_cast<size_t>(n));
        if (tail.find(mark) != std::string::npos) {
          std::fprintf(log, "M %lld\n", now);
          mark.clear();
        } else if (tail.size() > mark.size()) {
          tail.erase(0, tail.size() - mark.size());
        }
      }
      std::fflush(log);
      if (!WriteAll(STDOUT_FILENO, buf.data(), static_cast<size_t>(n))) break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
      if (n <= 0) {
        input_open = false;
        continue;
      }
      std::fprintf(log, "I %lld %zd\n", static_cast<long long>(micros()), n);
      std::fflush(log);
      WriteAll(master, buf.data(), static_cast<size_t>(n));
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (have_outer) tcsetattr(STDIN_FILENO, TCSANOW, &outer);
  std::fclose(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
