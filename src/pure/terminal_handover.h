// Handing the terminal to an external program and taking it back.
#pragma once

#include <string_view>

namespace kivo {

// Requests from outside that came while a program ran.
struct Interrupts {
  bool quit = false;    // kivo is asked to end (SIGTERM, SIGHUP, a lost terminal ...)
  bool hangup = false;  // the request was a hangup (SIGHUP)
};

class TerminalHandover {
 public:
  virtual ~TerminalHandover() = default;
  // Gives the terminal the modes and the screen it had before kivo took it.
  virtual void Leave() = 0;
  // Takes the terminal back after Leave and redraws every cell of the screen.
  virtual void Return() = 0;
  // While the terminal is left: clears it and puts the cursor at the top
  // left, so a program's output starts on an empty screen.
  virtual void ClearScreen() = 0;
  // While the terminal is left: writes prompt on a line of its own below
  // what the program left on the screen and waits for one key (or a request
  // to quit), so the user can read the program's output first.
  virtual void WaitForKey(std::string_view prompt) = 0;

  // A descriptor that becomes readable when a child process changes state
  // or a request to quit comes, so a wait for a program can also notice the
  // request; -1 when there is none (then nothing interrupts such a wait).
  virtual int WakeFd() const { return -1; }
  // Empties WakeFd and returns the requests that came so far (a request,
  // once come, stays).
  virtual Interrupts TakeInterrupts() { return {}; }
};

}  // namespace kivo
