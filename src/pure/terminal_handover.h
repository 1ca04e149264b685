// Handing the terminal to an external program and taking it back.
#pragma once

namespace kivo {

class TerminalHandover {
 public:
  virtual ~TerminalHandover() = default;
  // Gives the terminal the modes and the screen it had before kivo took it.
  virtual void Leave() = 0;
  // Takes the terminal back after Leave and redraws every cell of the screen.
  virtual void Return() = 0;
};

}  // namespace kivo
