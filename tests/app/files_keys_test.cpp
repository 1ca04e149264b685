// The Files window as the key loop drives it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/kivo_harness.h"
#include "tree/tree_file.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing::KivoHarness;

void WriteTree(KivoHarness& h, std::initializer_list<std::string> paths) {
  std::string bytes;
  for (const std::string& p : paths) bytes += TreeFileLine(p);
  h.drive_dir('C').WriteFile("kivotree.lst", bytes);
}

std::string ListLine(const std::string& name, bool tagged = false) {
  std::string line = " " + name;
  line.resize(15, ' ');
  return line + (tagged ? '\xFB' : ' ');
}

TEST(FilesKeys, StartUpListsTheRootAndTabGivesTheFilesWindowTheKeys) {
  KivoHarness h;
  for (const char* f : {"b.txt", "a", "a.txt", "1st.doc", ".hidden"}) h.drive_dir('C').WriteFile(f, "x");
  h.drive_dir('C').MakeDir("SUB");
  h.Start();
  // kivotree.lst is an ordinary file of the root too.
  EXPECT_EQ(h.Dump({5, 62, 10, 77}),
            " 1ST.DOC        \n A              \n A.TXT          \n B.TXT          \n KIVOTREE.LST   \n"
            "                \n");
  EXPECT_EQ(h.grid().at(5, 62).attr, 0xE1);

  h.Type("\t");
  h.Press(scan::kDown);
  h.Type(" ");
  EXPECT_EQ(h.Text(6, 62, 16), ListLine("A", true));
  EXPECT_EQ(h.grid().at(7, 62).attr, 0xE1);  // SPACE moved the bar on
  h.Press(scan::kEnd);
  EXPECT_EQ(h.files().selected(), 5);

  h.Type("\t\t");  // to the tree and back: the list is read again and the tag is gone
  EXPECT_EQ(h.Text(6, 62, 16), ListLine("A"));
  EXPECT_EQ(h.grid().at(5, 62).attr, 0xE1);
  EXPECT_EQ(h.files().selected(), 1);
}

TEST(FilesKeys, TreeMovesReloadTheListWhenTheKeyboardRests) {
  KivoHarness h;
  h.drive_dir('C').WriteFile("DOS/COMMAND.COM", "x");
  h.drive_dir('C').WriteFile("GAMES/TETRIS.EXE", "x");
  WriteTree(h, {"C:\\", "C:\\DOS\\", "C:\\GAMES\\"});
  h.Start();
  h.Press(scan::kDown);
  EXPECT_EQ(h.Text(5, 62, 16), ListLine("COMMAND.COM"));
  h.keys.PushExtended(scan::kDown);
  h.keys.PushExtended(scan::kUp);  // read ahead as one more step Down
  h.Run();
  EXPECT_EQ(h.kivo().tree().selection(), 3);
  EXPECT_EQ(h.Text(5, 62, 16), ListLine("TETRIS.EXE"));
  EXPECT_EQ(h.Text(6, 62, 16), std::string(16, ' '));
}

// Gives its keys only after a number of empty polls, as keys typed while a
// directory is being read.
class LateKeys : public KeySource {
 public:
  void PushAfter(int polls, Key key) { queue_.push_back({polls, key}); }
  std::optional<Key> Poll(std::chrono::milliseconds) override {
    if (queue_.empty()) return std::nullopt;
    if (queue_.front().first-- > 0) return std::nullopt;
    const Key k = queue_.front().second;
    queue_.pop_front();
    return k;
  }
  Key Wait() override { throw std::logic_error("no key to wait for"); }
  void Flush() override {}
  int polls_left() const { return queue_.empty() ? 0 : queue_.front().first; }

 private:
  std::deque<std::pair<int, Key>> queue_;
};

TEST(FilesKeys, AKeyDuringTheLoadIsDispatchedAtOnceAndTheListComesLater) {
  HeadlessConsole console;
  LateKeys keys;
  FixedClock clock;
  FixedLocks locks;
  HostEnv env;
  FakeProcessRunner processes(&console);
  testing::TempDir c;
  for (int i = 0; i < 30; ++i) c.WriteFile("BIG/F" + std::to_string(i) + ".TXT", "x");
  c.WriteFile("SMALL/ONLY.TXT", "x");
  std::string tree;
  for (const char* p : {"C:\\", "C:\\BIG\\", "C:\\SMALL\\"}) tree += TreeFileLine(p);
  c.WriteFile("kivotree.lst", tree);
  DosFileSystem dos({{'C', c.path()}}, 'C');
  Kivo k(Host{console, keys, clock, locks, dos, env, processes}, ParseOptions(""));
  k.Start();

  // Down onto BIG, then a second Down arrives while BIG is being read.
  keys.PushAfter(0, Key::Extended(scan::kDown));
  keys.PushAfter(6, Key::Extended(scan::kDown));
  k.RunUntilIdle();
  EXPECT_EQ(k.tree().selection(), 3);
  EXPECT_EQ(k.screen().grid().Text(5, 62, 16), ListLine("ONLY.TXT"));
  EXPECT_TRUE(k.panes().files_loaded);
}

