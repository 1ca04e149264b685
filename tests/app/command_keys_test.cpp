// Z, A and S as the key loop drives them, with the host's programs recorded
// by the fake process runner.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/text.h"
#include "support/kivo_harness.h"

namespace kivo {
namespace {

using testing::KivoHarness;

TEST(CommandKeys, ZPacksEveryTaggedFileWithARunOfItsOwn) {
  KivoHarness h;
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) h.drive_dir('C').WriteFile(f, "x");
  h.Start();
  h.Type("\t");                 // the Files window: A.TXT B.TXT C.TXT KIVOTREE.LST
  h.Type(" ");                  // A.TXT
  h.Press(scan::kDown);
  h.Type(" ");                  // C.TXT
  h.Type("zbackup\r");
  ASSERT_EQ(h.processes.calls.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const ProcessSpec& run = h.processes.calls[i];
    EXPECT_EQ(run.argv.front(), "zip");
    EXPECT_FALSE(run.terminal);
    EXPECT_EQ(run.input, Stream::kNull);
    EXPECT_EQ(run.output, Stream::kNull);
  }
  EXPECT_EQ(h.processes.calls[0].argv.back(), (h.drive('C') / "a.txt").string());
  EXPECT_EQ(h.processes.calls[1].argv.back(), (h.drive('C') / "c.txt").string());
  EXPECT_FALSE(std::filesystem::exists(h.drive('C') / "null"));
  EXPECT_EQ(h.files().selected(), 1);
  EXPECT_FALSE(h.files().list.Tagged(1));
}

TEST(CommandKeys, ZInTheTreeDoesNothingAndANameOfBlanksRunsNothing) {
  KivoHarness h;
  h.drive_dir('C').WriteFile("a.txt", "x");
  h.Start();
  const std::string before = h.Dump({1, 1, 24, 80});
  h.Type("z");  // the tree has the keys: no prompt
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
  h.Type("\t ");
  h.Type("a\x1b");  // Esc at the prompt
  EXPECT_TRUE(h.processes.calls.empty());
  EXPECT_TRUE(h.files().list.Tagged(1));
}

TEST(CommandKeys, SRunsTheShellInTheCurrentDirectoryAndGivesTheScreenBack) {
  KivoHarness h;
  h.env.Set("SHELL", "/bin/myshell");
  h.drive_dir('C').MakeDir("SUB");
  h.Start();
  const std::string main_screen = h.Dump({1, 1, 25, 80});
  h.Press(scan::kF1);  // S works with the help up too
  const std::string before = h.Dump({1, 1, 24, 80});
  const int repaints = h.console.repaints();
  h.Type("s");
  ASSERT_EQ(h.processes.calls.size(), 1u);
  const ProcessSpec& shell = h.processes.calls[0];
  EXPECT_EQ(shell.argv, std::vector<std::string>{"/bin/myshell"});
  EXPECT_TRUE(shell.terminal);
  EXPECT_EQ(std::filesystem::canonical(shell.cwd), std::filesystem::canonical(h.drive('C')));
  EXPECT_EQ(h.console.repaints(), repaints + 1);
  EXPECT_EQ(h.Dump({1, 1, 24, 80}), before);
  EXPECT_TRUE(h.kivo().panes().help_shown);
  // The help goes with ESC, and the main screen under it survived the shell.
  h.Type("\x1b");
  EXPECT_EQ(h.Dump({1, 1, 25, 80}), main_screen);
}

// A shell that cannot start is told in a box; a key gives back the screen S
// found, with the help up or not.
TEST(CommandKeys, SWithAShellThatCannotStartSaysWhy) {
  for (const bool help : {false, true}) {
    SCOPED_TRACE(help);
    KivoHarness h;
    h.env.Set("SHELL", "/kivo/no/shell");
    h.processes.program = [](const ProcessSpec& spec) {
      return ProcessResult{false, 0, "cannot start " + spec.argv[0] + ": No such file or directory"};
    };
    h.Start();
    const std::string main_screen = h.Dump({1, 1, 25, 80});
    if (help) h.Press(scan::kF1);
    const std::string before = h.Dump({1, 1, 25, 80});
    std::string box, line2, line3;
    h.keys.PushText("s");
    h.keys.Then([&] {
      box = h.Dump({9, 13, 13, 70});
      line2 = h.Text(10, 17, 53);
      line3 = h.Text(12, 37, 33);
      h.keys.PushText(" ");
    });
    h.Run();
    EXPECT_NE(box.find("[Cannot start the shell:]"), std::string::npos) << box;
    EXPECT_EQ(line2, PadRight("cannot start /kivo/no/shell:", 53));
    EXPECT_EQ(line3, PadRight("No such file or directory", 33));
    EXPECT_EQ(h.Dump({1, 1, 25, 80}), before);
    h.Type("\x1b");
    EXPECT_EQ(h.Dump({1, 1, 25, 80}), main_screen);
  }
}

}  // namespace
}  // namespace kivo
