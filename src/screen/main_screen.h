// The fixed parts of the main screen: title rows, the three pane frames, the
// banner, the focus mark, the dialog and help boxes, and the saved copies of
// screen areas (slots) that put the main screen back after an overlay.
//
// Rows for ScreenRows SR: tree pane inside 4..SR-10, output path pane inside
// SR-7..SR-2, Files pane inside 4..SR-2 (columns 60-79), status line SR.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "screen/colour_scheme.h"
#include "screen/layout.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace kivo {

// The three banner lines of the output path pane, 55 characters each.
extern const std::array<std::string, 3> kBannerLines;

class MainScreen {
 public:
  // Slot 1: the main screen without the status line; slot 2: a second copy
  // of the same area; slot 4: the blank inside of the Files list.
  enum Slot { kMain = 1, kSecond = 2, kBlankFiles = 4 };

  MainScreen(Screen& screen, const ColourScheme& scheme, std::array<std::string, 2> title_rows)
      : screen_(screen), scheme_(scheme), title_rows_(std::move(title_rows)) {}

  Screen& screen() { return screen_; }
  const ColourScheme& scheme() const { return scheme_; }
  int rows() const { return screen_.rows(); }
  ScreenLayout layout() const { return ScreenLayout{rows()}; }

  // Prints the two title rows and draws the tree pane frame.
  void DrawTreePane();
  // Draws the output path pane and its banner lines.
  void DrawOutputPane();
  void DrawFilesPane();
  // Moves the focus mark to the other pane's title, saves the main screen and
  // parks the cursor. The caller resets the Files selection.
  void ShowPaneFocus();
  // True while the focus mark is on the Files pane.
  bool FocusOnFiles() const { return focus_on_files_; }

  // The centred box for prompts and confirmations (inside rows 8-13, columns 25-56).
  void DrawDialogBox();
  // The help box: inside rows 4 to lines + 2, columns 16 to 76, with its shadow.
  void DrawHelpBox(int lines);
  // The look of the pane frames, and of the dialog and help boxes.
  FrameLook PaneLook() const;
  FrameLook BoxLook() const;

  void SaveScreen(Slot slot);
  void RestoreScreen(Slot slot);
  void SaveMainScreen() { SaveScreen(kMain); }
  void RestoreMainScreen() { RestoreScreen(kMain); }

 private:
  Rect AreaOf(Slot slot) const;
  std::vector<Cell>& StorageOf(Slot slot);

  Screen& screen_;
  const ColourScheme& scheme_;
  std::array<std::string, 2> title_rows_;
  bool focus_on_files_ = true;  // so that the first ShowPaneFocus marks the tree pane
  std::vector<Cell> main_slot_, second_slot_, blank_files_slot_;
};

}  // namespace kivo
