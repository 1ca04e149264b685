// A display that shows the cell grid: the terminal, or nothing at all in tests.
#pragma once

#include <string>
#include <vector>

#include "pure/cell_grid.h"
#include "pure/terminal_handover.h"

namespace kivo {

struct CursorState {
  int row = 1, col = 1;  // 1-based screen position
  bool visible = false;
  bool block = false;    // full block (insert) rather than the lower half (overwrite)
  bool operator==(const CursorState&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;
  // Shows the grid and the cursor; sends only what changed since the last call.
  virtual void Present(const CellGrid& grid, const CursorState& cursor) = 0;
  // Number of colours the display offers: 0 (none), 8, 16 or more.
  virtual int ColourCount() const = 0;
};

// A console with no display; tests read the grid the program draws into. As
// a handover it counts how often the screen was left and redrawn.
class HeadlessConsole : public Console, public TerminalHandover {
 public:
  explicit HeadlessConsole(int colours = 16) : colours_(colours) {}
  void Present(const CellGrid& grid, const CursorState& cursor) override {
    ++presents_;
    last_ = grid;
    cursor_ = cursor;
    if (keep_frames_) frames_.push_back(grid);
  }
  int ColourCount() const override { return colours_; }
  void Leave() override {
    ++leaves_;
    left_ = true;
  }
  // Redraws every cell: the grid as last presented is shown again.
  void Return() override {
    ++repaints_;
    left_ = false;
  }
  void ClearScreen() override { ++clears_; }
  void WaitForKey(std::string_view prompt) override { prompts_.emplace_back(prompt); }
  // The prompts waited on outside the screen, in order.
  const std::vector<std::string>& prompts() const { return prompts_; }

  int presents() const { return presents_; }
  int leaves() const { return leaves_; }
  int repaints() const { return repaints_; }
  int clears() const { return clears_; }  // times the left screen was cleared for a program
  bool left() const { return left_; }
  const CellGrid& last() const { return last_; }
  const CursorState& cursor() const { return cursor_; }
  // Keeps every grid presented from now on.
  void KeepFrames() { keep_frames_ = true; }
  const std::vector<CellGrid>& frames() const { return frames_; }

 private:
  int colours_;
  int presents_ = 0;
  int leaves_ = 0, repaints_ = 0, clears_ = 0;
  bool left_ = false;
  std::vector<std::string> prompts_;
  CellGrid last_{25};
  CursorState cursor_;
  bool keep_frames_ = false;
  std::vector<CellGrid> frames_;
};

}  // namespace kivo
