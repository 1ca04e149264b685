// The text terminal as kivo's display and keyboard.
//
// Output goes through ncursesw: code page 437 cells become Unicode characters
// (in a locale whose character set is not UTF-8, the frames become the
// terminal's line-drawing characters and every other glyph its nearest
// ASCII, so no byte the terminal cannot show is sent), attributes become colours (see text_look.h), and each Present sends only
// the cells that changed. Input is read from standard input as raw bytes and
// decoded by KeyDecoder; the waits sleep in poll() and wake at once on a key,
// a resize or a request to quit.
//
// Size: the screen needs 80 x rows cells. A smaller terminal shows a notice
// with the size needed until it is enlarged; a larger one shows the screen at
// the top left and blanks the rest. A resize redraws from the last presented
// grid without the program's help. While the notice hides the screen no key
// reaches the program: keys are dropped, and F10 is a request to quit.
//
// Leaving: the destructor restores the terminal as it was found. SIGTERM,
// SIGHUP, SIGINT and the other signals that would end kivo make
// QuitRequested() true and end any wait, so the program leaves through its
// normal path; a crash restores the terminal modes, the cursor and the main
// screen before the program dies (terminal_signals.h).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "pure/console.h"
#include "pure/keys.h"
#include "pure/result.h"
#include "pure/terminal_handover.h"

namespace kivo {

class Terminal : public Console, public KeySource, public TerminalHandover {
 public:
  // Takes over the terminal on standard input and output for a screen of
  // 80 x rows. Fails, with the line kivo prints before it gives up, when
  // either is not a terminal or the terminal type cannot address the cursor.
  // Without colours the terminal is used as one that has none (NO_COLOR).
  static Result<std::unique_ptr<Terminal>> Open(int rows, bool colours = true);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows the grid and the cursor, sending only the cells that changed. A
  // grid with another row count than before sets the required size to it.
  void Present(const CellGrid& grid, const CursorState& cursor) override;
  // The terminal's colours: 0 without colours, else 8, 16, 256 ...
  int ColourCount() const override;

  std::optional<Key> Poll(std::chrono::milliseconds timeout) override;
  // Waits for a key; returns the zero key (ch 0, scan 0) once the program is
  // asked to quit.
  Key Wait() override;
  void Flush() override;
  // True after a request to quit (terminal_signals.h), after F10 while the
  // terminal is too small, or when the terminal is gone.
  bool QuitRequested() const override;

  // Sets the screen size the terminal must offer: 80 x rows.
  void SetRows(int rows);
  // Hands the terminal back to the shell's modes for an external program.
  void Suspend();
  // Takes the terminal back after Suspend and repaints everything.
  void Resume();
  // The handover to an external program: Suspend and Resume.
  void Leave() override { Suspend(); }
  void Return() override { Resume(); }
  void ClearScreen() override;
  void WaitForKey(std::string_view prompt) override;
  // The signal pipe: readable on a request to quit and when a child changes state.
  int WakeFd() const override;
  Interrupts TakeInterrupts() override;

 private:
  struct Impl;
  explicit Terminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kivo
