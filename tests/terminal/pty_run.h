// A pseudo-terminal for the terminal tests: a child process owns the
// terminal side, the test reads every byte it writes and types at it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace kivo::testing {

// The child's side: reports steps to the test and waits for its go-ahead.
class Child {
 public:
  Child(int report_fd, int go_fd) : report_(report_fd), go_(go_fd) {}
  // Tells the test that a step is done (with a short note) and waits until
  // the test lets it go on.
  void Step(const std::string& note = {}) {
    const std::string msg = note + "\n";
    if (write(report_, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) _exit(3);
    char c;
    ssize_t n;
    while ((n = read(go_, &c, 1)) < 0 && errno == EINTR) {
    }
    if (n != 1) _exit(4);
  }

 private:
  int report_, go_;
};

// Runs body in a child process whose standard input and output are a fresh
// pseudo-terminal of the given size, with TERM set and a UTF-8 locale.
class PtyRun {
 public:
  PtyRun(const char* term, int cols, int rows, const std::function<void(Child&)>& body) {
    int report[2], go[2];
    if (pipe(report) != 0 || pipe(go) != 0) std::abort();
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    signal(SIGPIPE, SIG_IGN);  // a child that died early fails the test, not the runner
    std::fflush(nullptr);  // the child must not write the test's buffered output again
    // The modes are read before the child runs: it sets its own at once.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) std::abort();
    tcgetattr(slave, &before_);
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave) != 0) _exit(5);
      close(report[0]);
      close(go[1]);
      setenv("TERM", term, 1);
      // A UTF-8 locale, whatever the test runs in: the terminal writes cells as
      // UTF-8 only then (tests/tmux/locale_test.sh covers the other case).
      setenv("LC_ALL", "C.UTF-8", 1);
      Child child(report[1], go[0]);
      body(child);
      _exit(0);
    }
    close(slave);
    close(report[1]);
    close(go[0]);
    report_ = report[0];
    go_ = go[1];
  }
  ~PtyRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(report_);
    close(go_);
  }

  // Collects what the child writes to the terminal until its next step
  // report; returns the note of that step in *note.
  std::string UntilStep(std::string* note = nullptr) {
    std::string out, line;
    for (;;) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      if (poll(fds, 2, 5000) <= 0) {
        ADD_FAILURE() << "the child reports no step; output so far: " << out;
        return out;
      }
      if (fds[0].revents & POLLIN) ReadMaster(out);
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        char c;
        if (read(report_, &c, 1) != 1) {
          ADD_FAILURE() << "the child ended early";
          return out;
        }
        if (c != '\n') {
          line += c;
          continue;
        }
        // Everything written before the report is in the terminal by now.
        while (poll(fds, 1, 20) > 0 && (fds[0].revents & POLLIN)) ReadMaster(out);
        if (note) *note = line;
        return out;
      }
    }
  }
  void Go() { ASSERT_EQ(write(go_, "g", 1), 1); }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Lets the child finish and returns what it wrote after its last step.
  // Without `status` the child must exit normally.
  std::string Finish(int* status_out = nullptr) {
    Go();
    std::string out;
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, 2000) > 0) {
      if (!ReadMaster(out)) break;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (status_out) *status_out = status;
    else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return out;
  }
  // Whether the terminal modes are those the child started with.
  bool ModesRestored() const {
    termios now{};
    tcgetattr(master_, &now);
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag && now.c_lflag == before_.c_lflag &&
           now.c_cflag == before_.c_cflag;
  }

 private:
  bool ReadMaster(std::string& out) {
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1, report_ = -1, go_ = -1;
  termios before_{};
};

}  // namespace kivo::testing
