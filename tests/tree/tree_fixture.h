// A main screen on the headless console with its frames drawn, and a tree state.
#pragma once

#include <initializer_list>
#include <string>

#include "app/kivo.h"
#include "screen/main_screen.h"
#include "tree/tree_state.h"
#include "tree/tree_window.h"

namespace kivo::testing {

struct TreeScreen {
  explicit TreeScreen(int rows = 25)
      : console(16), screen(console, rows), scheme(MakeColourScheme(true, 1)), main(screen, scheme, BuildTitleRows()) {
    main.DrawTreePane();
    main.DrawOutputPane();
    main.DrawFilesPane();
    main.SaveScreen(MainScreen::kBlankFiles);
    main.ShowPaneFocus();
  }

  // Fills the tree with the paths (drives taken from them in order) and shows it as start-up does.
  void Show(std::initializer_list<std::string> paths) {
    std::string drives;
    for (const std::string& p : paths) {
      state.dirs.Append(p);
      if (drives.find(p[0]) == std::string::npos) drives += p[0];
    }
    state.drives = DriveList::FromTail("+" + drives, 'C');
    window.ShowNewTree();
  }
  void Down() { window.StepDown(); }
  void Up() { window.StepUp(); }

  // The tree pane's text area, one line per pane row.
  std::string Pane() const { return screen.grid().Dump({4, 3, screen.rows() - 10, 57}); }
  std::string PathLine() const { return screen.grid().Text(screen.rows() - 7, 3, 55); }

  HeadlessConsole console;
  Screen screen;
  ColourScheme scheme;
  MainScreen main;
  TreeState state;
  TreeWindow window{main, state};
};

// Returns lines joined with '\n' after each, padded to width: the form of a grid dump.
inline std::string Lines(std::initializer_list<std::string> lines, size_t width = 55) {
  std::string out;
  for (std::string line : lines) {
    line.resize(width, ' ');
    out += line + "\n";
  }
  return out;
}

}  // namespace kivo::testing
