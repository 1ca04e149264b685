// The help box: a constant text fitted to the screen height, shown over the
// main screen with a bar that Up and Down move over its lines. It covers the
// keys of both panes and the command line, so it belongs to the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pure/keys.h"
#include "screen/main_screen.h"
#include "screen/scrolling_list.h"

namespace kivo {

// The built-in help text, ending in the end mark "-1".
extern const std::array<const char*, 21> kHelpText;

class HelpBox final : public ListRows {
 public:
  explicit HelpBox(MainScreen& main);

  // Loads the help text for the screen's rows: at most rows - 6 lines (and
  // 40); on 25-row screens the blank line is left out.
  void Load();
  // The lines loaded plus one: the box's inside ends on row line_count() + 2.
  int line_count() const { return static_cast<int>(lines_.size()) + 1; }
  // Line i, 1 to line_count() - 1; "" otherwise (line line_count() is the empty line after the last).
  const std::string& Line(int i) const;
  // The line under the bar.
  int bar_line() const { return bar_.entry; }

  // Puts the box over the main screen with the bar on line 2. When the box
  // is not yet up, the main screen is saved first so that closing it shows
  // the screen as it was; when it is up it is drawn anew.
  void Show(bool already_shown);
  // Up and Down move the bar, wrapping, over the key and option lines (the
  // heading, the blank line and the separator hold no bar); other keys
  // change nothing.
  void MoveBar(const Key& key);

  // ListRows: the lines of the box.
  int Count() const override { return static_cast<int>(lines_.size()); }
  void DrawRow(int line, int screen_row, bool bar) override;
  bool Selectable(int line) const override;

 private:
  MainScreen& main_;
  std::vector<std::string> lines_;  // line i at [i - 1]
  ListBar bar_;
  ScrollingList list_;
};

}  // namespace kivo
