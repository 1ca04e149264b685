// A main screen with the tree and the Files window over a temporary drive C:,
// and a scripted modal loop: what the name prompt commands work on.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "files/files_window.h"
#include "files/load_file_list.h"
#include "files/name_prompt.h"
#include "host/dos_fs.h"
#include "screen/main_screen.h"
#include "support/scripted_modal_loop.h"
#include "support/test_support.h"
#include "tree/tree_state.h"
#include "tree/tree_window.h"

namespace kivo::testing {

class PromptFixture {
 public:
  PromptFixture() : screen(console, 25), main(screen, scheme, {"", ""}) {
    main.DrawTreePane();
    main.DrawOutputPane();
    main.DrawFilesPane();
    main.SaveScreen(MainScreen::kBlankFiles);
    main.ShowPaneFocus();  // the tree has the focus mark, as at start-up
  }

  // Makes the directories (host names as DOS names, relative to C:\) the
  // tree, after C:\ itself, selects entry `selected` and lists it.
  void Tree(std::initializer_list<std::string> dirs, int selected = 1) {
    tree.dirs.Append("C:\\");
    for (const std::string& d : dirs) {
      drive.MakeDir(d);
      tree.dirs.Append("C:\\" + d + "\\");
    }
    tree.drives = DriveList::FromTail("+C", 'C');
    tree_window.ShowNewTree();
    while (tree.selection() < selected) tree_window.StepDown();
    files.Reset();
    LoadFileList(files, fs, tree.Selected(), ListArea::kBlankFirst);
    main.SaveMainScreen();
  }
  void Files(std::initializer_list<std::string> paths) const {
    for (const std::string& p : paths) drive.WriteFile(p);
  }
  // Keys for the prompt: the text, then Enter.
  void Type(std::string_view text, char end = '\r') {
    loop.PushText(text);
    loop.Push(Key::Char(end));
  }
  // The dialog box as shown at the n-th key handed to a window.
  std::string DialogAt(size_t n) const { return loop.grids_seen.at(n).Dump({7, 24, 14, 57}); }

  HeadlessConsole console;
  ColourScheme scheme = MakeColourScheme(true, 1);
  Screen screen;
  MainScreen main;
  TempDir drive;
  DosFileSystem fs{{{'C', drive.path()}}, 'C'};
  TreeState tree;
  TreeWindow tree_window{main, tree};
  FilesWindow files{main};
  NamePrompt prompt;
  ScriptedModalLoop loop{&screen};
};

}  // namespace kivo::testing
