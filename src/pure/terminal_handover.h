// Handing the terminal to an external program and taking it back.
#pragma once

#include <string_view>

namespace kivo {

class TerminalHandover {
 public:
  virtual ~TerminalHandover() = default;
  // Gives the terminal the modes and the screen it had before kivo took it.
  virtual void Leave() = 0;
  // Takes the terminal back after Leave and redraws every cell of the screen.
  virtual void Return() = 0;
  // While the terminal is left: writes prompt on a line of its own below
  // what the program left on the screen and waits for one key (or a request
  // to quit), so the user can read the program's output first.
  virtual void WaitForKey(std::string_view prompt) = 0;
};

}  // namespace kivo