TEST(FilesKeys, DelRemovesTheTaggedFilesAfterConfirmation) {
  KivoHarness h;
  for (const char* f : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) h.drive_dir('C').WriteFile(f, "x");
  h.Start();
  h.keys.PushText("\t");
  h.keys.PushExtended(scan::kDown);  // typed while TAB reads the list: kept, not dropped
  h.Run();
  h.Type(" ");
  h.Press(scan::kDown);
  h.Type(" ");  // sorted: KIVOTREE.LST, ONE.TXT, THREE.TXT, TWO.TXT; ONE and TWO tagged

  h.keys.PushExtended(scan::kDel);
  h.keys.PushAnswerText("\x1b");
  h.Run();
  EXPECT_TRUE(fs::exists(h.drive('C') / "ONE.TXT"));
  EXPECT_EQ(h.Text(6, 62, 16), ListLine("ONE.TXT", true));  // ESC: tags kept, dialog gone
  EXPECT_EQ(h.Text(9, 28, 20), std::string(20, ' '));

  h.keys.PushExtended(scan::kDel);
  h.keys.PushAnswerText("y");
  h.Run();
  EXPECT_FALSE(fs::exists(h.drive('C') / "ONE.TXT"));
  EXPECT_FALSE(fs::exists(h.drive('C') / "TWO.TXT"));
  EXPECT_TRUE(fs::exists(h.drive('C') / "THREE.TXT"));
  EXPECT_TRUE(fs::exists(h.drive('C') / "kivotree.lst"));
  EXPECT_EQ(h.Dump({5, 62, 7, 77}),
            ListLine("KIVOTREE.LST") + "\n" + ListLine("THREE.TXT") + "\n" + std::string(16, ' ') + "\n");
  EXPECT_EQ(h.files().selected(), 1);
}

TEST(FilesKeys, NoUsableDriveGivesAnEmptyTreeAndThePlaceholder) {
  KivoHarness h;
  h.keys.PushText("x");  // closes the message box about drive Q:
  h.Start("+Q");
  h.Run();
  EXPECT_EQ(h.kivo().tree().dirs.count(), 0);
  EXPECT_EQ(h.Text(5, 62, 15), " No Files!     ");
  h.Press(scan::kDown);
  h.Type("\r+-\t ");
  h.keys.PushExtended(scan::kDel);  // the dialog counts 1 of 1 files; confirming deletes nothing
  h.keys.PushAnswerText("y");
  h.Run();
  h.Press(scan::kF1);
  EXPECT_TRUE(h.kivo().panes().help_shown);
  h.Press(scan::kF10);
  EXPECT_TRUE(h.kivo().ended());
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

TEST(FilesKeys, TabRightAfterATreeStepKeepsTheBarOnTheFileDelWillTake) {
  KivoHarness h;
  for (const char* f : {"A/ONE.TXT", "A/THREE.TXT", "A/TWO.TXT"}) h.drive_dir('C').WriteFile(f, "x");
  WriteTree(h, {"C:\\", "C:\\A\\"});
  h.Start();
  h.keys.PushExtended(scan::kDown);
  h.keys.PushText("\t");
  h.keys.PushExtended(scan::kDown);
  h.Run();
  EXPECT_EQ(h.files().selected(), 2);
  EXPECT_EQ(h.grid().at(6, 62).attr, 0xE1);  // the bar is on THREE.TXT, the selected entry
  h.keys.PushExtended(scan::kDel);
  h.keys.PushAnswerText("y");
  h.Run();
  EXPECT_FALSE(fs::exists(h.drive('C') / "A" / "THREE.TXT"));
  EXPECT_TRUE(fs::exists(h.drive('C') / "A" / "ONE.TXT"));
}

TEST(FilesKeys, TabAndSpaceWaitWhileTheHelpIsShown) {
  KivoHarness h;
  h.drive_dir('C').WriteFile("ONE.TXT", "x");
  h.Start();
  h.Type("\t");
  const std::string before = h.Dump({1, 1, 24, 80});
  h.Press(scan::kF1);
  h.Type("\t \x1b");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
  EXPECT_EQ(h.kivo().panes().active_pane, Pane::kFiles);
  EXPECT_FALSE(h.files().list.Tagged(1));
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// F from the tree: the Files window gets the keys with the bar on the file;
// F with the help up does nothing; f acts like F.
TEST(FilesKeys, FileLocatorOpensTheFilesWindowOnTheFile) {
  testing::KivoHarness h;
  h.drive_dir('C').WriteFile("DOS/A.TXT", "x");
  h.drive_dir('C').WriteFile("GAMES/A.TXT", "x");
  h.drive_dir('C').WriteFile("GAMES/ZZZ.TXT", "x");
  std::string bytes;
  for (const char* p : {"C:\\", "C:\\DOS\\", "C:\\GAMES\\"}) bytes += TreeFileLine(p);
  h.drive_dir('C').WriteFile("kivotree.lst", bytes);
  h.Start();

  h.Press(scan::kF1);
  const std::string help = h.Dump({1, 1, 24, 80});
  h.Type("f");
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), help) << "no prompt over the help";
  h.Type("\x1b");

  h.Type("fzzz.txt\r");
  EXPECT_EQ(h.kivo().panes().active_pane, Pane::kFiles);
  EXPECT_EQ(h.kivo().tree().selection(), 3);
  EXPECT_EQ(h.files().list.Name(h.files().selected()), "ZZZ.TXT");
  EXPECT_EQ(h.grid().at(3, 61).attr, h.kivo().scheme().active_title);

  // The same name again walks on; the only other holder is the same directory.
  h.Type("f\r");
  EXPECT_EQ(h.kivo().tree().selection(), 3);
  // A new name (the field holds the last one: Home, Ctrl+End empties it):
  // the selected directory first, then, repeated, on to the next holder.
  for (int expected : {3, 2, 3}) {
    h.keys.PushText("f");
    h.keys.PushExtended(scan::kHome);
    h.keys.PushExtended(scan::kCtrlEnd);
    h.Type("A.TXT\r");
    EXPECT_EQ(h.kivo().tree().selection(), expected);
  }
}

}  // namespace
}  // namespace kivo
