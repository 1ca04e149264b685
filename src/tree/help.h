// The help box: a constant text fitted to the screen height, shown over the
// main screen with a bar that Up and Down move over its lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/main_screen.h"

namespace kivo {

// The built-in help text, ending in the end mark "-1".
extern const std::array<const char*, 21> kHelpText;

struct HelpText {
  std::vector<std::string> help_lines;     // lines 1 to help_line_count - 1, line i at [i - 1]
  int help_line_count = 1;                  // lines loaded plus one
  int help_bar_line = 1;                    // 1 right after ShowHelp (bar on line 2), then 2 to help_line_count - 1

  // Line i, "" out of range.
  const std::string& Line(int i) const;
};

// Loads the help text for a screen of the given rows: at most rows - 6
// lines (and 40); on 25-row screens the blank line is left out.
void LoadHelpText(HelpText& help, int screen_rows);

// Puts the help box over the main screen with the bar on line 2. When the
// box is not yet up, the main screen is saved first so that closing it
// shows the screen as it was; when it is up it is drawn anew.
void ShowHelp(MainScreen& main, HelpText& help, bool already_shown);

// Moves the help bar for Up and Down, wrapping, over the blank line and the
// separator; other keys change nothing.
void MoveHelpBar(MainScreen& main, HelpText& help, uint8_t scan_code);

}  // namespace kivo
