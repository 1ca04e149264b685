/*
 * Drives CreateArchive from the name prompt to the list being read again, with a runner that
 * records the commands and packs nothing. The fixture puts five files in C:\DATA\; a test tags
 * some, queues the typed name and the keys for later boxes, then calls Create, which returns when
 * the packing has ended. What went on in between is therefore read afterwards from snapshots:
 * those the runner takes as a command starts, and the grids the loop has seen. The hooks on_run
 * and result let a test act during a run or make it fail.
 */
#include "files/create_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "prompt_fixture.h"
#include "tree/output_path.h"
#include "screen/text.h"

namespace kivo::testing {
namespace {

// Records each command with what the screen showed and where the bar stood
// while it ran; can leave a file behind as a packer would.
class RecordingRunner : public CommandRunner {
 public:
  RecordingRunner(const Screen& screen, const FilesWindow& files) : screen_(screen), files_(files) {}
  CommandResult Run(const Command& command) override {
    // The snapshots come before on_run and result are called, so they show the state in which the
    // command was started, and on_run can already count the current command in lines.
    lines.push_back(command.Text());
    commands.push_back(command);
    boxes.push_back(screen_.grid().Dump({9, 13, 13, 70}));
    bar_at.push_back(files_.selected());
    // One character per list row, taken from the mark column 77: with only entry 5 tagged the
    // string is "....v". Rows stand for entries 1 to 5 as long as the list is not scrolled, which
    // five files never need.
    std::string shown_marks;
    for (int row = ScreenLayout::kListTop; row < ScreenLayout::kListTop + 5; ++row)
      shown_marks += screen_.grid().Text(row, 77, 1) == " " ? '.' : 'v';
    marks.push_back(shown_marks);
    if (on_run) on_run();
    return result ? result(command) : CommandResult{};
  }
  CommandResult RunShell() override { return {}; }

  std::vector<std::string> lines;
  std::vector<Command> commands;
  std::vector<std::string> boxes;
  std::vector<int> bar_at;
  std::vector<std::string> marks;  // the tag marks of the first five list rows: v tagged, . not
  std::function<void()> on_run;
  std::function<CommandResult(const Command&)> result;  // unset: every run succeeds

 private:
  const Screen& screen_;
  const FilesWindow& files_;
};

class CreateArchiveTest : public ::testing::Test {
 protected:
  CreateArchiveTest() {
    // The list sorts them in this order, so the entry numbers used below are 1 A.TXT, 2 B.DAT, 3
    // C.DAT, 4 README.TXT and 5 Z.BIN.
    f.Files({"DATA/A.TXT", "DATA/B.DAT", "DATA/C.DAT", "DATA/README.TXT", "DATA/Z.BIN"});
    f.Tree({"DATA", "OUT"}, 2);  // entries C:\ C:\DATA\ C:\OUT\; C:\DATA\ selected
  }
  // Walks the bar to an entry before tagging it, in either direction, because tagging moves the
  // bar on and an earlier call may have left it anywhere. The numbers must be entries of the list,
  // or the walk has no end.
  void Tag(std::initializer_list<int> entries) {
    for (int e : entries) {
      while (f.files.selected() < e) f.files.StepDown();
      while (f.files.selected() > e) f.files.StepUp();
      f.files.TagSelectedFile();
    }
  }
  void Select(int e) {
    while (f.files.selected() < e) f.files.StepDown();
    while (f.files.selected() > e) f.files.StepUp();
  }
  void LockOutput() { f.tree.output = {3, true}; }
  // The source is the directory selected in the tree, the target whatever OutputDir makes of
  // f.tree at this moment, so a test sets f.tree.output first. Keys have to be queued before the
  // call too, since nothing can be typed while it runs.
  bool Create(ArchiveKind kind = ArchiveKind::kZip) {
    f.main.SaveMainScreen();  // as the key loop leaves it
    return CreateArchive(kind, f.main, f.tree.Selected(), OutputDir(f.tree), f.files, f.fs, f.loop, runner, f.prompt);
  }
  // Asks the entries one by one instead of using the list's own running count, so a count that has
  // drifted from the marks cannot hide here.
  int TaggedCount() const {
    int n = 0;
    for (int i = 1; i <= f.files.list.file_count(); ++i) n += f.files.list.Tagged(i) ? 1 : 0;
    return n;
  }

