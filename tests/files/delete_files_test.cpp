/*
 * Runs DeleteFiles on real files in a temporary drive and checks the outcome in three places: the
 * disk, the list read again, and the frames sent to the console. A scripted modal loop supplies
 * the keys through a function called at each wait, which lets a test copy the dialog or change the
 * disk while the question is open. Message boxes that come and go without a key can be seen only
 * in the recorded frames. Most cases run at three screen heights; those on aliases, the
 * placeholder and typed-ahead keys use one.
 */
#include "files/delete_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <vector>

#include "files_fixture.h"

namespace kivo::testing {
namespace {

// A modal loop whose keys come from a function, called once per wait. As
// the program's loop does, it shows the screen before it drops the keys
// typed ahead of a window (on_flush).
class AnsweringLoop : public ModalLoop {
 public:
  AnsweringLoop(Screen& screen, std::function<Key()> next, std::function<void()> on_flush = {})
      : screen_(screen), next_(std::move(next)), on_flush_(std::move(on_flush)) {}
  void Run(ModalWindow& window, ModalOptions options) override {
    if (options.flush_first) {
      // Presents the window to the console before any key is asked for; the tests rely on this to
      // find the dialog among the recorded frames.
      screen_.Refresh();
      if (on_flush_) on_flush_();
    }
    // Asks for keys until the window accepts one, so a key function that gives nothing but refused
    // keys would never let Run return.
    while (!window.HandleKey(next_())) {
    }
  }
  bool InsertOn() const override { return false; }
  bool QuitRequested() const override { return false; }
  // Together with the next method this says that nothing is typed between two waits, so a deletion
  // under way is not interrupted.
  bool KeyWaiting() override { return false; }
  std::optional<Key> TakeWaitingKeyIf(std::initializer_list<Key>) override { return std::nullopt; }
  void RefreshIfDue() override {}

 private:
  Screen& screen_;
  std::function<Key()> next_;
  std::function<void()> on_flush_;
};

// Keeps every grid the screen presents, to see each message box.
class RecordingConsole : public Console {
 public:
  // Stores a copy, as the screen goes on changing the grid it passed in.
  void Present(const CellGrid& grid, const CursorState&) override { frames.push_back(grid); }
  int ColourCount() const override { return 16; }
  std::vector<CellGrid> frames;
};

class DeleteFilesTest : public ::testing::TestWithParam<int> {
 protected:
  DeleteFilesTest() : f(GetParam(), &console) {
    // Twelve files fit at all three heights: with 25 rows the list has rows 5 to 22. Entry n
    // therefore stands on row n + 4 without scrolling.
    f.NumberedFiles(12);
    f.Open();
  }

  // Steps down only. The entry must not lie above the bar, or the bar stays where it is and Tag
  // marks the wrong file; tag in rising order, or call Home first.
  void Select(int entry) {
    while (f.window.selected() < entry) f.window.StepDown();
  }
  void Tag(int entry) {
    Select(entry);
    f.window.TagSelectedFile();
  }
  // Deletes, answering the dialog with `answer` and any later prompt with a blank.
  void Delete(Key answer = Key::Char('y'), std::function<void()> at_dialog = nullptr) {
    f.main.SaveMainScreen();  // as the key loop leaves it
    // The first key asked for belongs to the dialog, any later one to a refusal box. The count
    // starts again here because a test may delete several times.
    keys_asked = 0;
    AnsweringLoop loop(f.screen, [&] {
      if (keys_asked++ == 0) {
        dialog = f.grid();
        // Comes after the dialog is copied and before the answer is given: the list is already
        // read by then, but nothing has been deleted.
        if (at_dialog) at_dialog();
        return answer;
      }
      return Key::Char(' ');
    });
    DeleteFiles(f.window, f.fs, "C:\\", loop);
  }
  // Looks at the disk, not at the list, so a file merely missing from the window does not pass for
  // deleted.
  bool Exists(int i) const { return std::filesystem::exists(f.drive.path() / FilesFixture::Numbered(i)); }
  // Names of the files in the deletion message boxes presented, in order.
  std::vector<std::string> Boxes() const {
    // Refusal boxes carry the same title and are picked up as well. Their row 12 holds the key
    // prompt, so they appear here as "Press any key " and not as a file name.
    std::vector<std::string> names;
    for (const CellGrid& g : console.frames)
      if (g.Text(9, 14, 15) == "[File Deletion]") names.push_back(g.Text(12, 37, 14));
    return names;
  }
  // Attributes are included so that a bar or tag colour left changed is noticed even where the
  // text is the same.
  std::string Whole() const { return f.grid().Dump() + f.grid().DumpAttrs({1, 1, f.rows(), 80}); }

