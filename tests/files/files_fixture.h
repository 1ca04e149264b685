// A Files window on a headless screen over a temporary drive C:.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "files/files_window.h"
#include "files/load_file_list.h"
#include "host/dos_fs.h"
#include "screen/main_screen.h"
#include "support/test_support.h"

namespace kivo::testing {

class FilesFixture {
 public:
  explicit FilesFixture(int rows = 25, Console* console = nullptr)
      : screen(console ? *console : headless, rows), main(screen, scheme, {"", ""}) {
    main.DrawFilesPane();
    main.SaveScreen(MainScreen::kBlankFiles);
    main.SaveMainScreen();
  }

  // Creates the files, given by host name, in the root of C:.
  void Files(std::initializer_list<std::string> names) const {
    for (const auto& n : names) drive.WriteFile(n);
  }
  // Creates count files F0000001.DAT, F0000002.DAT, ...
  void NumberedFiles(int count) const {
    for (int i = 1; i <= count; ++i) drive.WriteFile(Numbered(i));
  }
  static std::string Numbered(int i) {
    std::string n = std::to_string(i);
    return "F" + std::string(7 - n.size(), '0') + n + ".DAT";
  }

  bool Load(ListArea area = ListArea::kBlankFirst) { return LoadFileList(window, fs, "C:\\", area); }
  // Loads and hands the window to the user, as TAB does.
  void Open() {
    window.Reset();
    Load();
  }

  const CellGrid& grid() const { return screen.grid(); }
  // The list line on a screen row: columns 62 to 77.
  std::string Line(int row) const { return grid().Text(row, 62, 16); }
  // The screen row showing the bar, or 0 when none of the list rows does.
  int BarRow() const {
    int found = 0;
    for (int r = ScreenLayout::kListTop; r <= screen.rows() - 3; ++r)
      if (grid().at(r, 70).attr == scheme.selection_bar) found = found ? -1 : r;
    return found;
  }
  int rows() const { return screen.rows(); }

  HeadlessConsole headless;
  ColourScheme scheme = MakeColourScheme(true, 1);
  Screen screen;
  MainScreen main;
  TempDir drive;
  DosFileSystem fs{{{'C', drive.path()}}, 'C'};
  FilesWindow window{main};
};

}  // namespace kivo::testing
