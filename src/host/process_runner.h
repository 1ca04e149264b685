// Running external programs as argument vectors, never through a shell.
//
// A program given by a name without a slash is looked up on the PATH of the
// environment it runs with; a name with a slash is used as the path. The
// child runs in its own working directory, in its own process group, with
// every signal at its default and nothing blocked, and with no descriptor of
// kivo's but the three standard ones.
//
// With the terminal the screen is left first (TerminalHandover), the child's
// group is put in the foreground of the terminal, and kivo waits for it; a
// child that stops (SIGTSTP, SIGSTOP) is continued in the foreground, since
// there is no shell above it to return to. When it has exited the terminal
// is taken back and every cell is redrawn. A request to quit that comes
// while it runs (SIGTERM ...) waits until the child has ended: the child
// keeps the terminal until then and is never killed in the middle of its
// own screen. A hangup (SIGHUP) is passed on to the child's process group,
// as the terminal would pass it, and kivo ends once the child has.
//
// Without the terminal the child gets the null device as standard input and
// a session of its own, so it has no controlling terminal and can never wait
// on a question. A request to quit stops it (SIGTERM to its process group)
// and kivo ends without waiting for it to finish its work.
//
// A child asked to end that is still there after the grace time is killed
// (SIGKILL). Once kivo is asked to quit no further program starts.
//
// Whether a program started is told exactly: a name with a slash that is
// missing or not executable, a name not found on the PATH, and an exec that
// fails (no interpreter, not a program) all give started = false with the
// reason, while a program that ran gives its exit status, whatever it is.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/host_env.h"
#include "pure/terminal_handover.h"

namespace kivo {

// Where one of the child's standard streams goes.
enum class Stream {
  kTerminal,  // kivo's own (the terminal)
  kNull,      // the null device
  kCapture,   // a pipe read by kivo: the first kCapturedBytes come back in the result (output and error only)
};

// How much of a child's captured output is kept.
inline constexpr size_t kCapturedBytes = 16384;

struct ProcessSpec {
  std::vector<std::string> argv;  // the program (a name on PATH or a path) and its arguments
  std::filesystem::path cwd;      // host directory the child starts in
  Stream input = Stream::kNull;   // forced to kNull without the terminal
  Stream output = Stream::kTerminal;
  Stream error = Stream::kTerminal;
  bool terminal = false;          // the child gets the terminal (the screen is left meanwhile)
  std::string pause_prompt{};     // with the terminal: shown below the output and waited on before the screen comes back
  bool clear_screen = false;      // with the terminal: the screen is cleared and the cursor put at the top left first
  std::string intro{};            // with the terminal: a line written before the program starts
  // Changes to the environment the child gets beyond kivo's own: variables
  // removed, then variables set.
  std::vector<std::string> unset_env{};
  std::vector<std::pair<std::string, std::string>> set_env{};
};

struct ProcessResult {
  bool started = false;  // false when the program was not found or could not be started
  int exit_status = 0;   // exit code, or 128 + the signal that ended it
  std::string error;     // why it could not be started, in words
  std::string captured{};  // what the child wrote to its captured streams (the first kCapturedBytes)
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs the program and returns when it has exited.
  virtual ProcessResult Run(const ProcessSpec& spec) = 0;
};

class HostProcessRunner : public ProcessRunner {
 public:
  // handover may be null (no terminal: children with the terminal then
  // simply inherit kivo's standard streams, and nothing interrupts a wait).
  // env is the children's environment and gives the PATH programs are
  // looked up on. grace: how long a child asked to end may take.
  HostProcessRunner(TerminalHandover* handover, HostEnv env,
                    std::chrono::milliseconds grace = std::chrono::seconds(2));
  ProcessResult Run(const ProcessSpec& spec) override;

 private:
  // Waits until the child has exited, continuing it when it stops, acting
  // on requests to quit and reading its captured streams from capture_fd
  // (-1: none) into captured; returns its wait status.
  int Wait(const ProcessSpec& spec, pid_t pid, int tty, bool* asked_to_end, int capture_fd, std::string* captured);

  TerminalHandover* handover_;
  HostEnv env_;
  std::chrono::milliseconds grace_;
};

// Returns the path a program name stands for on the search path (a name with
// a slash stands for itself), or empty when no executable file is found.
std::filesystem::path FindProgram(const std::string& name, const std::string& search_path);

}  // namespace kivo