  // Must stand before f, whose constructor receives its address and builds the screen on it.
  RecordingConsole console;
  FilesFixture f;
  CellGrid dialog;
  int keys_asked = 0;
};

INSTANTIATE_TEST_SUITE_P(Rows, DeleteFilesTest, ::testing::Values(25, 43, 50));

TEST_P(DeleteFilesTest, DialogCountsTheTaggedFiles) {
  Tag(3);
  Tag(5);
  Tag(7);
  Delete(Key::Char(keych::kEsc));
  EXPECT_EQ(dialog.Dump({7, 24, 14, 57}),
            "╒════════════════════════════════╕\n"
            "│   You are requesting to erase  │\n"
            "│    3 of  12 files.             │\n"
            "│                                │\n"
            "│    Press ESC to abort -or-     │\n"
            "│    another key to continue.    │\n"
            "│                                │\n"
            "╘════════════════════════════════╛\n");
  EXPECT_EQ(dialog.Attrs(9, 28, 16), std::vector<uint8_t>(16, f.scheme.dialog_text));
  EXPECT_EQ(console.frames.back().Text(9, 28, 16), " 3 of  12 files.");  // shown before the key is read
}

// ESC aborts, and so does a "no": N or n.
TEST_P(DeleteFilesTest, EscapeAndNoLeaveFilesTagsAndScreenAsTheyWere) {
  Tag(2);
  const std::string before = Whole();
  for (const char answer : {char(keych::kEsc), 'N', 'n'}) {
    SCOPED_TRACE(int{answer});
    Delete(Key::Char(answer));
    EXPECT_EQ(Whole(), before);
    for (int i = 1; i <= 12; ++i) EXPECT_TRUE(Exists(i)) << i;
    EXPECT_TRUE(f.window.list.Tagged(2));
    // Tagging entry 2 had moved the bar to 3, and an abort leaves it there instead of going back
    // to the top.
    EXPECT_EQ(f.window.selected(), 3);
  }
}

TEST_P(DeleteFilesTest, WithoutTagsOnlyTheSelectedFileGoes) {
  Select(5);
  Delete(Key::Extended(scan::kF1));  // any key but ESC confirms
  EXPECT_EQ(dialog.Text(9, 28, 16), " 1 of  12 files.");
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(Exists(i), i != 5) << i;
  EXPECT_EQ(Boxes(), std::vector<std::string>{" F0000005.DAT "});
  // Just the dialog waited for a key; the box that names a deleted file does not.
  EXPECT_EQ(keys_asked, 1);
  // The list is read again, entry 1 selected, and the main screen saved with it.
  EXPECT_EQ(f.window.list.file_count(), 11);
  EXPECT_EQ(f.window.selected(), 1);
  // Row 9 is entry 5, into which the sixth file has moved up.
  EXPECT_EQ(f.Line(9), " F0000006.DAT   ");
  EXPECT_EQ(f.BarRow(), 5);
  const std::string after = Whole();
  // Brings back the saved copy, which must already hold the shortened list; an older copy would
  // show F0000005.DAT again.
  f.main.RestoreMainScreen();
  EXPECT_EQ(Whole(), after);
}

TEST_P(DeleteFilesTest, TaggedFilesGoWithTheBarWalkingFromTheFirstTagged) {
  struct Case {
    int selected;
  };
  // The bar starts once below both tagged files and once above them, so a walk that began at the
  // bar would miss them in the first round.
  for (const Case c : {Case{9}, Case{1}}) {
    SCOPED_TRACE(c.selected);
    console.frames.clear();
    // Creates the two files deleted in the round before, so that both rounds start from twelve.
    f.NumberedFiles(12);
    f.Open();
    Tag(3);
    Tag(7);
    // The second Tag has left the bar below entry 7, and Select cannot go up.
    f.window.Home();
    Select(c.selected);
    Delete();
    EXPECT_EQ(dialog.Text(9, 28, 16), " 2 of  12 files.");
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(Exists(i), i != 3 && i != 7) << i;
    ASSERT_EQ(Boxes(), (std::vector<std::string>{" F0000003.DAT ", " F0000007.DAT "}));
    // Each box is shown with the bar on its file: entries 3 and 7, rows 7 and 11.
    std::vector<int> bar_rows;
    // Row 11 lies behind the box, whose text reaches column 68, so the bar is looked for at column
    // 75. That entry 7 is still on row 11 shows the list is not read again between deletions;
    // otherwise it would have moved to row 10.
    for (const CellGrid& g : console.frames)
      if (g.Text(9, 14, 15) == "[File Deletion]")
        for (int r = 5; r <= 16; ++r)
          if (g.at(r, 75).attr == f.scheme.selection_bar) bar_rows.push_back(r);
    EXPECT_EQ(bar_rows, (std::vector<int>{7, 11}));
    EXPECT_EQ(f.window.list.file_count(), 10);
    EXPECT_EQ(f.window.selected(), 1);
    for (int i = 1; i <= 10; ++i) EXPECT_FALSE(f.window.list.Tagged(i));
  }
}

TEST_P(DeleteFilesTest, ReadOnlyFileIsReportedAndTheOthersGo) {
  std::filesystem::permissions(f.drive.path() / FilesFixture::Numbered(4), std::filesystem::perms(0444));
  Tag(2);
  Tag(4);
  Tag(6);
  Delete();
  EXPECT_FALSE(Exists(2));
  EXPECT_TRUE(Exists(4));
  EXPECT_FALSE(Exists(6));
  EXPECT_EQ(keys_asked, 2);  // the dialog and the refusal
  // Points into console.frames, so no further frame may be presented while it is in use.
  const CellGrid* refusal = nullptr;
  for (const CellGrid& g : console.frames)
    if (g.Text(10, 17, 27) == "Cannot delete F0000004.DAT:") refusal = &g;
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->Text(9, 14, 15), "[File Deletion]");
  EXPECT_NE(refusal->Text(10, 45, 24), std::string(24, ' '));  // the host's reason
  EXPECT_EQ(refusal->Text(12, 37, 23), "Press any key to go on.");
  EXPECT_EQ(f.window.list.file_count(), 10);
  // Files 1, 3 and 4 now lead the list, which puts the refused one on row 7. The blank at the end
  // is its mark column: unlike a file that could not be packed, it does not keep its tag.
  EXPECT_EQ(f.Line(7), " F0000004.DAT   ");
}

TEST_P(DeleteFilesTest, VanishedFilesAreSkippedSilentlyAndADirectoryInTheirPlaceIsRefused) {
  Tag(2);
  Tag(3);
  Tag(8);
  // Changes the disk behind a list that still names all three files. File 2 is gone altogether,
  // while the name of file 3 now belongs to something that must not be removed.
  Delete(Key::Char('y'), [&] {
    std::filesystem::remove(f.drive.path() / FilesFixture::Numbered(2));
    std::filesystem::remove(f.drive.path() / FilesFixture::Numbered(3));
    f.drive.MakeDir(FilesFixture::Numbered(3));  // a directory now answers to the name
  });
  EXPECT_EQ(keys_asked, 2);  // the confirmation, and the refusal of the directory
  EXPECT_FALSE(Exists(8));
  EXPECT_TRUE(std::filesystem::is_directory(f.drive.path() / FilesFixture::Numbered(3)));
  const auto boxes = Boxes();
  // In order: file 2, file 3, the refusal of file 3, file 8. The refusal is therefore at index 2.
  ASSERT_EQ(boxes.size(), 4u);  // a box per tagged file, one refusal
  EXPECT_EQ(boxes[2], "Press any key ");
  bool named = false;
  for (const CellGrid& g : console.frames) named = named || g.Text(10, 17, 27) == "Cannot delete F0000003.DAT:";
  EXPECT_TRUE(named);
  // Twelve less files 2, 3 and 8; the directory is not counted as a file.
  EXPECT_EQ(f.window.list.file_count(), 9);
}

TEST(DeleteFilesAliasTest, OnlyTheListedFilesGoWhileAliasesRenumber) {
  // Deleting LONGFI~1.TXT renumbers the aliases of the others on the host.
  struct Case {
    std::vector<int> tagged;
  };
  // With 1 and 2 tagged, looking up aliases afresh would go wrong: once the first file is gone the
  // second becomes LONGFI~1 and the third LONGFI~2, so the wrong one would be deleted. With 1 and
  // 3 tagged, LONGFI~3 would no longer be found.
  for (const Case& c : {Case{{1, 2}}, Case{{1, 3}}, Case{{2}}}) {
    FilesFixture f;
    f.Files({"longfilename1.txt", "longfilename2.txt", "longfilename3.txt"});
    f.Open();
    ASSERT_EQ(f.Line(7), " LONGFI~3.TXT   ");
    for (int entry : c.tagged) {
      while (f.window.selected() < entry) f.window.StepDown();
      f.window.TagSelectedFile();
    }
    f.main.SaveMainScreen();
    AnsweringLoop yes(f.screen, [] { return Key::Char('y'); });
    DeleteFiles(f.window, f.fs, "C:\\", yes);
    for (int i = 1; i <= 3; ++i) {
      const bool tagged = std::find(c.tagged.begin(), c.tagged.end(), i) != c.tagged.end();
      EXPECT_EQ(std::filesystem::exists(f.drive.path() / ("longfilename" + std::to_string(i) + ".txt")), !tagged)
          << "file " << i << " of tags " << ::testing::PrintToString(c.tagged);
    }
    EXPECT_EQ(f.window.list.file_count(), 3 - static_cast<int>(c.tagged.size()));
  }
}

TEST(DeleteFilesEmptyTest, PlaceholderDeletesNothing) {
  RecordingConsole console;
  FilesFixture f(25, &console);
  f.Open();
  ASSERT_TRUE(f.window.list.IsPlaceholder());
  // Written after the list was read, so the window still shows the placeholder while a real file
  // bears its text. Deleting by the shown name would remove it.
  f.drive.WriteFile("No Files!");
  f.main.SaveMainScreen();
  CellGrid dialog;
  AnsweringLoop loop(f.screen, [&] {
    dialog = f.grid();
    return Key::Char('y');
  });
  DeleteFiles(f.window, f.fs, "C:\\", loop);
  // The placeholder is counted as one file. Both numbers have a single blank in front, so the text
  // is 15 characters long, not 16 as with 12 files.
  EXPECT_EQ(dialog.Text(9, 28, 15), " 1 of  1 files.");
  EXPECT_TRUE(std::filesystem::exists(f.drive.path() / "No Files!"));
  EXPECT_EQ(f.window.list.file_count(), 1);
}

TEST(DeleteFilesTypedAheadTest, OnlyAKeyAfterTheDialogAnswersIt) {
  FilesFixture f(25);
  f.NumberedFiles(3);
  f.Open();
  f.main.SaveMainScreen();
  std::deque<Key> typed = {Key::Char('y')};  // typed before the dialog was shown
  bool dialog_shown_before_drop = false;
  const auto wait_key = [&] {
    // Reached only when the early y has been dropped. If it were still queued it would confirm the
    // dialog, and with no tags the selected first file would be deleted.
    if (typed.empty()) return Key::Char(keych::kEsc);  // the answer that comes after the question
    const Key k = typed.front();
    typed.pop_front();
    return k;
  };
  AnsweringLoop loop(f.screen, wait_key, [&] {
    // Has to be read before the queue is cleared: it records that the question was already on the
    // grid when the early keys were thrown away.
    dialog_shown_before_drop = f.grid().Text(8, 28, 27) == "You are requesting to erase";
    typed.clear();
  });
  DeleteFiles(f.window, f.fs, "C:\\", loop);
  EXPECT_TRUE(dialog_shown_before_drop);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::filesystem::exists(f.drive.path() / FilesFixture::Numbered(i))) << i;
}

}  // namespace
}  // namespace kivo::testing
