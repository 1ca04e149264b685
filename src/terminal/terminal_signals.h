// The signals the terminal acts on. Resizes, requests to quit and children
// that change state become bytes on a pipe that the waits watch, so a wait
// wakes at once; a crash puts the terminal back as far as a signal handler
// can, and removes kivo's temporary files, before the program dies.
//
// Every signal whose default would end kivo on the spot is one of these:
// - a request to quit: SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM,
//   SIGPIPE, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU and the
//   real-time signals; kivo then leaves through its normal path, which puts
//   the terminal back and removes its temporary files;
// - a crash: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP,
//   SIGSYS; the terminal is restored and the temporary files removed in the
//   handler, then the signal takes its course (a core dump, or a sanitizer's
//   report);
// - SIGXFSZ is ignored: a write beyond the file-size limit then fails with
//   EFBIG, a write error like any other.
// A request to quit or a crash signal that was ignored when kivo started
// (nohup, a background job) stays ignored. SIGCHLD only wakes the waits.
// Only SIGKILL (and SIGSTOP, which does not end it) cannot be caught.
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <string_view>

#include "pure/result.h"

namespace kivo {

class TerminalSignals {
 public:
  struct Events {
    bool resized = false;  // SIGWINCH came
    bool quit = false;     // a request to quit came (stays set)
    bool hangup = false;   // SIGHUP came (stays set)
  };

  // Installs the handlers; at most one instance lives at a time. Fails when
  // the pipe cannot be made.
  static Result<std::unique_ptr<TerminalSignals>> Install();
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
