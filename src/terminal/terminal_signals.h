// The signals the terminal acts on. Resizes and requests to quit become bytes
// on a pipe that the input wait watches, so a wait wakes at once; a crash puts
// the terminal back as far as a signal handler can before the program dies.
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <string_view>

namespace kivo {

class TerminalSignals {
 public:
  struct Events {
    bool resized = false;  // SIGWINCH came
    bool quit = false;     // SIGTERM, SIGHUP or SIGINT came
  };

  // Installs the handlers; at most one instance lives at a time. Returns
  // nothing, with the reason in *error, when the pipe cannot be made.
  static std::unique_ptr<TerminalSignals> Install(std::string* error);
  // Puts back the handlers found at Install.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // The read end of the pipe; readable when events wait.
  int fd() const;
  // Empties the pipe and returns what came since the last call.
  Events Take();
  // Sets the terminal modes a crash restores and the bytes it writes to
  // standard output (leave the alternate screen, show the cursor ...).
  void SetCrashRestore(const termios& modes, std::string_view bytes);
  // While true, SIGINT is left to the program in the foreground (an external
  // program run from kivo) instead of ending kivo.
  void SetChildInForeground(bool child);

 private:
  TerminalSignals() = default;
};

}  // namespace kivo