  PromptFixture f;
  // Declared after f because it keeps references to the screen and window inside f: members are
  // built in this order and destroyed in reverse.
  RecordingRunner runner{f.screen, f.files};
};

TEST_F(CreateArchiveTest, CommandLinesForZipAndArc) {
  struct Case {
    ArchiveKind kind;
    bool locked;
    const char* want;
  };
  for (const Case c : {Case{ArchiveKind::kZip, false, "pkzip -a -ex C:\\DATA\\backup C:\\DATA\\README.TXT    > null "},
                       {ArchiveKind::kZip, true, "pkzip -a -ex C:\\OUT\\backup C:\\DATA\\README.TXT    > null "},
                       {ArchiveKind::kArc, false, "pkpak /a C:\\DATA\\backup C:\\DATA\\README.TXT    > null "},
                       {ArchiveKind::kArc, true, "pkpak /a C:\\OUT\\backup C:\\DATA\\README.TXT    > null "}}) {
    runner.lines.clear();
    f.tree.output = {c.locked ? 3 : 2, c.locked};
    // Needed in each round, as a successful packing clears the tag.
    Tag({4});
    f.Type("backup");
    EXPECT_TRUE(Create(c.kind));
    ASSERT_EQ(runner.lines.size(), 1u);
    EXPECT_EQ(runner.lines[0], c.want);
    EXPECT_EQ(runner.commands[0].redirect, Redirect::kNullFile);
    // The file name keeps the padding of its 13-character field: README.TXT has 10 characters, so
    // 3 blanks follow. The command text shows 4, the last one belonging to the redirection.
    EXPECT_EQ(runner.commands[0].operands[1], "C:\\DATA\\README.TXT   ");
    // The packer gets the name as typed, so the new archive keeps its case on the host.
    EXPECT_EQ(f.prompt.last_spec, "BACKUP");
    EXPECT_EQ(f.prompt.last_typed, "backup");
  }
}

TEST_F(CreateArchiveTest, DialogAndProgressBox) {
  Tag({2, 4});
  f.Type("pack.zip");
  EXPECT_TRUE(Create());
  // The first grid the loop saw, before a key was taken, so the name field is still its 12
  // underscores.
  EXPECT_EQ(f.DialogAt(0),
            "╒════════════════════════════════╕\n"
            "│                                │\n"
            "│   Please supply the filename   │\n"
            "│   to be created.  Extension    │\n"
            "│   will be assumed.             │\n"
            "│                                │\n"
            "│     Name :____________         │\n"
            "╘════════════════════════════════╛\n");
  ASSERT_EQ(runner.boxes.size(), 2u);
  // The title shows the name in capitals although it was typed in small letters; the command line,
  // by contrast, keeps the typed case.
  EXPECT_NE(runner.boxes[0].find("[C:\\DATA\\PACK.ZIP]"), std::string::npos) << runner.boxes[0];
  EXPECT_NE(runner.boxes[0].find("Adding :"), std::string::npos) << runner.boxes[0];
  EXPECT_NE(runner.boxes[0].find(" B.DAT        "), std::string::npos) << runner.boxes[0];
  EXPECT_NE(runner.boxes[1].find(" README.TXT   "), std::string::npos) << runner.boxes[1];
}

TEST_F(CreateArchiveTest, EveryTaggedFileOnceInListOrderFromWhereverTheBarWas) {
  // Starts once with the bar on the last tagged file and once above the first, so packing from the
  // bar downwards would miss files in the first round.
  for (const int start : {5, 1}) {
    // The runner adds to its records across calls of Create, so they are emptied for the second
    // round.
    runner.lines.clear();
    runner.bar_at.clear();
    runner.marks.clear();
    Tag({2, 3, 5});
    Select(start);
    f.Type("B");
    EXPECT_TRUE(Create());
    // The marks at the last of three runs: entries 2 and 3 are done and cleared, while Z.BIN in
    // row 5 is still tagged because its mark goes only after its own run.
    EXPECT_EQ(runner.bar_at, (std::vector<int>{2, 3, 5})) << start;
    // Each file done shows its mark cleared before the next one runs.
    EXPECT_EQ(runner.marks.back(), "....v") << start;
    ASSERT_EQ(runner.lines.size(), 3u) << start;
    EXPECT_EQ(runner.lines[0], "pkzip -a -ex C:\\DATA\\B C:\\DATA\\B.DAT         > null ");
    EXPECT_EQ(runner.lines[1], "pkzip -a -ex C:\\DATA\\B C:\\DATA\\C.DAT         > null ");
    EXPECT_EQ(runner.lines[2], "pkzip -a -ex C:\\DATA\\B C:\\DATA\\Z.BIN         > null ");
    EXPECT_EQ(TaggedCount(), 0) << start;
    EXPECT_EQ(f.files.selected(), 1) << start;
    EXPECT_EQ(f.files.selection_row(), 0) << start;
  }
}

TEST_F(CreateArchiveTest, ListIsReadAgainAndSaved) {
  Tag({1});
  // Puts a new file in the listed directory during the run. The list was read before that, so the
  // sixth entry can come only from reading it again.
  runner.on_run = [this] { f.drive.WriteFile("DATA/NEW.ZIP"); };
  f.Type("new");
  EXPECT_TRUE(Create());
  EXPECT_EQ(f.files.list.file_count(), 6);
  // The sixteenth character is the mark column, so this also shows that A.TXT has lost its tag.
  EXPECT_EQ(f.screen.grid().Text(5, 62, 16), " A.TXT          ");
  EXPECT_EQ(f.screen.grid().at(5, 70).attr, f.scheme.selection_bar);
  const std::string shown = f.screen.grid().Dump({1, 1, 24, 80});
  EXPECT_NE(shown.find(" NEW.ZIP "), std::string::npos);
  // Restoring must change nothing. Had the saved copy been left from before the packing, NEW.ZIP
  // would vanish from the screen here.
  f.main.RestoreMainScreen();
  EXPECT_EQ(f.screen.grid().Dump({1, 1, 24, 80}), shown);
  EXPECT_FALSE(f.screen.cursor().visible);
}

// A file the packer did not take keeps its tag, through the list read again,
// and one box names it, how many more there are and the first reason.
TEST_F(CreateArchiveTest, FilesNotAddedKeepTheirTagsAndAreNamedInABox) {
  struct Case {
    std::vector<std::string> failing;  // the files whose runs fail
    std::string line2, line3;
  };
  const std::vector<Case> cases = {
      {{"B.DAT", "Z.BIN"}, "B.DAT and 1 more file", "cannot find the program zip"},
      {{"B.DAT", "C.DAT", "Z.BIN"}, "B.DAT and 2 more files", "cannot find the program zip"},
      {{"Z.BIN"}, "Z.BIN", "zip: nothing to do"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line2);
    Tag({2, 3, 5});  // B.DAT C.DAT Z.BIN
    // Set anew in each round because it refers to that round's c. It picks the outcome by the
    // file's name, and gives two shapes of failure: true with code 12, and false with code 0. Both
    // have to leave the tag in place.
    runner.result = [&](const Command& command) {
      const std::string file = command.operands[1];
      for (const std::string& name : c.failing) {
        if (file.find(name) == std::string::npos) continue;
        return name == "Z.BIN" && c.failing.size() == 1 ? CommandResult{true, 12, "zip: nothing to do"}
                                                        : CommandResult{false, 0, "cannot find the program zip"};
      }
      return CommandResult{};
    };
    f.Type("b");
    f.loop.Push(Key::Char(' '));  // for the box
    EXPECT_TRUE(Create());
    // An empty queue shows that the box took the blank; with no box the key would be left over.
    EXPECT_TRUE(f.loop.empty());
    const CellGrid& box = f.loop.grids_seen.back();
    EXPECT_EQ(box.Text(9, 14, 12), "[Not added:]");
    // Compared over the full width, padding included, so that leftovers of a longer text to the
    // right would be noticed.
    EXPECT_EQ(box.Text(10, 17, 53), PadRight(c.line2, 53));
    EXPECT_EQ(box.Text(12, 37, 33), PadRight(c.line3, 33));
    std::vector<std::string> tagged;
    for (int i = 1; i <= f.files.list.file_count(); ++i)
      if (f.files.list.Tagged(i)) tagged.emplace_back(f.files.list.Name(i));
    // The walk is in list order, as are the names in failing, so the two can be compared directly.
    // C.DAT, packed in the first and third cases, must be missing here.
    EXPECT_EQ(tagged, c.failing);
    // The box is gone and the list shows the marks kept; the main screen holds them too.
    for (int i = 1; i <= 5; ++i) {
      const bool kept = std::find(c.failing.begin(), c.failing.end(), f.files.list.Name(i)) != c.failing.end();
      EXPECT_EQ(f.screen.grid().Text(4 + i, 77, 1), kept ? "\xFB" : " ") << i;
    }
    const std::string shown = f.screen.grid().Dump({1, 1, 24, 80});
    EXPECT_EQ(shown.find("Not added"), std::string::npos);
    f.main.RestoreMainScreen();
    EXPECT_EQ(f.screen.grid().Dump({1, 1, 24, 80}), shown);
    // Untag for the next case.
    for (int i = 1; i <= f.files.list.file_count(); ++i)
      if (f.files.list.Tagged(i)) f.files.list.ToggleTag(i);
  }
}

// The box tells which file of how many is being added; ESC typed while one
// is added (behind any other key) stops the packing before the next, and the
// files not added keep their tags through the list read again.
TEST_F(CreateArchiveTest, ProgressCountsTheFilesAndEscStopsBetweenThem) {
  Tag({1, 2, 3, 5});  // A.TXT B.DAT C.DAT Z.BIN
  runner.on_run = [this] {
    // The keys arrive during the second run, when lines already holds two entries. The x in front
    // makes sure ESC is looked for beyond the first waiting key.
    if (runner.lines.size() == 2) f.loop.typed_meanwhile = {Key::Char('x'), Key::Char(keych::kEsc)};
  };
  f.Type("b");
  EXPECT_TRUE(Create());
  ASSERT_EQ(runner.lines.size(), 2u);
  // Line 2 of the box, to its right edge.
  EXPECT_NE(runner.boxes[0].find("Adding :" + std::string(28, ' ') + "1 of 4, ESC stops│"), std::string::npos)
      << runner.boxes[0];
  EXPECT_NE(runner.boxes[1].find("2 of 4, ESC stops"), std::string::npos) << runner.boxes[1];
  EXPECT_EQ(f.loop.typed_meanwhile, (std::deque<Key>{Key::Char('x')}));  // other keys stay for later
  std::vector<std::string> tagged;
  for (int i = 1; i <= f.files.list.file_count(); ++i)
    if (f.files.list.Tagged(i)) tagged.emplace_back(f.files.list.Name(i));
  // B.DAT was being added when ESC came and is still finished, so it has lost its tag; just the
  // two files not yet started keep theirs.
  EXPECT_EQ(tagged, (std::vector<std::string>{"C.DAT", "Z.BIN"}));
  EXPECT_EQ(f.files.selected(), 1);
}

// Packing does not fall back on the file under the bar when nothing is tagged, whereas deleting
// does.
TEST_F(CreateArchiveTest, NothingTaggedIsReportedAfterTheName) {
  const CellGrid before = f.screen.grid();
  f.Type("backup");
  f.loop.Push(Key::Char(' '));
  EXPECT_FALSE(Create());
  EXPECT_TRUE(f.loop.empty());
  EXPECT_TRUE(runner.lines.empty());
  EXPECT_EQ(f.DialogAt(f.loop.grids_seen.size() - 1),
            "╒════════════════════════════════╕\n"
            "│                                │\n"
            "│   I see no work to accomplish. │\n"
            "│                                │\n"
            "│    Strike a key to continue.   │\n"
            "│                                │\n"
            "│                                │\n"
            "╘════════════════════════════════╛\n");
  EXPECT_EQ(f.screen.grid().Dump(), before.Dump());
  // The name is remembered even though no archive was made, since it was accepted before the tags
  // were looked at.
  EXPECT_EQ(f.prompt.last_spec, "BACKUP");
}

TEST_F(CreateArchiveTest, EscAndBlankNameRunNothing) {
  Tag({1});
  const CellGrid before = f.screen.grid();
  f.prompt.last_spec = "OLD";
  // The second argument ends the typing with ESC, so the X is discarded and the remembered name
  // stays.
  f.Type("X", '\x1b');
  EXPECT_FALSE(Create());
  EXPECT_EQ(f.prompt.last_spec, "OLD");
  EXPECT_EQ(f.screen.grid().Dump(), before.Dump());
  // The prompt starts empty even with a last name.
  EXPECT_EQ(f.loop.grids_seen[0].Text(13, 36, 12), "____________");

  f.Type("");
  EXPECT_FALSE(Create());
  // A blank name counts as an answer: it replaces the remembered one, unlike ESC, yet still runs
  // nothing.
  EXPECT_EQ(f.prompt.last_spec, "");
  EXPECT_TRUE(runner.lines.empty());
  EXPECT_EQ(TaggedCount(), 1);
  EXPECT_EQ(f.screen.grid().Dump(), before.Dump());
}

TEST_F(CreateArchiveTest, NamesTheHostCannotUseAreRefused) {
  Tag({1});
  const CellGrid before = f.screen.grid();
  // Separators, a drive colon and the parent directory would all lead out of the output directory
  // or name no file in it.
  for (const char* name : {"a/b", "c:x", "..\\x", ".."}) {
    // Set back in each round, so that a refused name being remembered shows up for the very name
    // that caused it.
    f.prompt.last_spec = "OLD";
    f.Type(name);
    f.loop.Push(Key::Char(' '));
    EXPECT_FALSE(Create()) << name;
    EXPECT_TRUE(f.loop.empty()) << name;
    EXPECT_NE(f.loop.grids_seen.back().Dump({9, 28, 9, 54}).find("Not a usable file name:"), std::string::npos) << name;
    EXPECT_EQ(f.loop.grids_seen.back().Text(11, 28, 27), " Strike a key to continue. ") << name;
    EXPECT_EQ(f.prompt.last_spec, "OLD") << name;
    EXPECT_EQ(f.screen.grid().Dump(), before.Dump()) << name;
  }
  EXPECT_TRUE(runner.lines.empty());
  EXPECT_EQ(TaggedCount(), 1);
}

}  // namespace
}  // namespace kivo::testing
